#include "recordset_server/TableDefinitionReader.h"

#include "platform/ado/NameQuoting.h"
#include "platform/ado/Session.h"
#include "platform/ado/TableSink.h"
#include "recordset_server/FieldTypeCollection.h"

namespace halyard {

namespace {

QString text(const QVector<QVariant> &row, int column)
{
    return row.value(column).toString();
}

void markColumn(clsFields &fields, const QString &name, const std::function<void(clsField &)> &mark)
{
    try {
        mark(fields.Item(name));
    } catch (const rt::Error &) {
        // a key row naming a column the probe did not list is ignored
    }
}

// A schema restriction: any schema for a name the search finds.
QVariant schemaRestriction(const ado::ObjectName &object)
{
    return object.schema.isEmpty() ? QVariant() : QVariant(object.schema);
}

void readPrimaryKeys(ado::Session &session, const ado::ObjectName &object, clsFields &fields)
{
    const QString &table = object.name;
    ado::TableSink keys;
    session.openSchema(ado::SchemaKind::PrimaryKeys, {QVariant(), schemaRestriction(object), table}, &keys);
    const int tableColumn = keys.column(QStringLiteral("TABLE_NAME"));
    const int nameColumn = keys.column(QStringLiteral("COLUMN_NAME"));
    for (const QVector<QVariant> &row : std::as_const(keys.table)) {
        if (text(row, tableColumn) == table)
            markColumn(fields, text(row, nameColumn), [](clsField &f) { f.PK = true; });
    }
}

// Rows where this table is the referenced side or the referencing side.
void readForeignKeys(ado::Session &session, const ado::ObjectName &object, clsFields &fields)
{
    const QString &table = object.name;
    const QVector<QVariant> restrictionSets[] = {
        {QVariant(), schemaRestriction(object), table},
        {QVariant(), QVariant(), QVariant(), QVariant(), schemaRestriction(object), table},
    };
    for (const QVector<QVariant> &restrictions : restrictionSets) {
        ado::TableSink keys;
        try {
            session.openSchema(ado::SchemaKind::ForeignKeys, restrictions, &keys);
        } catch (const rt::Error &) {
            continue;
        }
        const int pkTable = keys.column(QStringLiteral("PK_TABLE_NAME"));
        const int pkColumn = keys.column(QStringLiteral("PK_COLUMN_NAME"));
        const int fkTable = keys.column(QStringLiteral("FK_TABLE_NAME"));
        const int fkColumn = keys.column(QStringLiteral("FK_COLUMN_NAME"));
        for (const QVector<QVariant> &row : std::as_const(keys.table)) {
            if (text(row, pkTable) == table) {
                markColumn(fields, text(row, pkColumn), [](clsField &f) { f.PK = true; });
            } else if (text(row, fkTable) == table) {
                const QString referencing = text(row, fkTable);
                markColumn(fields, text(row, fkColumn), [&](clsField &f) {
                    f.FK = true;
                    f.FKTable = referencing;
                });
            }
        }
    }
}

} // namespace

std::shared_ptr<FieldTypeCollection> &ServerFieldTypes()
{
    static std::shared_ptr<FieldTypeCollection> catalogue;
    return catalogue;
}

std::unique_ptr<clsFields> GetTableFieldCOL(ado::Session *session, const QString &strTable)
{
    auto catalogue = std::make_shared<FieldTypeCollection>();
    catalogue->fill();
    ServerFieldTypes() = catalogue;

    auto fields = std::make_unique<clsFields>([catalogue](int type) { return catalogue->Item(FieldTypeKey(type)); });

    const auto skipFailure = [](const std::function<void()> &step) {
        try {
            step();
        } catch (const rt::Error &) {
            // a failing step leaves the definition as far as it got
        }
    };

    if (!session)
        return fields;
    // The table as the object tree names it: with its schema where that is
    // not the default one.
    const ado::NameDialect dialect = ado::NameDialectOf(*session);
    const ado::ObjectName object = ado::SplitObjectText(strTable, dialect);
    skipFailure([&] {
        ado::TableSink probe;
        session->execute(QStringLiteral("SELECT * FROM ") + ado::QuoteObjectText(strTable, dialect) +
                             QStringLiteral(" WHERE 1=0"),
                         {}, &probe, ado::EscapeScan::Off);
        for (const ado::ColumnInfo &column : std::as_const(probe.infos)) {
            skipFailure([&] {
                clsField &field = fields->Add(column.name, column.type, column.name);
                field.NumericScale = column.numericScale;
                field.Precision = column.precision;
                field.DefinedSize = column.definedSize;
                field.Nullable = false;
            });
        }
    });
    skipFailure([&] { readPrimaryKeys(*session, object, *fields); });
    skipFailure([&] { readForeignKeys(*session, object, *fields); });
    return fields;
}

} // namespace halyard
