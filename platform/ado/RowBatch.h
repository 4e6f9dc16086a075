#pragma once

// A block of result rows stored compactly: every cell is a one-byte tag and
// a short payload in one shared byte buffer, and each row costs one offset.
// Batches are what a session streams, what crosses the socket between the
// recordset server and the program (serialize/deserialize keep the cell
// encoding as it is), and what a Recordset keeps its rows in.

#include "platform/ado/RowBatchBuffer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVector>
#include <QtEndian>
#include <cstring>

namespace ado {

class RowBatch {
public:
    // What a cell holds; the numbers are part of the serialised form.
    enum class CellType : quint8 {
        Null = 0,
        False = 1,
        True = 2,
        Integer = 3,  // zig-zag varint
        Double = 4,   // 8 bytes, little endian
        Text = 5,     // varint length + UTF-8
        Bytes = 6,    // varint length + bytes
        Decimal = 7,  // varint length + ASCII digits, sign and point
        // 8 to 10 held dates, times and timestamps as fields to the
        // millisecond, through the local clock; they are not used again.
        Clock = 11 // varint length + ASCII: a date, time or timestamp as the database writes it (ClockValue)
    };

    RowBatch() = default;
    explicit RowBatch(int columnCount);
    RowBatch(const RowBatch &other);
    RowBatch &operator=(const RowBatch &other);
    // A batch moved from is empty.
    RowBatch(RowBatch &&other) noexcept;
    RowBatch &operator=(RowBatch &&other) noexcept;

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    // Bytes held, for memory accounting.
    qsizetype byteSize() const;
    // Bytes of cell data written so far.
    qsizetype dataSize() const { return m_size; }

    // Reading. Decimals come back as their exact text (QString).
    QVariant value(int row, int column) const;
    // Every value of a row, its cells read in one pass.
    QVector<QVariant> rowValues(int row) const;
    bool isNull(int row, int column) const;
    CellType cellType(int row, int column) const;

    // One cell's bytes as stored, to compare, copy or read the cells of a
    // row found in one pass without making values of them all. A cell made
    // by default is a null.
    struct Cell {
        const char *begin = &NullTag;
        const char *end = &NullTag + 1;
        CellType type() const { return CellType(quint8(*begin)); }
        qsizetype size() const { return end - begin; }
        bool operator==(const Cell &other) const
        {
            return size() == other.size() && std::memcmp(begin, other.begin, size_t(size())) == 0;
        }
        // The value, as value() reads it.
        QVariant value() const;
        // Text that is plain ASCII: its stored bytes are what writing its
        // value again would store.
        bool isAsciiText() const;
        // The stored bytes of a text (UTF-8), bytes, decimal or clock cell;
        // empty for the other kinds.
        QByteArrayView payload() const;
        // The number of an Integer cell, and of a Double cell, read without
        // a value made of it.
        qint64 integer() const;
        double real() const;

    private:
        static constexpr char NullTag = char(CellType::Null);
    };
    // The row's cells, columnCount() of them, into cells.
    void rowCells(int row, Cell *cells) const;

    // Writing a row cell by cell: beginRow, one add per column, endRow.
    void reserve(int rows, qsizetype bytes);
    // The appenders a fetch calls for every cell are inline: called across
    // the library they would each cost more than writing the cell.
    void beginRow()
    {
        if (Q_UNLIKELY(m_rows == m_rowCapacity))
            reserveRows(qMax<qsizetype>(64, 2 * qsizetype(m_rows)));
        qToUnaligned(quint32(m_size), m_buffer.data() + m_startsAt + qsizetype(m_rows) * qsizetype(sizeof(quint32)));
        ++m_rows;
    }
    void addNull() { addTag(CellType::Null); }
    void addBool(bool value) { addTag(value ? CellType::True : CellType::False); }
    void addInteger(qint64 value) { addVarintCell(CellType::Integer, zigzag(value)); }
    void addDouble(double value)
    {
        char *out = room(1 + 8);
        *out = char(CellType::Double);
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        qToLittleEndian(bits, out + 1);
        m_size += 1 + 8;
    }
    void addText(QStringView value);
    void addUtf16(const char16_t *units, qsizetype length);
    void addUtf8(const char *bytes, qsizetype length) { addSized(CellType::Text, bytes, length); }
    void addBytes(const char *bytes, qsizetype length) { addSized(CellType::Bytes, bytes, length); }
    void addDecimal(const char *ascii, qsizetype length) { addSized(CellType::Decimal, ascii, length); }
    // A clock text read already (readClockText), as it is.
    void addClock(const char *ascii, qsizetype length) { addSized(CellType::Clock, ascii, length); }
    void addClock(QStringView ascii);
    // Adds a QVariant by its type (the inverse of value()).
    void addVariant(const QVariant &value);
    // Adds a cell of a batch as it is stored.
    void addCell(const Cell &cell);
    void endRow() {}
    // Takes back the last row written, cells and all.
    void removeLastRow()
    {
        Q_ASSERT(m_rows > 0);
        --m_rows;
        m_size = rowStart(m_rows);
    }
    // Drops spare capacity once a batch is complete.
    void squeeze();

    // Convenience for small sets: a whole row from values.
    void appendRow(const QVector<QVariant> &values);

    // The wire form. deserialize checks every cell and throws rt::Error on
    // malformed input instead of reading past the buffer.
    QByteArray serialize() const;
    static RowBatch deserialize(const QByteArray &bytes);
    // The wire form in two pieces, for a writer that sends the cells from
    // where they are: wireHeader(), then dataSize() bytes from cellData().
    QByteArray wireHeader() const;
    const char *cellData() const { return m_buffer.data(); }

private:
    const char *cell(int row, int column) const;
    // Bytes a varint takes at most.
    static constexpr qsizetype MaxVarint = 10;
    static quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
    // Writes a varint at out; returns the byte after it.
    static char *putVarint(char *out, quint64 v)
    {
        while (v >= 0x80) {
            *out++ = char(v | 0x80);
            v >>= 7;
        }
        *out++ = char(v);
        return out;
    }

    // Room for bytes more at the end of the cell data; cells are written
    // there and m_size moved past them.
    char *room(qsizetype bytes)
    {
        if (Q_UNLIKELY(m_size + bytes > m_startsAt))
            growCells(bytes);
        return m_buffer.data() + m_size;
    }
    void growCells(qsizetype bytes);
    void addTag(CellType type)
    {
        *room(1) = char(type);
        ++m_size;
    }
    void addVarintCell(CellType type, quint64 value)
    {
        char *start = room(1 + MaxVarint);
        *start = char(type);
        m_size += putVarint(start + 1, value) - start;
    }
    // Writes the tag and length of a cell of length bytes and returns where
    // its bytes go.
    char *beginSized(CellType type, qsizetype length)
    {
        char *start = room(1 + MaxVarint + length);
        *start = char(type);
        char *payload = putVarint(start + 1, quint64(length));
        m_size += (payload - start) + length;
        return payload;
    }
    void addSized(CellType type, const char *bytes, qsizetype length)
    {
        char *payload = beginSized(type, length);
        if (length)
            std::memcpy(payload, bytes, size_t(length));
    }

    // Gives the buffer room for cellBytes of cells, from its start, and then
    // for rows row starts.
    void grow(qsizetype cellBytes, qsizetype rows);
    void reserveRows(qsizetype rows);
    quint32 rowStart(int row) const { return qFromUnaligned<quint32>(m_buffer.data() + m_startsAt + row * qsizetype(sizeof(quint32))); }

    int m_columns = 0;
    // One buffer: the cell data is its first m_size bytes, and the row starts,
    // m_rows of them, begin at m_startsAt (unaligned). A complete batch keeps
    // them right after its cells; while it fills, the room between is where
    // cells are written.
    RowBatchBuffer m_buffer;
    qsizetype m_size = 0;
    qsizetype m_startsAt = 0;
    int m_rows = 0;
    qsizetype m_rowCapacity = 0;
};

} // namespace ado
