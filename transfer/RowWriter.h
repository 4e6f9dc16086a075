#pragma once

// The one way both transfer dialogs store rows: one INSERT naming every
// mapped column (a row without a value for one sends NULL), the rows sent
// to the session in blocks, each written as parameter arrays inside the
// caller's transaction and every rejected row reported with its own line.

#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"

#include <QString>
#include <QVector>

namespace ado { class Connection; }

namespace transfer {

// Rows handed to the session at once: enough to keep round trips rare,
// few enough that memory stays small whatever the file's size.
constexpr int kRowsPerBlock = 2000;

// A row that could not be stored whole, by the line or row number the user
// knows it by.
struct RowError {
    qint64 line = 0;
    long number = 0;
    QString description;
};

// A block of rows ready to write, with the errors met while making it.
struct RowBlock {
    explicit RowBlock(int columns = 0) : rows(columns) {}
    ado::RowBatch rows;
    QVector<qint64> lines;
    QVector<RowError> errors;
    void add(const QVector<QVariant> &values, qint64 line)
    {
        rows.appendRow(values);
        lines.append(line);
    }
};

class RowWriter {
public:
    // columns: the destination's columns that receive values, in the order
    // of a row's values.
    RowWriter(ado::Connection &connection, const QString &quotedTable, const QVector<ado::ColumnInfo> &columns);

    const QString &statement() const { return m_sql; }
    int columnCount() const { return m_columns; }

    // Writes a block; returns the rows it rejected. A session failure (the
    // connection lost) is thrown.
    QVector<RowError> write(const RowBlock &block);
    qint64 written() const { return m_written; }

private:
    ado::Connection &m_connection;
    QString m_sql;
    int m_columns = 0;
    qint64 m_written = 0;
};

// Errors of a block in line order: those met while making it and those the
// database gave.
QVector<RowError> inLineOrder(QVector<RowError> made, const QVector<RowError> &rejected);

} // namespace transfer
