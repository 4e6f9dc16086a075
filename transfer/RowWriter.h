#pragma once

// The one way both transfer dialogs store rows: one INSERT naming every
// mapped column, the rows sent to the user's own session in blocks, each
// written with one statement inside the caller's transaction and every
// rejected row reported with its own line. A row that has no value for some
// columns leaves them out, so that the database gives them their defaults.

#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"
#include "platform/ipc/Wire.h"

#include <QBitArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ado { class Connection; }

namespace transfer {

// Rows handed to the session at once: enough to keep round trips rare
// (on PostgreSQL each block is one statement, whose planning and start
// cost the database as much as some thousands of rows), few enough that
// memory stays small whatever the file's size.
constexpr int kRowsPerBlock = 10000;
// A block also ends once its cells reach this many bytes, so that wide rows
// never make a message the recordset server refuses; a row larger than this
// goes in a block of its own.
constexpr qsizetype kBytesPerBlock = qsizetype(64) * 1024 * 1024;
// Room a block's message needs beside its cells: the statement, the row
// starts and the framing.
constexpr qsizetype kBlockOverheadBytes = qsizetype(1) * 1024 * 1024;

static_assert(kBytesPerBlock + kBlockOverheadBytes < qsizetype(ipc::MaxMessageBytes) / 2,
              "a block must leave room for a row of hundreds of megabytes");

// How large a block may grow.
struct BlockLimits {
    int rows = kRowsPerBlock;
    qsizetype bytes = kBytesPerBlock;
    // The largest row that can be sent at all: it must fit in one message
    // after a block that has just reached the byte bound.
    qsizetype rowBytes = qsizetype(ipc::MaxMessageBytes) - kBytesPerBlock - kBlockOverheadBytes;
};

// The limits the dialogs' blocks are made with; a test narrows them to
// show the cutting on small data.
BlockLimits &blockLimits();

// A row that could not be stored whole, by the line or row number the user
// knows it by.
struct RowError {
    qint64 line = 0;
    long number = 0;
    QString description;
    // A value left out of its row, which was stored without it; otherwise
    // the row itself was refused.
    bool valueLeftOut = false;
};

// A block of rows ready to write, with the errors met while making it.
struct RowBlock {
    explicit RowBlock(int columns = 0, BlockLimits limits = blockLimits()) : rows(columns), limits(limits) {}
    ado::RowBatch rows;
    BlockLimits limits;
    QVector<qint64> lines;
    QVector<RowError> errors;
    // For each row, the columns it has no value for (set bits); empty for
    // a row that has them all.
    QVector<QBitArray> absent;
    bool anyAbsent = false;
    // Adds a row; absent: the columns to leave out of it, if any. A row too
    // large to send is not added: it is refused as an error of its line.
    void add(const QVector<QVariant> &values, qint64 line, const QBitArray &leftOut = {});
    // Keeps a row written cell by cell straight into rows, which held
    // before bytes of cells when it began; as add otherwise.
    void keepRow(qsizetype before, qint64 line, const QBitArray &leftOut = {});
    // Whether the block holds as many rows or bytes as it may; the row that
    // crossed the byte bound is the block's last.
    bool full() const { return rows.rowCount() >= limits.rows || rows.dataSize() >= limits.bytes; }
    // The rows and errors it holds.
    qsizetype entries() const { return lines.size() + errors.size(); }
};

class RowWriter {
public:
    // columns: the destination's columns that receive values, in the order
    // of a row's values.
    RowWriter(ado::Connection &connection, const QString &quotedTable, const QVector<ado::ColumnInfo> &columns);

    const QString &statement() const { return m_sql; }
    int columnCount() const { return int(m_names.size()); }

    // Whether the rows go inside a transaction (the default).
    void setInTransaction(bool inTransaction) { m_inTransaction = inTransaction; }

    // Writes a block; returns the rows it rejected. A session failure (the
    // connection lost) is thrown.
    QVector<RowError> write(const RowBlock &block);
    // The rows the database reports it stored.
    qint64 written() const { return m_written; }

private:
    // The INSERT for rows that leave out the columns set in absent.
    QString statementFor(const QBitArray &absent) const;
    // Writes rows first to end - 1 of block, leaving out absent's columns.
    void writeRun(const RowBlock &block, int first, int end, const QBitArray &absent, QVector<RowError> &rejected);
    // Writes rows that leave out every column.
    void writeDefaults(const QString &sql, const RowBlock &block, int first, int end, QVector<RowError> &rejected);
    // columns: the quoted names of the columns rows hold, in order.
    void send(const QString &sql, const ado::RowBatch &rows, const RowBlock &block, int first,
              const QStringList &columns, QVector<RowError> &rejected);

    ado::Connection &m_connection;
    QString m_table;
    QStringList m_names;
    QString m_sql;
    qint64 m_written = 0;
    bool m_inTransaction = true;
};

// Errors of a block in line order: those met while making it and those the
// database gave.
QVector<RowError> inLineOrder(QVector<RowError> made, const QVector<RowError> &rejected);

} // namespace transfer
