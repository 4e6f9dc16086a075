#include "platform/ado/RowBatch.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockDateTime.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace ado {

namespace {

constexpr quint8 WireVersion = 1;
constexpr int WireHeaderSize = 1 + 4 + 4; // version, columns, rows

inline quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
inline qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

inline void putVarint(QByteArray &out, quint64 v)
{
    char buf[10];
    int n = 0;
    while (v >= 0x80) {
        buf[n++] = char(v | 0x80);
        v >>= 7;
    }
    buf[n++] = char(v);
    out.append(buf, n);
}

// Reads a varint; returns nullptr when it runs past end.
inline const char *getVarint(const char *p, const char *end, quint64 &v)
{
    v = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const quint8 b = quint8(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return p;
    }
    return nullptr;
}

// Skips one cell; returns nullptr when the cell is malformed or runs past end.
const char *skipCell(const char *p, const char *end)
{
    if (p >= end)
        return nullptr;
    const auto type = RowBatch::CellType(quint8(*p++));
    quint64 v;
    switch (type) {
    case RowBatch::CellType::Null:
    case RowBatch::CellType::False:
    case RowBatch::CellType::True:
        return p;
    case RowBatch::CellType::Integer:
    case RowBatch::CellType::Date:
    case RowBatch::CellType::Time:
        return getVarint(p, end, v);
    case RowBatch::CellType::DateTime:
        p = getVarint(p, end, v);
        return p ? getVarint(p, end, v) : nullptr;
    case RowBatch::CellType::Double:
        return end - p >= 8 ? p + 8 : nullptr;
    case RowBatch::CellType::Text:
    case RowBatch::CellType::Bytes:
    case RowBatch::CellType::Decimal:
        p = getVarint(p, end, v);
        if (!p || quint64(end - p) < v)
            return nullptr;
        return p + v;
    }
    return nullptr;
}

} // namespace

RowBatch::RowBatch(int columnCount) : m_columns(columnCount) {}

qsizetype RowBatch::byteSize() const
{
    return m_data.capacity() + m_rowStarts.capacity() * qsizetype(sizeof(quint32));
}

void RowBatch::reserve(int rows, qsizetype bytes)
{
    m_rowStarts.reserve(rows);
    m_data.reserve(bytes);
}

const char *RowBatch::cell(int row, int column) const
{
    Q_ASSERT(row >= 0 && row < rowCount() && column >= 0 && column < m_columns);
    const char *p = m_data.constData() + m_rowStarts[row];
    const char *end = m_data.constData() + m_data.size();
    for (int c = 0; c < column; ++c)
        p = skipCell(p, end);
    return p;
}

RowBatch::CellType RowBatch::cellType(int row, int column) const
{
    return CellType(quint8(*cell(row, column)));
}

bool RowBatch::isNull(int row, int column) const
{
    return cellType(row, column) == CellType::Null;
}

QVariant RowBatch::value(int row, int column) const
{
    const char *p = cell(row, column);
    const char *end = m_data.constData() + m_data.size();
    const auto type = CellType(quint8(*p++));
    quint64 v = 0;
    switch (type) {
    case CellType::Null:
        return {};
    case CellType::False:
        return false;
    case CellType::True:
        return true;
    case CellType::Integer:
        getVarint(p, end, v);
        return qlonglong(unzigzag(v));
    case CellType::Double: {
        double d;
        const quint64 bits = qFromLittleEndian<quint64>(p);
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case CellType::Text:
        p = getVarint(p, end, v);
        return QString::fromUtf8(p, qsizetype(v));
    case CellType::Bytes:
        p = getVarint(p, end, v);
        return QByteArray(p, qsizetype(v));
    case CellType::Decimal:
        p = getVarint(p, end, v);
        return QString::fromLatin1(p, qsizetype(v));
    case CellType::Date:
        getVarint(p, end, v);
        return QDate::fromJulianDay(unzigzag(v));
    case CellType::Time:
        getVarint(p, end, v);
        return QTime::fromMSecsSinceStartOfDay(int(v));
    case CellType::DateTime: {
        p = getVarint(p, end, v);
        const QDate date = QDate::fromJulianDay(unzigzag(v));
        getVarint(p, end, v);
        return ClockDateTime(date, QTime::fromMSecsSinceStartOfDay(int(v)));
    }
    }
    return {};
}

void RowBatch::beginRow()
{
    m_rowStarts.append(quint32(m_data.size()));
}

void RowBatch::endRow() {}

void RowBatch::squeeze()
{
    m_data.squeeze();
    m_rowStarts.squeeze();
}

void RowBatch::addNull()
{
    m_data.append(char(CellType::Null));
}

void RowBatch::addBool(bool value)
{
    m_data.append(char(value ? CellType::True : CellType::False));
}

void RowBatch::addInteger(qint64 value)
{
    m_data.append(char(CellType::Integer));
    putVarint(m_data, zigzag(value));
}

void RowBatch::addDouble(double value)
{
    m_data.append(char(CellType::Double));
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char buf[8];
    qToLittleEndian(bits, buf);
    m_data.append(buf, 8);
}

void RowBatch::addText(QStringView value)
{
    addUtf16(reinterpret_cast<const char16_t *>(value.utf16()), value.size());
}

void RowBatch::addUtf16(const char16_t *units, qsizetype length)
{
    // Plain ASCII, the common case, is copied in one pass: its UTF-8 length
    // is its length. Other text is written again through the converter.
    const qsizetype start = m_data.size();
    m_data.append(char(CellType::Text));
    putVarint(m_data, quint64(length));
    const qsizetype at = m_data.size();
    m_data.resize(at + length);
    char *out = m_data.data() + at;
    char16_t seen = 0;
    for (qsizetype k = 0; k < length; ++k) {
        seen |= units[k];
        out[k] = char(units[k]);
    }
    if (seen < 0x80)
        return;
    m_data.truncate(start);
    const QByteArray utf8 = QStringView(units, length).toUtf8();
    addUtf8(utf8.constData(), utf8.size());
}

void RowBatch::addUtf8(const char *bytes, qsizetype length)
{
    m_data.append(char(CellType::Text));
    putVarint(m_data, quint64(length));
    m_data.append(bytes, length);
}

void RowBatch::addBytes(const char *bytes, qsizetype length)
{
    m_data.append(char(CellType::Bytes));
    putVarint(m_data, quint64(length));
    m_data.append(bytes, length);
}

void RowBatch::addDecimal(const char *ascii, qsizetype length)
{
    m_data.append(char(CellType::Decimal));
    putVarint(m_data, quint64(length));
    m_data.append(ascii, length);
}

void RowBatch::addDate(const QDate &value)
{
    if (!value.isValid())
        return addNull();
    m_data.append(char(CellType::Date));
    putVarint(m_data, zigzag(value.toJulianDay()));
}

void RowBatch::addTime(const QTime &value)
{
    if (!value.isValid())
        return addNull();
    m_data.append(char(CellType::Time));
    putVarint(m_data, quint64(value.msecsSinceStartOfDay()));
}

void RowBatch::addDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return addNull();
    m_data.append(char(CellType::DateTime));
    putVarint(m_data, zigzag(value.date().toJulianDay()));
    putVarint(m_data, quint64(value.time().msecsSinceStartOfDay()));
}

void RowBatch::addVariant(const QVariant &value)
{
    if (value.isNull())
        return addNull();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return addBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return addInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return addDouble(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return addBytes(b.constData(), b.size());
    }
    case QMetaType::QDate:
        return addDate(value.toDate());
    case QMetaType::QTime:
        return addTime(value.toTime());
    case QMetaType::QDateTime:
        return addDateTime(value.toDateTime());
    default:
        return addText(value.toString());
    }
}

void RowBatch::appendRow(const QVector<QVariant> &values)
{
    Q_ASSERT(values.size() == m_columns);
    beginRow();
    for (const QVariant &v : values)
        addVariant(v);
    endRow();
}

QByteArray RowBatch::serialize() const
{
    QByteArray out;
    out.reserve(WireHeaderSize + m_data.size());
    out.append(char(WireVersion));
    char buf[4];
    qToLittleEndian(quint32(m_columns), buf);
    out.append(buf, 4);
    qToLittleEndian(quint32(rowCount()), buf);
    out.append(buf, 4);
    out.append(m_data);
    return out;
}

RowBatch RowBatch::deserialize(const QByteArray &bytes)
{
    const auto malformed = [] { return providerError(ErrorNumber::Fail, QStringLiteral("Malformed row data.")); };
    if (bytes.size() < WireHeaderSize || quint8(bytes[0]) != WireVersion)
        throw malformed();
    const quint32 columns = qFromLittleEndian<quint32>(bytes.constData() + 1);
    const quint32 rows = qFromLittleEndian<quint32>(bytes.constData() + 5);
    const qsizetype dataSize = bytes.size() - WireHeaderSize;
    // Every cell takes at least one byte, which bounds what a header may claim.
    if (columns > quint32(std::numeric_limits<int>::max()) || (columns && quint64(rows) * columns > quint64(dataSize))
        || (!columns && rows))
        throw malformed();
    RowBatch batch{int(columns)};
    batch.m_data = bytes.mid(WireHeaderSize);
    batch.m_rowStarts.reserve(int(rows));
    const char *begin = batch.m_data.constData();
    const char *end = begin + batch.m_data.size();
    const char *p = begin;
    for (quint32 r = 0; r < rows; ++r) {
        batch.m_rowStarts.append(quint32(p - begin));
        for (quint32 c = 0; c < columns; ++c) {
            p = skipCell(p, end);
            if (!p)
                throw malformed();
        }
    }
    if (p != end)
        throw malformed();
    return batch;
}

} // namespace ado
