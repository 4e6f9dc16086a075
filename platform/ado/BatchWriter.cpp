#include "platform/ado/BatchWriter.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/TableSink.h"

namespace ado {

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

const QString kRowNotFound = QStringLiteral(
    "Row cannot be located for updating. Some values may have been changed since it was last read.");

rt::Error rowNotFound()
{
    return providerError(ErrorNumber::RowNotFound, kRowNotFound);
}

rt::Error reachedRows(qint64 rows)
{
    return providerError(ErrorNumber::RowNotFound,
                         QStringLiteral("The change of one row reached %1 rows of the table.").arg(rows));
}

// Changed rows one block statement carries: few round trips, and on
// SQLite within its limit of 32,766 markers (a row's place is one more).
constexpr int kBlockRows = 5000;
constexpr int kSqliteMarkers = 32766;

// Columns whose stored value cannot be compared reliably with what the
// database holds: floating values and times lose digits on the way, long
// and binary values cannot be compared with = everywhere. A change to one of
// them is still written; only its old value is not checked.
bool comparable(int type)
{
    switch (type) {
    case adSingle:
    case adDouble:
    case adDate:
    case adDBTime:
    case adDBTimeStamp:
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
    case adLongVarChar:
    case adLongVarWChar:
        return false;
    default:
        return true;
    }
}

} // namespace

BatchWriter::BatchWriter(Recordset &rs) : m_rs(rs)
{
    const QString quote = rs.m_session->property(QStringLiteral("Identifier Quote Char")).toString().trimmed();
    m_quote = quote.isEmpty() ? QStringLiteral("\"") : quote;
    m_table = quoted(rs.m_target.table);
    if (!rs.m_target.schema.isEmpty())
        m_table = quoted(rs.m_target.schema) + QLatin1Char('.') + m_table;
    m_dbms = rs.m_session->property(QStringLiteral("DBMS Name")).toString();
    if (m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        m_blocks = Blocks::PostgreSQL;
    else if (m_dbms.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        m_blocks = Blocks::SQLite;
}

void BatchWriter::write(qint64 id, PendingChange change)
{
    RecordStore &store = *m_rs.m_store;
    const QVector<ColumnInfo> &infos = m_rs.columnInfos();
    QVector<QVariant> parameters;
    QString sql;
    if (change == PendingChange::New) {
        QStringList names;
        QStringList marks;
        for (int c = 0; c < infos.size(); ++c) {
            // A column never given a value is left to its default; one
            // set to Null is stored as Null.
            const QVariant v = store.value(id, c);
            if (v.isNull() && !store.wasAssigned(id, c))
                continue;
            names << quoted(baseName(infos[c]));
            marks << QStringLiteral("?");
            parameters << v;
        }
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (keyLeftToTheDatabase(id)) {
            insertAndReadKey(id, sql, parameters);
            return;
        }
    } else if (change == PendingChange::Modified) {
        QStringList sets;
        for (int c = 0; c < infos.size(); ++c) {
            const QVariant v = store.value(id, c);
            if (sameValue(v, store.original(id, c)))
                continue;
            sets << quoted(baseName(infos[c])) + QStringLiteral(" = ?");
            parameters << v;
        }
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE %1 SET %2").arg(m_table, sets.join(QStringLiteral(", ")));
        sql += whereKey(id, parameters);
        // The row must still hold what was read for the columns this
        // change writes: a change someone else made meanwhile is not
        // overwritten unseen.
        for (int c = 0; c < infos.size(); ++c) {
            const QVariant original = store.original(id, c);
            if (sameValue(store.value(id, c), original) || !comparable(infos[c].type)
                || m_rs.m_target.keyColumns.contains(c))
                continue;
            if (original.isNull()) {
                sql += QStringLiteral(" AND ") + quoted(baseName(infos[c])) + QStringLiteral(" IS NULL");
            } else {
                sql += QStringLiteral(" AND ") + quoted(baseName(infos[c])) + QStringLiteral(" = ?");
                parameters << original;
            }
        }
    } else {
        sql = QStringLiteral("DELETE FROM %1").arg(m_table) + whereKey(id, parameters);
    }
    const ExecuteResult result = m_rs.m_session->execute(sql, parameters, nullptr, EscapeScan::Off);
    if (change != PendingChange::New && result.recordsAffected == 0)
        throw rowNotFound();
    if (change != PendingChange::New && result.recordsAffected > 1)
        throw reachedRows(result.recordsAffected);
}

QBitArray BatchWriter::changedColumns(qint64 id) const
{
    const RecordStore &store = *m_rs.m_store;
    QBitArray sets(int(m_rs.columnInfos().size()));
    for (int c = 0; c < sets.size(); ++c) {
        if (!sameValue(store.value(id, c), store.original(id, c)))
            sets.setBit(c);
    }
    return sets;
}

QVector<std::optional<rt::Error>> BatchWriter::writeChanged(const QVector<qint64> &ids)
{
    QVector<std::optional<rt::Error>> errors(ids.size());
    const auto oneByOne = [&](qsizetype first, qsizetype end) {
        for (qsizetype i = first; i < end; ++i) {
            try {
                write(ids[i], PendingChange::Modified);
            } catch (const rt::Error &e) {
                errors[i] = e;
            }
        }
    };
    const QBitArray changed = ids.isEmpty() ? QBitArray() : changedColumns(ids.first());
    if (m_blocks == Blocks::None || ids.size() < 2 || changed.count(true) == 0) {
        oneByOne(0, ids.size());
        return errors;
    }
    // The row must still hold what was read for the columns this change
    // writes, as write checks it.
    const QVector<ColumnInfo> &infos = m_rs.columnInfos();
    QVector<int> sets;
    QVector<int> checks;
    for (int c = 0; c < changed.size(); ++c) {
        if (!changed.testBit(c))
            continue;
        sets << c;
        if (comparable(infos[c].type) && !m_rs.m_target.keyColumns.contains(c))
            checks << c;
    }
    const int markers = int(1 + sets.size() + m_rs.m_target.keyColumns.size() + checks.size());
    const int perBlock = m_blocks == Blocks::SQLite ? qMax(1, qMin(kBlockRows, kSqliteMarkers / markers)) : kBlockRows;
    for (qsizetype first = 0; first < ids.size(); first += perBlock) {
        const qsizetype end = qMin(ids.size(), first + perBlock);
        // A row whose key is Null names no row; the others go together.
        QVector<qint64> block;
        QVector<qsizetype> places;
        for (qsizetype i = first; i < end; ++i) {
            QVector<QVariant> unused;
            try {
                whereKey(ids[i], unused);
            } catch (const rt::Error &e) {
                errors[i] = e;
                continue;
            }
            block << ids[i];
            places << i;
        }
        if (block.isEmpty())
            continue;
        std::optional<QVector<int>> reached;
        try {
            reached = updateBlock(block, sets, checks);
        } catch (const rt::Error &e) {
            // The session failed: this block and the rest are not written.
            for (qsizetype i = first; i < ids.size(); ++i) {
                if (!errors[i])
                    errors[i] = e;
            }
            return errors;
        }
        if (!reached) {
            for (const qsizetype i : places)
                oneByOne(i, i + 1);
            continue;
        }
        for (qsizetype b = 0; b < places.size(); ++b) {
            if ((*reached)[b] == 0)
                errors[places[b]] = rowNotFound();
            else if ((*reached)[b] > 1)
                errors[places[b]] = reachedRows((*reached)[b]);
        }
    }
    return errors;
}

QVector<QVariant> BatchWriter::blockValues(qint64 id, const QVector<int> &sets, const QVector<int> &checks) const
{
    const RecordStore &store = *m_rs.m_store;
    QVector<QVariant> values;
    for (const int c : sets)
        values << store.value(id, c);
    for (const int c : m_rs.m_target.keyColumns)
        values << store.original(id, c);
    for (const int c : checks)
        values << store.original(id, c);
    return values;
}

std::optional<QVector<int>> BatchWriter::updateBlock(const QVector<qint64> &ids, const QVector<int> &sets,
                                                     const QVector<int> &checks)
{
    try {
        return m_blocks == Blocks::PostgreSQL ? updatePgBlock(ids, sets, checks) : updateSqliteBlock(ids, sets, checks);
    } catch (const rt::Error &) {
        // A row of the block refused: the rows go one by one, each with
        // its own error. The database undid the failed statement alone.
        if (!m_rs.m_session->isOpen())
            throw;
        return std::nullopt;
    }
}

std::optional<QVector<int>> BatchWriter::updatePgBlock(const QVector<qint64> &ids, const QVector<int> &sets,
                                                       const QVector<int> &checks)
{
    const QVector<ColumnInfo> &infos = m_rs.columnInfos();
    RowTarget target{m_table, {}};
    for (const int c : sets)
        target.columns << quoted(baseName(infos[c]));
    for (const int c : m_rs.m_target.keyColumns)
        target.columns << quoted(baseName(infos[c]));
    for (const int c : checks)
        target.columns << quoted(baseName(infos[c]));
    if (!m_pgTypes || m_pgLayout != target.columns) {
        TableSink sink;
        m_rs.m_session->execute(pgColumnTypesQuery(), pgColumnTypesParameters(target), &sink, EscapeScan::Off);
        m_pgTypes = readPgColumnTypes(sink.table, target.columns.size());
        m_pgLayout = target.columns;
    }
    if (!m_pgTypes)
        return std::nullopt;
    RowBatch rows(int(target.columns.size()));
    QVector<int> places;
    for (const qint64 id : ids) {
        places << int(places.size());
        rows.appendRow(blockValues(id, sets, checks));
    }
    QVector<QByteArray> bytes;
    QVector<QString> texts;
    if (!pgBlockTexts(rows, places.constData(), int(places.size()), bytes, &texts))
        return std::nullopt;
    QVector<QVariant> parameters;
    for (const QString &text : texts)
        parameters << text;
    TableSink updated;
    m_rs.m_session->execute(pgBlockUpdate(target, *m_pgTypes, int(sets.size()), int(m_rs.m_target.keyColumns.size()),
                                          int(checks.size())),
                            parameters, &updated, EscapeScan::Off);
    QVector<int> reached(ids.size(), 0);
    for (const QVector<QVariant> &row : updated.table) {
        const qint64 place = row.value(0).toLongLong() - 1;
        if (place >= 0 && place < reached.size())
            ++reached[place];
    }
    return reached;
}

std::optional<QVector<int>> BatchWriter::updateSqliteBlock(const QVector<qint64> &ids, const QVector<int> &sets,
                                                           const QVector<int> &checks)
{
    // The driver hands back no rows of an UPDATE's RETURNING, but says how
    // many it updated: the key is unique, so as many as the block holds
    // means each row was found once. Otherwise the update is undone to its
    // savepoint, the rows it reaches are read by the UPDATE's own
    // conditions, and it runs again, the savepoint keeping other writers
    // out in between (one that wrote meanwhile makes the UPDATE fail, and
    // the rows go one by one). Each row of the block carries its place
    // first.
    const QVector<ColumnInfo> &infos = m_rs.columnInfos();
    QStringList assignments;
    QStringList conditions;
    int place = 2;
    for (const int c : sets)
        assignments << quoted(baseName(infos[c])) + QStringLiteral(" = v.column%1").arg(place++);
    for (const int c : m_rs.m_target.keyColumns)
        conditions << m_table + QLatin1Char('.') + quoted(baseName(infos[c]))
                          + QStringLiteral(" = v.column%1").arg(place++);
    for (const int c : checks)
        conditions << m_table + QLatin1Char('.') + quoted(baseName(infos[c]))
                          + QStringLiteral(" IS v.column%1").arg(place++);
    const QString row = QLatin1Char('(') + QStringList(place - 1, QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    const QString block = QStringLiteral("(VALUES %1) AS v").arg(QStringList(ids.size(), row).join(QLatin1Char(',')));
    const QString where = conditions.join(QStringLiteral(" AND "));
    QVector<QVariant> parameters;
    for (qsizetype i = 0; i < ids.size(); ++i)
        parameters << QVariant(qint64(i)) << blockValues(ids[i], sets, checks);

    Session &session = *m_rs.m_session;
    const auto run = [&](const QString &sql) { session.execute(sql, {}, nullptr, EscapeScan::Off); };
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %4").arg(m_table, assignments.join(QStringLiteral(", ")), block, where);
    run(QStringLiteral("SAVEPOINT qw_save"));
    try {
        if (session.execute(update, parameters, nullptr, EscapeScan::Off).recordsAffected == ids.size()) {
            run(QStringLiteral("RELEASE SAVEPOINT qw_save"));
            return QVector<int>(ids.size(), 1);
        }
        run(QStringLiteral("ROLLBACK TO SAVEPOINT qw_save"));
        TableSink found;
        session.execute(QStringLiteral("SELECT v.column1 FROM %1 JOIN %2 ON %3").arg(block, m_table, where), parameters,
                        &found, EscapeScan::Off);
        QVector<int> reached(ids.size(), 0);
        for (const QVector<QVariant> &hit : found.table) {
            const qint64 at = hit.value(0).toLongLong();
            if (at >= 0 && at < reached.size())
                ++reached[at];
        }
        if (session.execute(update, parameters, nullptr, EscapeScan::Off).recordsAffected != found.table.size()) {
            // Rows the reading and the UPDATE count otherwise are told one
            // by one.
            run(QStringLiteral("ROLLBACK TO SAVEPOINT qw_save"));
            run(QStringLiteral("RELEASE SAVEPOINT qw_save"));
            return std::nullopt;
        }
        run(QStringLiteral("RELEASE SAVEPOINT qw_save"));
        return reached;
    } catch (const rt::Error &) {
        if (session.isOpen()) {
            run(QStringLiteral("ROLLBACK TO SAVEPOINT qw_save"));
            run(QStringLiteral("RELEASE SAVEPOINT qw_save"));
        }
        throw;
    }
}

bool BatchWriter::keyLeftToTheDatabase(qint64 id) const
{
    for (int c : m_rs.m_target.keyColumns) {
        if (m_rs.m_store->value(id, c).isNull())
            return true;
    }
    return false;
}

// Inserts a row whose key the database makes (a serial or rowid column)
// and keeps the key it made, so that the row can be found again.
void BatchWriter::insertAndReadKey(qint64 id, QString sql, const QVector<QVariant> &parameters)
{
    RecordStore &store = *m_rs.m_store;
    const QVector<ColumnInfo> &infos = m_rs.columnInfos();
    QVector<QVariant> made;
    QStringList keys;
    for (int c : m_rs.m_target.keyColumns)
        keys << quoted(baseName(infos[c]));
    if (m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        sql += QStringLiteral(" RETURNING ") + keys.join(QStringLiteral(", "));
        TableSink returned;
        m_rs.m_session->execute(sql, parameters, &returned, EscapeScan::Off);
        if (returned.table.size() == 1)
            made = returned.table.first();
    } else {
        m_rs.m_session->execute(sql, parameters, nullptr, EscapeScan::Off);
        if (m_dbms.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
            // The key columns of the row just inserted, whatever their type:
            // only an INTEGER primary key is the row id itself.
            TableSink inserted;
            m_rs.m_session->execute(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = last_insert_rowid()")
                                        .arg(keys.join(QStringLiteral(", ")), m_table),
                                    {}, &inserted, EscapeScan::Off);
            if (inserted.table.size() == 1)
                made = inserted.table.first();
        }
    }
    if (made.size() != m_rs.m_target.keyColumns.size())
        return;
    QVector<QVariant> values = store.rowValues(id);
    for (int k = 0; k < made.size(); ++k) {
        const int c = m_rs.m_target.keyColumns[k];
        if (values[c].isNull())
            values[c] = made[k];
    }
    store.setRow(id, values);
}

QString BatchWriter::quoted(const QString &name) const
{
    QString inner = name;
    inner.replace(m_quote, m_quote + m_quote);
    return m_quote + inner + m_quote;
}

QString BatchWriter::baseName(const ColumnInfo &info)
{
    return info.baseColumn.isEmpty() ? info.name : info.baseColumn;
}

QString BatchWriter::whereKey(qint64 id, QVector<QVariant> &parameters) const
{
    const QVector<ColumnInfo> &infos = m_rs.columnInfos();
    QStringList terms;
    for (int c : m_rs.m_target.keyColumns) {
        const QVariant key = m_rs.m_store->original(id, c);
        // A Null key names no row: rows whose key is Null may be many.
        if (key.isNull())
            throw providerError(ErrorNumber::RowNotFound,
                                QStringLiteral("Row cannot be located for updating: its key column %1 holds Null.")
                                    .arg(baseName(infos[c])));
        terms << quoted(baseName(infos[c])) + QStringLiteral(" = ?");
        parameters << key;
    }
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

} // namespace ado
