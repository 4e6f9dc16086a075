#pragma once

// A block of result rows stored compactly: every cell is a one-byte tag and
// a short payload in one shared byte buffer, and each row costs one offset.
// Batches are what a session streams, what crosses the socket between the
// recordset server and the program (serialize/deserialize keep the cell
// encoding as it is), and what a Recordset keeps its rows in.

#include "platform/ado/RowBatchBuffer.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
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
        Date = 8,     // zig-zag varint Julian day
        Time = 9,     // varint milliseconds since midnight
        DateTime = 10 // zig-zag varint Julian day + varint milliseconds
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

    private:
        static constexpr char NullTag = char(CellType::Null);
    };
    // The row's cells, columnCount() of them, into cells.
    void rowCells(int row, Cell *cells) const;

    // Writing a row cell by cell: beginRow, one add per column, endRow.
    void reserve(int rows, qsizetype bytes);
    void beginRow();
    void addNull();
    void addBool(bool value);
    void addInteger(qint64 value);
    void addDouble(double value);
    void addText(QStringView value);
    void addUtf16(const char16_t *units, qsizetype length);
    void addUtf8(const char *bytes, qsizetype length);
    void addBytes(const char *bytes, qsizetype length);
    void addDecimal(const char *ascii, qsizetype length);
    void addDate(const QDate &value);
    void addTime(const QTime &value);
    void addDateTime(const QDateTime &value);
    // Adds a QVariant by its type (the inverse of value()).
    void addVariant(const QVariant &value);
    // Adds a cell of a batch as it is stored.
    void addCell(const Cell &cell);
    void endRow();
    // Drops spare capacity once a batch is complete.
    void squeeze();

    // Convenience for small sets: a whole row from values.
    void appendRow(const QVector<QVariant> &values);

    // The wire form. deserialize checks every cell and throws rt::Error on
    // malformed input instead of reading past the buffer.
    QByteArray serialize() const;
    static RowBatch deserialize(const QByteArray &bytes);

private:
    const char *cell(int row, int column) const;
    // Room for bytes more at the end of the cell data; cells are written
    // there and m_size moved past them.
    char *room(qsizetype bytes);
    void addTag(CellType type);
    void addVarintCell(CellType type, quint64 value);
    // Writes the tag and length of a cell of length bytes and returns where
    // its bytes go.
    char *beginSized(CellType type, qsizetype length);
    void addSized(CellType type, const char *bytes, qsizetype length);

    // Where the row starts are, and room for how many: cells fill the buffer
    // from its start, the row starts follow the room kept for cells.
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
