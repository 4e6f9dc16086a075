#include "platform/ado/RowBatch.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockValue.h"

#include <QtEndian>
#include <cstring>
#include <limits>
#include <utility>

namespace ado {

namespace {

constexpr quint8 WireVersion = 1;
constexpr int WireHeaderSize = 1 + 4 + 4; // version, columns, rows

inline qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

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
        return getVarint(p, end, v);
    case RowBatch::CellType::Double:
        return end - p >= 8 ? p + 8 : nullptr;
    case RowBatch::CellType::Text:
    case RowBatch::CellType::Bytes:
    case RowBatch::CellType::Decimal:
    case RowBatch::CellType::Clock:
        p = getVarint(p, end, v);
        if (!p || quint64(end - p) < v)
            return nullptr;
        return p + v;
    }
    return nullptr;
}

} // namespace

RowBatch::RowBatch(int columnCount) : m_columns(columnCount) {}

RowBatch::RowBatch(const RowBatch &other) : m_columns(other.m_columns)
{
    const qsizetype startBytes = qsizetype(other.m_rows) * qsizetype(sizeof(quint32));
    m_buffer.resize(other.m_size + startBytes, 0);
    if (other.m_size)
        std::memcpy(m_buffer.data(), other.m_buffer.data(), size_t(other.m_size));
    if (startBytes)
        std::memcpy(m_buffer.data() + other.m_size, other.m_buffer.data() + other.m_startsAt, size_t(startBytes));
    m_size = other.m_size;
    m_startsAt = other.m_size;
    m_rows = other.m_rows;
    m_rowCapacity = other.m_rows;
}

RowBatch::RowBatch(RowBatch &&other) noexcept
    : m_columns(other.m_columns), m_buffer(std::move(other.m_buffer)), m_size(std::exchange(other.m_size, 0)),
      m_startsAt(std::exchange(other.m_startsAt, 0)), m_rows(std::exchange(other.m_rows, 0)),
      m_rowCapacity(std::exchange(other.m_rowCapacity, 0))
{
}

RowBatch &RowBatch::operator=(RowBatch &&other) noexcept
{
    m_columns = other.m_columns;
    m_buffer = std::move(other.m_buffer);
    m_size = std::exchange(other.m_size, 0);
    m_startsAt = std::exchange(other.m_startsAt, 0);
    m_rows = std::exchange(other.m_rows, 0);
    m_rowCapacity = std::exchange(other.m_rowCapacity, 0);
    return *this;
}

RowBatch &RowBatch::operator=(const RowBatch &other)
{
    if (this != &other)
        *this = RowBatch(other);
    return *this;
}

qsizetype RowBatch::byteSize() const
{
    return m_buffer.capacity();
}

void RowBatch::grow(qsizetype cellBytes, qsizetype rows)
{
    Q_ASSERT(cellBytes >= m_startsAt && rows >= m_rowCapacity);
    const qsizetype startBytes = qsizetype(m_rows) * qsizetype(sizeof(quint32));
    const qsizetype capacity = cellBytes + rows * qsizetype(sizeof(quint32));
    if (startBytes == 0 || cellBytes == m_startsAt) {
        // The row starts, if any, stay where they are.
        m_buffer.resize(capacity, startBytes ? m_startsAt + startBytes : m_size);
    } else {
        // The row starts move up behind the larger room for cells.
        m_buffer.resize(capacity, m_startsAt + startBytes);
        std::memmove(m_buffer.data() + cellBytes, m_buffer.data() + m_startsAt, size_t(startBytes));
    }
    m_startsAt = cellBytes;
    m_rowCapacity = rows;
}

void RowBatch::reserve(int rows, qsizetype bytes)
{
    if (bytes > m_startsAt || rows > m_rowCapacity)
        grow(qMax(bytes, m_startsAt), qMax<qsizetype>(rows, m_rowCapacity));
}

void RowBatch::reserveRows(qsizetype rows)
{
    if (rows > m_rowCapacity)
        grow(m_startsAt, rows);
}

void RowBatch::growCells(qsizetype bytes)
{
    grow(qMax(m_size + bytes, 2 * m_startsAt), m_rowCapacity);
}

const char *RowBatch::cell(int row, int column) const
{
    Q_ASSERT(row >= 0 && row < rowCount() && column >= 0 && column < m_columns);
    const char *p = m_buffer.data() + rowStart(row);
    const char *end = m_buffer.data() + m_size;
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

namespace {

// The value of the cell at p (a cell of a batch, checked when it was made).
QVariant decodeCell(const char *p, const char *end)
{
    const auto type = RowBatch::CellType(quint8(*p++));
    quint64 v = 0;
    switch (type) {
    case RowBatch::CellType::Null:
        return {};
    case RowBatch::CellType::False:
        return false;
    case RowBatch::CellType::True:
        return true;
    case RowBatch::CellType::Integer:
        getVarint(p, end, v);
        return qlonglong(unzigzag(v));
    case RowBatch::CellType::Double: {
        double d;
        const quint64 bits = qFromLittleEndian<quint64>(p);
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case RowBatch::CellType::Text:
        p = getVarint(p, end, v);
        return QString::fromUtf8(p, qsizetype(v));
    case RowBatch::CellType::Bytes:
        p = getVarint(p, end, v);
        return QByteArray(p, qsizetype(v));
    case RowBatch::CellType::Decimal:
        p = getVarint(p, end, v);
        return QString::fromLatin1(p, qsizetype(v));
    case RowBatch::CellType::Clock:
        p = getVarint(p, end, v);
        return QVariant::fromValue(ClockValue::fromCheckedText(QByteArrayView(p, qsizetype(v))));
    }
    return {};
}

} // namespace

QVariant RowBatch::value(int row, int column) const
{
    return decodeCell(cell(row, column), m_buffer.data() + m_size);
}

QVector<QVariant> RowBatch::rowValues(int row) const
{
    Q_ASSERT(row >= 0 && row < rowCount());
    QVector<QVariant> values(m_columns);
    const char *p = m_buffer.data() + rowStart(row);
    const char *end = m_buffer.data() + m_size;
    for (int c = 0; c < m_columns; ++c) {
        values[c] = decodeCell(p, end);
        p = skipCell(p, end);
    }
    return values;
}

void RowBatch::rowCells(int row, Cell *cells) const
{
    Q_ASSERT(row >= 0 && row < rowCount());
    const char *p = m_buffer.data() + rowStart(row);
    const char *end = m_buffer.data() + m_size;
    for (int c = 0; c < m_columns; ++c) {
        cells[c].begin = p;
        p = skipCell(p, end);
        cells[c].end = p;
    }
}

QVariant RowBatch::Cell::value() const
{
    return decodeCell(begin, end);
}

QByteArrayView RowBatch::Cell::payload() const
{
    if (type() != CellType::Text && type() != CellType::Bytes && type() != CellType::Decimal
        && type() != CellType::Clock)
        return {};
    quint64 length = 0;
    const char *p = getVarint(begin + 1, end, length);
    return p ? QByteArrayView(p, qsizetype(length)) : QByteArrayView();
}

qint64 RowBatch::Cell::integer() const
{
    Q_ASSERT(type() == CellType::Integer);
    quint64 v = 0;
    getVarint(begin + 1, end, v);
    return unzigzag(v);
}

double RowBatch::Cell::real() const
{
    Q_ASSERT(type() == CellType::Double);
    double d;
    const quint64 bits = qFromLittleEndian<quint64>(begin + 1);
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool RowBatch::Cell::isAsciiText() const
{
    if (type() != CellType::Text)
        return false;
    quint64 length = 0;
    const char *p = getVarint(begin + 1, end, length);
    for (; p && p < end; ++p) {
        if (quint8(*p) >= 0x80)
            return false;
    }
    return p != nullptr;
}

void RowBatch::addCell(const Cell &cell)
{
    std::memcpy(room(cell.size()), cell.begin, size_t(cell.size()));
    m_size += cell.size();
}

void RowBatch::squeeze()
{
    // The row starts move down behind the cells, and the room after them
    // goes back.
    const qsizetype startBytes = qsizetype(m_rows) * qsizetype(sizeof(quint32));
    if (m_startsAt != m_size && startBytes)
        std::memmove(m_buffer.data() + m_size, m_buffer.data() + m_startsAt, size_t(startBytes));
    m_startsAt = m_size;
    m_rowCapacity = m_rows;
    m_buffer.resize(m_size + startBytes, m_size + startBytes);
}

void RowBatch::addText(QStringView value)
{
    addUtf16(reinterpret_cast<const char16_t *>(value.utf16()), value.size());
}

void RowBatch::addUtf16(const char16_t *units, qsizetype length)
{
    // Plain ASCII, the common case, is copied in one pass: its UTF-8 length
    // is its length. Other text is written again through the converter.
    const qsizetype start = m_size;
    char *out = beginSized(CellType::Text, length);
    char16_t seen = 0;
    for (qsizetype k = 0; k < length; ++k) {
        seen |= units[k];
        out[k] = char(units[k]);
    }
    if (seen < 0x80)
        return;
    m_size = start;
    const QByteArray utf8 = QStringView(units, length).toUtf8();
    addUtf8(utf8.constData(), utf8.size());
}

void RowBatch::addClock(QStringView ascii)
{
    char *out = beginSized(CellType::Clock, ascii.size());
    for (const QChar c : ascii)
        *out++ = char(c.unicode());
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
    case QMetaType::QTime:
    case QMetaType::QDateTime: {
        const std::optional<ClockValue> clock = ClockValue::fromQtValue(value);
        return clock ? addClock(clock->text().constData(), clock->text().size()) : addNull();
    }
    default:
        if (value.typeId() == qMetaTypeId<ClockValue>()) {
            const QByteArray &text = static_cast<const ClockValue *>(value.constData())->text();
            return addClock(text.constData(), text.size());
        }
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

QByteArray RowBatch::wireHeader() const
{
    QByteArray out(WireHeaderSize, Qt::Uninitialized);
    out[0] = char(WireVersion);
    qToLittleEndian(quint32(m_columns), out.data() + 1);
    qToLittleEndian(quint32(rowCount()), out.data() + 5);
    return out;
}

QByteArray RowBatch::serialize() const
{
    QByteArray out;
    out.reserve(WireHeaderSize + m_size);
    out.append(wireHeader());
    out.append(m_buffer.data(), m_size);
    return out;
}

RowBatch RowBatch::deserialize(const QByteArray &bytes)
{
    const auto malformed = [] { return providerError(ErrorNumber::Fail, QStringLiteral("Malformed row data.")); };
    if (bytes.size() < WireHeaderSize || quint8(bytes[0]) != WireVersion)
        throw malformed();
    // Built with the sanitizers, GCC no longer ties the size test above to
    // these reads and warns that an empty array's one shared byte
    // (QByteArray::_empty) would be read past: an array that short was
    // refused above. Only this warning, only here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    const quint32 columns = qFromLittleEndian<quint32>(bytes.constData() + 1);
    const quint32 rows = qFromLittleEndian<quint32>(bytes.constData() + 5);
#pragma GCC diagnostic pop
    const qsizetype dataSize = bytes.size() - WireHeaderSize;
    // Every cell takes at least one byte, which bounds what a header may claim.
    if (columns > quint32(std::numeric_limits<int>::max()) || (columns && quint64(rows) * columns > quint64(dataSize))
        || (!columns && rows))
        throw malformed();
    RowBatch batch{int(columns)};
    batch.grow(dataSize, qsizetype(rows));
    if (dataSize)
        std::memcpy(batch.m_buffer.data(), bytes.constData() + WireHeaderSize, size_t(dataSize));
    batch.m_size = dataSize;
    const char *begin = batch.m_buffer.data();
    char *starts = batch.m_buffer.data() + batch.m_startsAt;
    const char *end = begin + batch.m_size;
    const char *p = begin;
    for (quint32 r = 0; r < rows; ++r) {
        qToUnaligned(quint32(p - begin), starts + qsizetype(batch.m_rows++) * qsizetype(sizeof(quint32)));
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
