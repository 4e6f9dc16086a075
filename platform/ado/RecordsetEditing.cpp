// Editing a recordset: the edit buffer of the current record, pending
// changes of batch-optimistic sets, and writing them to the base table.

#include "platform/ado/AdoErrors.h"
#include "platform/ado/FieldValue.h"
#include "platform/ado/RecordStore.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/TableSink.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace ado {

namespace {

rt::Error readOnlyError()
{
    return providerError(ErrorNumber::NotSupported,
                         QStringLiteral("Current Recordset does not support updating. This may be a limitation of "
                                        "the provider, or of the selected locktype."));
}

// The single table a statement reads from, when it reads from one only.
QString tableOfStatement(const QString &source)
{
    static const QRegularExpression single(
        QStringLiteral(R"(^\s*select\s.+?\sfrom\s+((?:\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#]+)(?:\.(?:\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#]+))?)\s*(?:(?:where|order\s+by)\s.*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = single.match(source);
    if (m.hasMatch()) {
        const QString rest = source.mid(m.capturedEnd(1));
        if (!rest.contains(QLatin1String(" join "), Qt::CaseInsensitive))
            return m.captured(1);
    }
    static const QRegularExpression bare(QStringLiteral(R"(^\s*((?:\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#]+)(?:\.(?:\[[^\]]+\]|"[^"]+"|`[^`]+`|[\w$#]+))?)\s*$)"));
    const QRegularExpressionMatch b = bare.match(source);
    return b.hasMatch() ? b.captured(1) : QString();
}

QString unquote(QString name)
{
    if (name.size() >= 2
        && ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            || (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            || (name.startsWith(QLatin1Char('`')) && name.endsWith(QLatin1Char('`')))))
        return name.mid(1, name.size() - 2);
    return name;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

} // namespace

// ---- values of the current record ---------------------------------------

QVariant Recordset::fieldValue(int column) const
{
    const qint64 id = currentId();
    if (m_editMode != adEditNone && id == m_editId)
        return m_editValues.value(column);
    return m_store->value(id, column);
}

QVariant Recordset::fieldOriginal(int column) const
{
    return m_store->original(currentId(), column);
}

void Recordset::setFieldValue(int column, const QVariant &value)
{
    requireOpen();
    if (m_lockType == adLockReadOnly && !m_fabricated)
        throw readOnlyError();
    const QVariant coerced = coerceValue(value, columnInfos().at(column));
    if (m_editMode == adEditNone) {
        const qint64 id = currentId();
        m_editId = id;
        m_editValues = m_store->rowValues(id);
        m_editMode = adEditInProgress;
    }
    m_editValues[column] = coerced;
}

void Recordset::appendField(const ColumnInfo &info)
{
    if (m_open)
        throw providerError(ErrorNumber::OperationNotAllowed,
                            QStringLiteral("Operation is not allowed when the object is open."));
    m_pendingColumns.append(info);
    m_fields.reset(int(m_pendingColumns.size()));
}

// ---- single-record editing ----------------------------------------------------

void Recordset::AddNew()
{
    requireOpen();
    if (m_lockType == adLockReadOnly && !m_fabricated)
        throw readOnlyError();
    finishEditBeforeMove();
    m_editValues = QVector<QVariant>(columnInfos().size());
    m_editId = m_store->endId(); // the id the row gets when it is added
    m_editMode = adEditAdd;
    m_onDeletedRow = false;
}

void Recordset::Update()
{
    requireOpen();
    if (m_editMode == adEditNone)
        return;
    const EditModeEnum mode = m_editMode;
    const QVector<QVariant> values = m_editValues;
    m_editMode = adEditNone;
    qint64 id = m_editId;
    if (mode == adEditAdd) {
        id = m_store->addRow(values);
        if (!m_fabricated)
            m_store->setPending(id, PendingChange::New);
    } else {
        m_store->setRow(id, values);
        const auto it = m_store->pending().find(id);
        if (!m_fabricated && it == m_store->pending().end())
            m_store->setPending(id, PendingChange::Modified);
    }
    // Sets that are not batch-optimistic write each record as it is updated.
    if (!m_fabricated && m_lockType != adLockBatchOptimistic) {
        try {
            UpdateBatch(adAffectCurrent);
        } catch (...) {
            if (mode == adEditAdd)
                m_store->discardPending(id);
            throw;
        }
    }
    // The updated record stays the current one.
    const qint64 count = viewCount();
    for (qint64 p = count - 1; p >= 0; --p) {
        if (viewId(p) == id) {
            m_position = p;
            break;
        }
    }
}

void Recordset::CancelUpdate()
{
    requireOpen();
    m_editMode = adEditNone;
    m_editValues.clear();
}

void Recordset::Delete(AffectEnum)
{
    requireOpen();
    if (m_lockType == adLockReadOnly && !m_fabricated)
        throw readOnlyError();
    if (m_editMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    const qint64 id = currentId();
    m_editMode = adEditNone;
    const auto it = m_store->pending().find(id);
    const bool isNew = it != m_store->pending().end() && it->second == PendingChange::New;
    if (m_fabricated || isNew) {
        m_store->removeRow(id);
    } else {
        m_store->setPending(id, PendingChange::Deleted);
        if (m_lockType != adLockBatchOptimistic) {
            try {
                UpdateBatch(adAffectCurrent);
            } catch (...) {
                m_store->discardPending(id);
                throw;
            }
        }
    }
    m_onDeletedRow = true;
}

void Recordset::CancelBatch(AffectEnum)
{
    requireOpen();
    CancelUpdate();
    std::vector<qint64> ids;
    for (const auto &entry : m_store->pending())
        ids.push_back(entry.first);
    for (qint64 id : ids)
        m_store->discardPending(id);
    m_onDeletedRow = false;
    if (m_position >= viewCount())
        m_position = viewCount() > 0 ? viewCount() - 1 : -1;
}

// ---- where changes are written -------------------------------------------------

void Recordset::findKeyColumns()
{
    m_keyColumns.clear();
    m_keyProblem.clear();
    const QVector<ColumnInfo> &infos = columnInfos();
    QString table;
    QString schema;
    QString catalog;
    for (const ColumnInfo &info : infos) {
        if (info.baseTable.isEmpty())
            continue;
        if (table.isEmpty()) {
            table = info.baseTable;
            schema = info.baseSchema;
            catalog = info.baseCatalog;
        } else if (info.baseTable != table || info.baseSchema != schema) {
            m_keyProblem = QStringLiteral("the rows come from more than one table");
            return;
        }
    }
    if (table.isEmpty()) {
        const QString named = tableOfStatement(m_source);
        const int dot = named.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            schema = unquote(named.left(dot));
            table = unquote(named.mid(dot + 1));
        } else {
            table = unquote(named);
        }
    }
    if (table.isEmpty()) {
        m_keyProblem = QStringLiteral("the source names no single base table");
        return;
    }
    m_baseCatalog = catalog;
    m_baseSchema = schema;
    m_baseTable = table;

    const auto columnOf = [&](const QString &name) {
        for (int i = 0; i < infos.size(); ++i) {
            const QString base = infos[i].baseColumn.isEmpty() ? infos[i].name : infos[i].baseColumn;
            if (base.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };

    TableSink keys;
    m_session->openSchema(SchemaKind::PrimaryKeys, {QVariant(), schema.isEmpty() ? QVariant() : schema, table}, &keys);
    const int keyColumn = keys.column(QStringLiteral("COLUMN_NAME"));
    QVector<int> found;
    bool complete = !keys.table.isEmpty();
    for (const auto &row : keys.table) {
        const int c = columnOf(row.value(keyColumn).toString());
        if (c < 0)
            complete = false;
        found.append(c);
    }
    if (complete) {
        m_keyColumns = found;
        return;
    }
    // No usable primary key: a unique index whose columns the result holds.
    TableSink indexes;
    m_session->openSchema(SchemaKind::Indexes,
                          {QVariant(), schema.isEmpty() ? QVariant() : schema, QVariant(), QVariant(), table}, &indexes);
    const int nameColumn = indexes.column(QStringLiteral("INDEX_NAME"));
    const int uniqueColumn = indexes.column(QStringLiteral("UNIQUE"));
    const int indexColumn = indexes.column(QStringLiteral("COLUMN_NAME"));
    QMap<QString, QVector<int>> unique;
    QSet<QString> unusable;
    for (const auto &row : indexes.table) {
        if (!row.value(uniqueColumn).toBool())
            continue;
        const QString name = row.value(nameColumn).toString();
        const int c = columnOf(row.value(indexColumn).toString());
        if (c < 0)
            unusable.insert(name);
        unique[name].append(c);
    }
    for (auto it = unique.cbegin(); it != unique.cend(); ++it) {
        if (!unusable.contains(it.key())) {
            m_keyColumns = it.value();
            return;
        }
    }
    m_keyProblem = QStringLiteral("the table %1 has no primary key or unique index whose columns the recordset holds")
                       .arg(table);
}

class BatchWriter {
public:
    explicit BatchWriter(Recordset &rs) : m_rs(rs)
    {
        const QString quote = rs.m_session->property(QStringLiteral("Identifier Quote Char")).toString().trimmed();
        m_quote = quote.isEmpty() ? QStringLiteral("\"") : quote;
        m_table = quoted(rs.m_baseTable);
        if (!rs.m_baseSchema.isEmpty())
            m_table = quoted(rs.m_baseSchema) + QLatin1Char('.') + m_table;
        m_dbms = rs.m_session->property(QStringLiteral("DBMS Name")).toString();
    }

    // Writes one pending row; throws on failure, including a row that the
    // statement did not find.
    void write(qint64 id, PendingChange change)
    {
        RecordStore &store = *m_rs.m_store;
        const QVector<ColumnInfo> &infos = m_rs.columnInfos();
        QVector<QVariant> parameters;
        QString sql;
        if (change == PendingChange::New) {
            QStringList names;
            QStringList marks;
            for (int c = 0; c < infos.size(); ++c) {
                const QVariant v = store.value(id, c);
                if (v.isNull())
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
        } else {
            sql = QStringLiteral("DELETE FROM %1").arg(m_table) + whereKey(id, parameters);
        }
        const ExecuteResult result = m_rs.m_session->execute(sql, parameters, nullptr);
        if (change != PendingChange::New && result.recordsAffected == 0)
            throw providerError(ErrorNumber::RowNotFound,
                                QStringLiteral("Row cannot be located for updating. Some values may have been "
                                               "changed since it was last read."));
    }

private:
    bool keyLeftToTheDatabase(qint64 id) const
    {
        for (int c : m_rs.m_keyColumns) {
            if (m_rs.m_store->value(id, c).isNull())
                return true;
        }
        return false;
    }

    // Inserts a row whose key the database makes (a serial or rowid column)
    // and keeps the key it made, so that the row can be found again.
    void insertAndReadKey(qint64 id, QString sql, const QVector<QVariant> &parameters)
    {
        RecordStore &store = *m_rs.m_store;
        const QVector<ColumnInfo> &infos = m_rs.columnInfos();
        QVector<QVariant> made;
        if (m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
            QStringList keys;
            for (int c : m_rs.m_keyColumns)
                keys << quoted(baseName(infos[c]));
            sql += QStringLiteral(" RETURNING ") + keys.join(QStringLiteral(", "));
            TableSink returned;
            m_rs.m_session->execute(sql, parameters, &returned);
            if (returned.table.size() == 1)
                made = returned.table.first();
        } else {
            m_rs.m_session->execute(sql, parameters, nullptr);
            if (m_dbms.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0 && m_rs.m_keyColumns.size() == 1) {
                TableSink rowid;
                m_rs.m_session->execute(QStringLiteral("SELECT last_insert_rowid()"), {}, &rowid);
                if (rowid.table.size() == 1)
                    made = rowid.table.first();
            }
        }
        if (made.size() != m_rs.m_keyColumns.size())
            return;
        QVector<QVariant> values = store.rowValues(id);
        for (int k = 0; k < made.size(); ++k) {
            const int c = m_rs.m_keyColumns[k];
            if (values[c].isNull())
                values[c] = made[k];
        }
        store.setRow(id, values);
    }

    QString quoted(const QString &name) const
    {
        QString inner = name;
        inner.replace(m_quote, m_quote + m_quote);
        return m_quote + inner + m_quote;
    }

    static QString baseName(const ColumnInfo &info) { return info.baseColumn.isEmpty() ? info.name : info.baseColumn; }

    QString whereKey(qint64 id, QVector<QVariant> &parameters) const
    {
        const QVector<ColumnInfo> &infos = m_rs.columnInfos();
        QStringList terms;
        for (int c : m_rs.m_keyColumns) {
            const QVariant key = m_rs.m_store->original(id, c);
            if (key.isNull()) {
                terms << quoted(baseName(infos[c])) + QStringLiteral(" IS NULL");
            } else {
                terms << quoted(baseName(infos[c])) + QStringLiteral(" = ?");
                parameters << key;
            }
        }
        return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    }

    Recordset &m_rs;
    QString m_quote;
    QString m_table;
    QString m_dbms;
};

void Recordset::UpdateBatch(AffectEnum affect)
{
    requireOpen();
    if (m_editMode != adEditNone)
        Update();
    if (m_fabricated)
        return;
    if (m_store->pending().empty())
        return;
    if (m_lockType == adLockReadOnly)
        throw readOnlyError();
    if (!m_session || !m_session->isOpen())
        throw providerError(ErrorNumber::NotAllowedClosed,
                            QStringLiteral("Operation is not allowed when the object is closed."));
    if (m_keyColumns.isEmpty() && m_keyProblem.isEmpty())
        findKeyColumns();
    if (m_keyColumns.isEmpty())
        throw providerError(ErrorNumber::Fail,
                            QStringLiteral("Insufficient key column information for updating or refreshing: %1.")
                                .arg(m_keyProblem));

    std::vector<std::pair<qint64, PendingChange>> work;
    if (affect == adAffectCurrent) {
        const qint64 id = m_onDeletedRow || m_position < 0 || m_position >= viewCount() ? -1 : viewId(m_position);
        for (const auto &entry : m_store->pending()) {
            if (entry.first == id || entry.first == m_editId || entry.second == PendingChange::Deleted)
                work.push_back(entry);
        }
    } else {
        work.assign(m_store->pending().begin(), m_store->pending().end());
    }

    BatchWriter writer(*this);
    std::optional<rt::Error> firstError;
    int failed = 0;
    for (const auto &[id, change] : work) {
        try {
            writer.write(id, change);
            m_store->markWritten(id);
        } catch (const rt::Error &e) {
            if (!firstError)
                firstError = e;
            ++failed;
        }
    }
    if (firstError) {
        if (failed == 1)
            throw *firstError;
        throw rt::Error(firstError->Number(),
                        QStringLiteral("%1 (%2 of %3 changes could not be written.)")
                            .arg(firstError->Description())
                            .arg(failed)
                            .arg(work.size()),
                        firstError->Source());
    }
}

} // namespace ado
