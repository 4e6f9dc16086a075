#include "platform/ipc/Wire.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/Session.h"
#include "platform/runtime/Error.h"

#include <QIODevice>
#include <QtEndian>

#include <new>

namespace ipc {

namespace {
// Room made for a body before its bytes arrive, at most: a longer body
// grows as its bytes come, so that a header alone never reserves much.
constexpr qsizetype BodyReserveBytes = 1024 * 1024;
// The largest body kept for the next one to be read into: a row message is
// far smaller, and the memory of a rare huge one goes back at once.
constexpr qsizetype KeptBodyBytes = 4 * 1024 * 1024;

// The fewest bytes a value takes on the wire: its type and its null flag.
constexpr quint32 MinimumValueBytes = sizeof(quint32) + sizeof(qint8);
// The fewest bytes a column takes: its name's length and its type.
constexpr quint32 MinimumColumnBytes = sizeof(quint32) + sizeof(qint32);

// The value kinds that cross the wire; their readers allocate no more than
// the bytes they are given.
bool isScalarType(int typeId)
{
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}
// Whether the value ahead is a date, time or timestamp of the data layer:
// the one type of its own that crosses the wire, known by its name (which
// follows the type and the null flag).
bool isClockValue(QIODevice &device)
{
    const QByteArray name = QByteArray(QMetaType::fromType<ado::ClockValue>().name()) + '\0';
    constexpr qsizetype NameAt = sizeof(quint32) + sizeof(qint8) + sizeof(quint32);
    const QByteArray ahead = device.peek(NameAt + name.size());
    return ahead.size() == NameAt + name.size()
        && qFromBigEndian<quint32>(ahead.constData() + NameAt - sizeof(quint32)) == quint32(name.size())
        && ahead.mid(NameAt) == name;
}
} // namespace

namespace {
QString megabytes(quint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 0);
}
} // namespace

rt::Error tooLargeError(quint64 bodyBytes)
{
    return rt::Error(ado::ErrorNumber::Fail,
                     QStringLiteral("The data is too large to pass to or from the recordset server in one message "
                                    "(%1 MB; at most %2 MB).")
                         .arg(megabytes(bodyBytes), megabytes(MaxBodyBytes)),
                     QStringLiteral("Halyard"));
}

rt::Error refusalError(const Message &message)
{
    if (message.refused == Message::Refusal::NoMemory)
        return rt::Error(OutOfMemoryNumber,
                         QStringLiteral("Out of memory: a message of %1 MB from the recordset server's other end "
                                        "could not be held.")
                             .arg(megabytes(message.declaredBytes)),
                         QStringLiteral("Halyard"));
    return tooLargeError(message.declaredBytes);
}

void writeFrameHeader(char *header, qsizetype bodyBytes, Op op, quint32 id)
{
    // Refused here, before a byte goes out: the 32-bit length cannot carry
    // more than 4 GiB, and the other end holds no more than the limit.
    if (bodyBytes < 0 || quint64(bodyBytes) > MaxBodyBytes)
        throw tooLargeError(quint64(qMax<qsizetype>(bodyBytes, 0)));
    qToBigEndian<quint32>(quint32(bodyBytes + sizeof(quint16) + sizeof(quint32)), header);
    qToBigEndian<quint16>(quint16(op), header + 4);
    qToBigEndian<quint32>(id, header + 6);
}

void writeMessage(QIODevice *device, const Message &message)
{
    char header[HeaderBytes];
    writeFrameHeader(header, message.body.size(), message.op, message.id);
    device->write(header, HeaderBytes);
    if (!message.body.isEmpty())
        device->write(message.body);
}

bool FrameReader::beginMessage()
{
    const quint32 length = qFromBigEndian<quint32>(m_header);
    if (length < sizeof(quint16) + sizeof(quint32))
        return false;
    Message &message = m_reading.emplace();
    message.op = Op(qFromBigEndian<quint16>(m_header + 4));
    message.id = qFromBigEndian<quint32>(m_header + 6);
    m_bodyBytes = length - sizeof(quint16) - sizeof(quint32);
    message.declaredBytes = quint64(m_bodyBytes);
    if (length > MaxMessageBytes) {
        refuse(Message::Refusal::TooLarge);
        return true;
    }
    if (m_bodyBytes > 0 && m_spare.capacity() > 0) {
        message.body = std::exchange(m_spare, QByteArray());
        message.body.resize(0); // keeps its memory
    }
    try {
        message.body.reserve(qMin(m_bodyBytes, BodyReserveBytes));
    } catch (const std::bad_alloc &) {
        refuse(Message::Refusal::NoMemory);
    }
    return true;
}

void FrameReader::refuse(Message::Refusal why)
{
    m_reading->refused = why;
    m_skipBytes = m_bodyBytes - m_reading->body.size();
    m_reading->body = QByteArray();
    if (m_skipBytes == 0) {
        m_ready.push_back(std::move(*m_reading));
        m_reading.reset();
    }
}

bool FrameReader::readFrom(QIODevice *device)
{
    while (!m_corrupt && !m_badHeader) {
        if (!m_reading) {
            const qint64 got = device->bytesAvailable() > 0
                ? device->read(m_header + m_headerRead, HeaderBytes - m_headerRead)
                : 0;
            if (got <= 0) {
                m_corrupt = got < 0;
                break;
            }
            m_headerRead += got;
            if (m_headerRead < HeaderBytes)
                continue;
            m_headerRead = 0;
            if (!beginMessage()) {
                m_badHeader = true;
                break;
            }
            continue;
        }
        if (m_skipBytes > 0) {
            const qint64 available = device->bytesAvailable();
            if (available <= 0)
                break;
            const qint64 got = device->skip(qMin(m_skipBytes, available));
            if (got <= 0) {
                m_corrupt = got < 0;
                break;
            }
            m_skipBytes -= got;
            if (m_skipBytes == 0) {
                m_ready.push_back(std::move(*m_reading));
                m_reading.reset();
            }
            continue;
        }
        QByteArray &body = m_reading->body;
        const qsizetype missing = m_bodyBytes - body.size();
        if (missing > 0) {
            const qint64 available = device->bytesAvailable();
            if (available <= 0)
                break;
            const qsizetype had = body.size();
            try {
                body.resize(had + qMin<qint64>(missing, available));
            } catch (const std::bad_alloc &) {
                refuse(Message::Refusal::NoMemory);
                continue;
            }
            const qint64 got = device->read(body.data() + had, body.size() - had);
            body.resize(had + qMax<qint64>(got, 0));
            if (got <= 0) {
                m_corrupt = got < 0;
                break;
            }
            if (got < missing)
                continue;
        }
        m_ready.push_back(std::move(*m_reading));
        m_reading.reset();
    }
    return !m_corrupt;
}

void FrameReader::recycle(QByteArray &&body)
{
    // Only memory of its own, never one shared with a message still held.
    if (!body.isDetached() || body.capacity() <= m_spare.capacity() || body.capacity() > KeptBodyBytes)
        return;
    m_spare = std::move(body);
}

std::optional<Message> FrameReader::next()
{
    if (m_corrupt)
        return std::nullopt;
    if (m_ready.empty()) {
        m_corrupt = m_badHeader;
        return std::nullopt;
    }
    Message message = std::move(m_ready.front());
    m_ready.pop_front();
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

quint32 readCount(QDataStream &in, quint32 minimumBytesEach)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return 0;
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    if (quint64(count) * qMax<quint32>(minimumBytesEach, 1) > quint64(qMax<qint64>(left, 0))) {
        in.setStatus(QDataStream::ReadCorruptData);
        return 0;
    }
    return count;
}

QVariant readValue(QDataStream &in)
{
    if (in.status() != QDataStream::Ok)
        return {};
    const QByteArray type = in.device() ? in.device()->peek(sizeof(quint32)) : QByteArray();
    if (type.size() != sizeof(quint32)) {
        in.setStatus(QDataStream::ReadPastEnd);
        return {};
    }
    const int typeId = int(qFromBigEndian<quint32>(type.constData()));
    if (!isScalarType(typeId) && !(typeId == QMetaType::User && isClockValue(*in.device()))) {
        in.setStatus(QDataStream::ReadCorruptData);
        return {};
    }
    QVariant value;
    in >> value;
    return value;
}

QVector<QVariant> readValues(QDataStream &in)
{
    const quint32 count = readCount(in, MinimumValueBytes);
    QVector<QVariant> values;
    values.reserve(qsizetype(count));
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i)
        values.append(readValue(in));
    if (in.status() != QDataStream::Ok)
        values.clear();
    return values;
}

void requireWhole(const QDataStream &in)
{
    if (in.status() != QDataStream::Ok)
        throw rt::Error(ado::ErrorNumber::Fail, QStringLiteral("The recordset server received a malformed message."),
                        QStringLiteral("Halyard"));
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
    const quint32 count = readCount(in, MinimumColumnBytes);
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

namespace ipc {

namespace {
// A rejected row on the wire: its index, its number, an empty text at least
// and whether it is a value left out.
constexpr quint32 MinimumRejectedBytes = 4 + 4 + 4 + 1;
}

void writeRowWriteResult(QDataStream &out, const ado::RowWriteResult &result)
{
    out << result.written << quint32(result.rejected.size());
    for (const ado::RowWriteResult::Rejected &r : result.rejected)
        out << qint32(r.row) << qint32(r.number) << r.description << r.valueLeftOut;
}

ado::RowWriteResult readRowWriteResult(QDataStream &in)
{
    ado::RowWriteResult result;
    in >> result.written;
    const quint32 count = readCount(in, MinimumRejectedBytes);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 row = 0, number = 0;
        QString description;
        bool valueLeftOut = false;
        in >> row >> number >> description >> valueLeftOut;
        result.rejected.append({row, long(number), description, valueLeftOut});
    }
    requireWhole(in);
    return result;
}

} // namespace ipc

namespace ipc {

namespace {
// A text on the wire: its length at least.
constexpr quint32 MinimumTextBytes = 4;
// An outcome on the wire: its failure flag and a count, or a number.
constexpr quint32 MinimumOutcomeBytes = 1 + 8;
// A described statement on the wire: its failure flag and a count at least.
constexpr quint32 MinimumDescribedBytes = 1 + 4;
}

void writeTexts(QDataStream &out, const QStringList &texts)
{
    out << quint32(texts.size());
    for (const QString &text : texts)
        out << text;
}

QStringList readTexts(QDataStream &in)
{
    const quint32 count = readCount(in, MinimumTextBytes);
    QStringList texts;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i)
        in >> texts.emplace_back();
    return texts;
}

void writeOutcomes(QDataStream &out, const QVector<ado::StatementOutcome> &outcomes)
{
    out << quint32(outcomes.size());
    for (const ado::StatementOutcome &outcome : outcomes) {
        out << bool(outcome.error);
        if (outcome.error)
            writeError(out, *outcome.error);
        else
            out << outcome.recordsAffected;
    }
}

QVector<ado::StatementOutcome> readOutcomes(QDataStream &in)
{
    const quint32 count = readCount(in, MinimumOutcomeBytes);
    QVector<ado::StatementOutcome> outcomes;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ado::StatementOutcome &outcome = outcomes.emplace_back();
        bool failed = false;
        in >> failed;
        if (failed)
            outcome.error = readError(in);
        else
            in >> outcome.recordsAffected;
    }
    requireWhole(in);
    return outcomes;
}

void writeDescribed(QDataStream &out, const QVector<ado::DescribedResult> &results)
{
    out << quint32(results.size());
    for (const ado::DescribedResult &result : results) {
        out << bool(result.error);
        if (result.error)
            writeError(out, *result.error);
        else
            writeColumns(out, result.columns);
    }
}

QVector<ado::DescribedResult> readDescribed(QDataStream &in)
{
    const quint32 count = readCount(in, MinimumDescribedBytes);
    QVector<ado::DescribedResult> results;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ado::DescribedResult &result = results.emplace_back();
        bool failed = false;
        in >> failed;
        if (failed)
            result.error = readError(in);
        else
            result.columns = readColumns(in);
    }
    requireWhole(in);
    return results;
}

// Outcome, message, statements, read-only, defines, fails before running.
constexpr quint32 MinimumCompiledBytes = 1 + 4 + 4 + 1 + 1 + 1;

void writeCompiled(QDataStream &out, const QVector<ado::CompiledText> &results)
{
    out << quint32(results.size());
    for (const ado::CompiledText &result : results)
        out << quint8(result.outcome) << result.message << qint32(result.statements) << result.readOnly
            << result.defines << result.failsBeforeRunning;
}

QVector<ado::CompiledText> readCompiled(QDataStream &in)
{
    const quint32 count = readCount(in, MinimumCompiledBytes);
    QVector<ado::CompiledText> results;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ado::CompiledText &result = results.emplace_back();
        quint8 outcome = 0;
        qint32 statements = 0;
        in >> outcome >> result.message >> statements >> result.readOnly >> result.defines
            >> result.failsBeforeRunning;
        if (outcome > quint8(ado::CompiledText::Outcome::Refused))
            in.setStatus(QDataStream::ReadCorruptData);
        result.outcome = ado::CompiledText::Outcome(outcome);
        result.statements = statements;
    }
    requireWhole(in);
    return results;
}

} // namespace ipc
