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

// The table a key row names on one side, compared with the table read: by
// its schema too where the database has schemas, since namesakes in other
// schemas hold keys of their own.
struct KeySide {
    int schema = -1, table = -1;
};

bool names(const QVector<QVariant> &row, const KeySide &side, const ado::ObjectName &object)
{
    return text(row, side.table) == object.name && (object.schema.isEmpty() || text(row, side.schema) == object.schema);
}

// A schema restriction: any schema where the database has none.
QVariant schemaRestriction(const ado::ObjectName &object)
{
    return object.schema.isEmpty() ? QVariant() : QVariant(object.schema);
}

void readPrimaryKeys(ado::Session &session, const ado::ObjectName &object, clsFields &fields)
{
    ado::TableSink keys;
    session.openSchema(ado::SchemaKind::PrimaryKeys, {QVariant(), schemaRestriction(object), object.name}, &keys);
    const KeySide side{keys.column(QStringLiteral("TABLE_SCHEMA")), keys.column(QStringLiteral("TABLE_NAME"))};
    const int nameColumn = keys.column(QStringLiteral("COLUMN_NAME"));
    for (const QVector<QVariant> &row : std::as_const(keys.table)) {
        if (names(row, side, object))
            markColumn(fields, text(row, nameColumn), [](clsField &f) { f.PK = true; });
    }
}

// Rows where this table is the referenced side or the referencing side.
void readForeignKeys(ado::Session &session, const ado::ObjectName &object, clsFields &fields)
{
    const QVector<QVariant> restrictionSets[] = {
        {QVariant(), schemaRestriction(object), object.name},
        {QVariant(), QVariant(), QVariant(), QVariant(), schemaRestriction(object), object.name},
    };
    for (const QVector<QVariant> &restrictions : restrictionSets) {
        ado::TableSink keys;
        try {
            session.openSchema(ado::SchemaKind::ForeignKeys, restrictions, &keys);
        } catch (const rt::Error &) {
            continue;
        }
        const KeySide referenced{keys.column(QStringLiteral("PK_TABLE_SCHEMA")),
                                 keys.column(QStringLiteral("PK_TABLE_NAME"))};
        const KeySide referencing{keys.column(QStringLiteral("FK_TABLE_SCHEMA")),
                                  keys.column(QStringLiteral("FK_TABLE_NAME"))};
        const int pkColumn = keys.column(QStringLiteral("PK_COLUMN_NAME"));
        const int fkColumn = keys.column(QStringLiteral("FK_COLUMN_NAME"));
        for (const QVector<QVariant> &row : std::as_const(keys.table)) {
            if (names(row, referenced, object)) {
                markColumn(fields, text(row, pkColumn), [](clsField &f) { f.PK = true; });
            } else if (names(row, referencing, object)) {
                const QString table = text(row, referencing.table);
                markColumn(fields, text(row, fkColumn), [&](clsField &f) {
                    f.FK = true;
                    f.FKTable = table;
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
    ado::ObjectName object = ado::SplitObjectText(strTable, dialect);
    skipFailure([&] {
        ado::TableSink probe;
        session->execute(QStringLiteral("SELECT * FROM ") + ado::QuoteObjectText(strTable, dialect) +
                             QStringLiteral(" WHERE 1=0"),
                         {}, &probe, ado::EscapeScan::Off);
        for (const ado::ColumnInfo &column : std::as_const(probe.infos)) {
            // A name without its schema is the table the database found for
            // it: its columns say in which schema.
            if (object.schema.isEmpty() && dialect.schemas)
                object.schema = column.baseSchema;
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
