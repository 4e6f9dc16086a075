#pragma once

// A block of result rows stored compactly: every cell is a one-byte tag and
// a short payload in one shared byte buffer, and each row costs one offset.
// Batches are what a session streams, what crosses the socket between the
// recordset server and the program (serialize/deserialize keep the cell
// encoding as it is), and what a Recordset keeps its rows in.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>
#include <QVector>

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

    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_rowStarts.size()); }
    bool isEmpty() const { return m_rowStarts.isEmpty(); }
    // Bytes held, for memory accounting.
    qsizetype byteSize() const;
    // Bytes of cell data written so far.
    qsizetype dataSize() const { return m_size; }

    // Reading. Decimals come back as their exact text (QString).
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    CellType cellType(int row, int column) const;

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
    void endRow();
    // Drops spare capacity once a batch is complete.
    void squeeze();

    // Convenience for small sets: a whole row from values.
    void appendRow(const QVector<QVariant> &values);

    // The wire form. deserialize checks every cell and throws rt::Error on
    // malformed input instead of reading past the buffer.
    QByteArray serialize() const;
    static RowBatch deserialize(const QByteArray &bytes);
    // The same, keeping the bytes handed over: no copy of the cells.
    static RowBatch deserialize(QByteArray &&bytes);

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

    int m_columns = 0;
    // The cell data is m_data's first m_size bytes; the rest is room to grow.
    QByteArray m_data;
    qsizetype m_size = 0;
    QVector<quint32> m_rowStarts;
};

} // namespace ado
