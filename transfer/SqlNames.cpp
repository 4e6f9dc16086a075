#include "transfer/SqlNames.h"

#include "sql_text/modSQLMaipulation.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Field.h"
#include "platform/runtime/Error.h"
#include "transfer/TransferRun.h"

#include <QSet>

namespace transfer {

QString QuoteTable(const QString &name, ado::Connection &connection)
{
    return modSQLMaipulation::QuoteName(name, connection);
}

QString QuoteSource(const QString &text, ado::Connection &connection)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('(')))
        return t + QStringLiteral(" q");
    if (t.startsWith(QLatin1String("select"), Qt::CaseInsensitive) && t.size() > 6 && t[6].isSpace())
        return QStringLiteral("(") + t + QStringLiteral(") q");
    return modSQLMaipulation::QuoteObject(text, connection);
}

namespace {

// The columns of a table named in SQL as `quoted`, the catalogue asked for
// `table` of `schema` (any schema when empty).
QVector<ado::ColumnInfo> columnsNamed(ado::Connection &connection, const QString &quoted, const QString &schema,
                                      const QString &table)
{
    QVector<ado::ColumnInfo> columns = ColumnsOf(connection, quoted, ado::EscapeScan::Off);
    // A driver may report a column named "a.b" as "b" (SQLite's does); the
    // catalogue names it whole, and a cut name takes the one whole name it
    // ends.
    QStringList named;
    try {
        const ado::RecordsetPtr catalogue =
            connection.OpenSchema(int(ado::SchemaKind::Columns),
                                  {QVariant(), schema.isEmpty() ? QVariant() : QVariant(schema), table});
        for (; !catalogue->Eof(); catalogue->MoveNext())
            if (catalogue->Fields()[QStringLiteral("TABLE_NAME")].Value().toString() == table)
                named << catalogue->Fields()[QStringLiteral("COLUMN_NAME")].Value().toString();
    } catch (const rt::Error &) {
        return columns; // the probe's names, as the driver gives them
    }
    QSet<QString> taken;
    for (const ado::ColumnInfo &column : std::as_const(columns))
        taken.insert(column.name);
    for (ado::ColumnInfo &column : columns) {
        if (named.contains(column.name))
            continue;
        QStringList whole;
        for (const QString &name : std::as_const(named))
            if (name.endsWith(QLatin1Char('.') + column.name) && !taken.contains(name))
                whole << name;
        if (whole.size() == 1) {
            column.name = whole.front();
            taken.insert(column.name);
        }
    }
    return columns;
}

} // namespace

QVector<ado::ColumnInfo> ObjectColumns(ado::Connection &connection, const QString &object)
{
    const modSQLMaipulation::ObjectName named = modSQLMaipulation::CatalogueName(object, connection);
    return columnsNamed(connection, modSQLMaipulation::QuoteObject(object, connection), named.schema, named.name);
}

} // namespace transfer
