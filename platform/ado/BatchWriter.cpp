#include "platform/ado/BatchWriter.h"

#include "platform/ado/AdoErrors.h"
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
        throw providerError(ErrorNumber::RowNotFound, kRowNotFound);
    if (change != PendingChange::New && result.recordsAffected > 1)
        throw providerError(ErrorNumber::RowNotFound,
                            QStringLiteral("The change of one row reached %1 rows of the table.")
                                .arg(result.recordsAffected));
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
