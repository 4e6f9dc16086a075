#include "transfer/RowWriter.h"

#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "transfer/SqlNames.h"

#include <QStringList>
#include <algorithm>

namespace transfer {

BlockLimits &blockLimits()
{
    static BlockLimits limits;
    return limits;
}

void RowBlock::add(const QVector<QVariant> &values, qint64 line, const QBitArray &leftOut)
{
    const qsizetype before = rows.dataSize();
    rows.appendRow(values);
    keepRow(before, line, leftOut);
}

void RowBlock::keepRow(qsizetype before, qint64 line, const QBitArray &leftOut)
{
    const qsizetype bytes = rows.dataSize() - before;
    if (bytes > limits.rowBytes) {
        rows.removeLastRow();
        errors.append({line, 1,
                       QStringLiteral("The row is %1 bytes, more than the %2 bytes the program can send to the "
                                      "database in one piece, and was not stored.")
                           .arg(bytes)
                           .arg(limits.rowBytes)});
        return;
    }
    lines.append(line);
    const bool some = leftOut.count(true) > 0;
    absent.append(some ? leftOut : QBitArray());
    anyAbsent = anyAbsent || some;
}

RowWriter::RowWriter(ado::Connection &connection, const QString &quotedTable, const QVector<ado::ColumnInfo> &columns)
    : m_connection(connection), m_table(quotedTable)
{
    for (const ado::ColumnInfo &column : columns)
        m_names << QuoteTable(column.name, connection);
    m_sql = statementFor(QBitArray());
}

QString RowWriter::statementFor(const QBitArray &absent) const
{
    QStringList names;
    QStringList markers;
    for (int c = 0; c < m_names.size(); ++c) {
        if (c < absent.size() && absent.testBit(c))
            continue;
        names << m_names[c];
        markers << QStringLiteral("?");
    }
    if (names.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(m_table, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
}

void RowWriter::send(const QString &sql, const ado::RowBatch &rows, const RowBlock &block, int first,
                     const QStringList &columns, QVector<RowError> &rejected)
{
    const ado::RowWriteResult result = m_connection.session().writeRows(sql, rows, {m_table, columns});
    m_written += result.written;
    for (const ado::RowWriteResult::Rejected &r : result.rejected) {
        const qsizetype row = first + r.row;
        const qint64 line = r.row >= 0 && row < block.lines.size() ? block.lines[row] : 0;
        rejected.append({line, r.number, r.description, r.valueLeftOut});
    }
}

void RowWriter::writeRun(const RowBlock &block, int first, int end, const QBitArray &absent,
                         QVector<RowError> &rejected)
{
    QVector<int> kept;
    QStringList names;
    for (int c = 0; c < block.rows.columnCount(); ++c) {
        if (c >= absent.size() || !absent.testBit(c)) {
            kept << c;
            names << m_names.value(c);
        }
    }
    const QString sql = statementFor(absent);
    if (kept.isEmpty()) {
        writeDefaults(sql, block, first, end, rejected);
        return;
    }
    ado::RowBatch rows(int(kept.size()));
    for (int r = first; r < end; ++r) {
        rows.beginRow();
        for (const int c : kept)
            rows.addVariant(block.rows.value(r, c));
        rows.endRow();
    }
    send(sql, rows, block, first, names, rejected);
}

void RowWriter::writeDefaults(const QString &sql, const RowBlock &block, int first, int end,
                              QVector<RowError> &rejected)
{
    // A statement without markers takes no rows of values: each row is run
    // by itself, under a savepoint inside a transaction so that a refused
    // row leaves the transaction usable.
    ado::Session &session = m_connection.session();
    const auto run = [&](const QString &statement) { return session.execute(statement, {}, nullptr); };
    for (int r = first; r < end; ++r) {
        if (m_inTransaction)
            run(QStringLiteral("SAVEPOINT qw_defaults"));
        try {
            const qint64 stored = run(sql).recordsAffected;
            m_written += stored >= 0 ? stored : 1;
        } catch (const rt::Error &error) {
            if (!session.isOpen())
                throw;
            if (m_inTransaction)
                run(QStringLiteral("ROLLBACK TO SAVEPOINT qw_defaults"));
            rejected.append({block.lines.value(r), error.Number(), error.Description()});
        }
        if (m_inTransaction)
            run(QStringLiteral("RELEASE SAVEPOINT qw_defaults"));
    }
}

QVector<RowError> RowWriter::write(const RowBlock &block)
{
    QVector<RowError> rejected;
    if (block.rows.isEmpty())
        return rejected;
    if (!block.anyAbsent) {
        send(m_sql, block.rows, block, 0, m_names, rejected);
        return rejected;
    }
    // Runs of rows that leave out the same columns share one statement, in
    // the order of the block.
    for (int first = 0; first < block.rows.rowCount();) {
        const QBitArray absent = block.absent.value(first);
        int end = first + 1;
        while (end < block.rows.rowCount() && block.absent.value(end) == absent)
            ++end;
        writeRun(block, first, end, absent, rejected);
        first = end;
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
