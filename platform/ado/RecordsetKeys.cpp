// Finding where a recordset's changes are written: its base table and the
// result columns that hold the table's key.

#include "platform/ado/Recordset.h"
#include "platform/ado/TableSink.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace ado {

namespace {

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

} // namespace

void Recordset::findKeyColumns()
{
    m_target = WriteTarget();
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
            m_target.problem = QStringLiteral("the rows come from more than one table");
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
        m_target.problem = QStringLiteral("the source names no single base table");
        return;
    }
    m_target.catalog = catalog;
    m_target.schema = schema;
    m_target.table = table;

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
        m_target.keyColumns = found;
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
            m_target.keyColumns = it.value();
            return;
        }
    }
    m_target.problem = QStringLiteral("the table %1 has no primary key or unique index whose columns the recordset holds")
                       .arg(table);
}

} // namespace ado
