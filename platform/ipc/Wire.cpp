#include "platform/ipc/Wire.h"

#include "platform/ado/Session.h"
#include "platform/runtime/Error.h"

#include <QIODevice>
#include <QtEndian>

namespace ipc {

namespace {
// Once this much of the buffer has been consumed it is compacted.
constexpr qsizetype CompactAfterBytes = 4 * 1024 * 1024;
}

void writeMessage(QIODevice *device, const Message &message)
{
    char header[HeaderBytes];
    qToBigEndian<quint32>(quint32(message.body.size() + sizeof(quint16) + sizeof(quint32)), header);
    qToBigEndian<quint16>(quint16(message.op), header + 4);
    qToBigEndian<quint32>(message.id, header + 6);
    device->write(header, HeaderBytes);
    if (!message.body.isEmpty())
        device->write(message.body);
}

bool FrameReader::readFrom(QIODevice *device)
{
    const qint64 available = device->bytesAvailable();
    if (available > 0) {
        if (m_offset >= CompactAfterBytes || (m_offset > 0 && m_offset == m_buffer.size())) {
            m_buffer.remove(0, m_offset);
            m_offset = 0;
        }
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + available);
        const qint64 got = device->read(m_buffer.data() + old, available);
        m_buffer.resize(old + qMax<qint64>(got, 0));
        if (got < 0)
            m_corrupt = true;
    }
    return !m_corrupt;
}

std::optional<Message> FrameReader::next()
{
    const qsizetype pending = m_buffer.size() - m_offset;
    if (m_corrupt || pending < HeaderBytes)
        return std::nullopt;
    const char *at = m_buffer.constData() + m_offset;
    const quint32 length = qFromBigEndian<quint32>(at);
    if (length > MaxMessageBytes || length < sizeof(quint16) + sizeof(quint32)) {
        m_corrupt = true;
        return std::nullopt;
    }
    if (pending < qsizetype(sizeof(quint32) + length))
        return std::nullopt;
    Message message;
    message.op = Op(qFromBigEndian<quint16>(at + 4));
    message.id = qFromBigEndian<quint32>(at + 6);
    const qsizetype bodyBytes = length - sizeof(quint16) - sizeof(quint32);
    message.body = QByteArray(at + HeaderBytes, bodyBytes);
    m_offset += HeaderBytes + bodyBytes;
    return message;
}

BodyWriter::BodyWriter()
    : m_stream(&m_bytes, QIODevice::WriteOnly)
{
    m_stream.setVersion(StreamVersion);
}

BodyReader::BodyReader(const QByteArray &bytes)
    : m_stream(bytes)
{
    m_stream.setVersion(StreamVersion);
}

void writeError(QDataStream &out, const rt::Error &error)
{
    out << qint64(error.Number()) << error.Description() << error.Source();
}

rt::Error readError(QDataStream &in)
{
    qint64 number = 0;
    QString description;
    QString source;
    in >> number >> description >> source;
    return rt::Error(long(number), description, source);
}

void writeColumns(QDataStream &out, const QVector<ado::ColumnInfo> &columns)
{
    out << quint32(columns.size());
    for (const ado::ColumnInfo &c : columns)
        out << c.name << qint32(c.type) << c.definedSize << qint32(c.precision) << qint32(c.numericScale)
            << c.nullable << c.baseTable << c.baseColumn << c.baseSchema << c.baseCatalog;
}

QVector<ado::ColumnInfo> readColumns(QDataStream &in)
{
    quint32 count = 0;
    in >> count;
    QVector<ado::ColumnInfo> columns;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ado::ColumnInfo c;
        qint32 type = 0, precision = 0, scale = 0;
        in >> c.name >> type >> c.definedSize >> precision >> scale >> c.nullable >> c.baseTable >> c.baseColumn
            >> c.baseSchema >> c.baseCatalog;
        c.type = type;
        c.precision = precision;
        c.numericScale = scale;
        columns.append(c);
    }
    return columns;
}

} // namespace ipc
