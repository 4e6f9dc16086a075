#include "transfer/RowWriter.h"

#include "platform/ado/Connection.h"
#include "transfer/SqlNames.h"

#include <QStringList>
#include <algorithm>

namespace transfer {

RowWriter::RowWriter(ado::Connection &connection, const QString &quotedTable, const QVector<ado::ColumnInfo> &columns)
    : m_connection(connection), m_columns(int(columns.size()))
{
    QStringList names;
    QStringList markers;
    for (const ado::ColumnInfo &column : columns) {
        names << QuoteTable(column.name, connection);
        markers << QStringLiteral("?");
    }
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quotedTable, names.join(QStringLiteral(", ")),
                                                                   markers.join(QStringLiteral(", ")));
}

QVector<RowError> RowWriter::write(const RowBlock &block)
{
    QVector<RowError> rejected;
    if (block.rows.isEmpty())
        return rejected;
    const ado::RowWriteResult result = m_connection.session().writeRows(m_sql, block.rows);
    m_written += result.written;
    for (const ado::RowWriteResult::Rejected &r : result.rejected) {
        const qint64 line = r.row >= 0 && r.row < block.lines.size() ? block.lines[r.row] : 0;
        rejected.append({line, r.number, r.description});
    }
    return rejected;
}

QVector<RowError> inLineOrder(QVector<RowError> made, const QVector<RowError> &rejected)
{
    made += rejected;
    std::stable_sort(made.begin(), made.end(), [](const RowError &a, const RowError &b) { return a.line < b.line; });
    return made;
}

} // namespace transfer
