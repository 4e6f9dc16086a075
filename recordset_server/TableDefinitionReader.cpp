#include "recordset_server/TableDefinitionReader.h"

#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"
#include "recordset_server/FieldTypeCollection.h"

namespace halyard {

namespace {

// Keeps a small result whole: the schema rowsets of one table.
class CollectingSink : public ado::RowSink {
public:
    void columns(const QVector<ado::ColumnInfo> &columns) override { m_columns = columns; }
    void rows(ado::RowBatch &&batch) override { m_batches.append(std::move(batch)); }

    const QVector<ado::ColumnInfo> &columnInfo() const { return m_columns; }

    int columnIndex(const QString &name) const
    {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // Calls visit(batch, row) for every row.
    template <typename F>
    void forEachRow(F &&visit) const
    {
        for (const ado::RowBatch &batch : m_batches)
            for (int row = 0; row < batch.rowCount(); ++row)
                visit(batch, row);
    }

private:
    QVector<ado::ColumnInfo> m_columns;
    QVector<ado::RowBatch> m_batches;
};

QString text(const ado::RowBatch &batch, int row, int column)
{
    return column < 0 ? QString() : batch.value(row, column).toString();
}

void markColumn(clsFields &fields, const QString &name, const std::function<void(clsField &)> &mark)
{
    try {
        mark(fields.Item(name));
    } catch (const rt::Error &) {
        // a key row naming a column the probe did not list is ignored
    }
}

void readPrimaryKeys(ado::Session &session, const QString &table, clsFields &fields)
{
    CollectingSink keys;
    session.openSchema(ado::SchemaKind::PrimaryKeys, {QVariant(), QVariant(), table}, &keys);
    const int tableColumn = keys.columnIndex(QStringLiteral("TABLE_NAME"));
    const int nameColumn = keys.columnIndex(QStringLiteral("COLUMN_NAME"));
    keys.forEachRow([&](const ado::RowBatch &batch, int row) {
        if (text(batch, row, tableColumn) == table)
            markColumn(fields, text(batch, row, nameColumn), [](clsField &f) { f.PK = true; });
    });
}

// Rows where this table is the referenced side or the referencing side.
void readForeignKeys(ado::Session &session, const QString &table, clsFields &fields)
{
    const QVector<QVariant> restrictionSets[] = {
        {QVariant(), QVariant(), table},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), table},
    };
    for (const QVector<QVariant> &restrictions : restrictionSets) {
        CollectingSink keys;
        try {
            session.openSchema(ado::SchemaKind::ForeignKeys, restrictions, &keys);
        } catch (const rt::Error &) {
            continue;
        }
        const int pkTable = keys.columnIndex(QStringLiteral("PK_TABLE_NAME"));
        const int pkColumn = keys.columnIndex(QStringLiteral("PK_COLUMN_NAME"));
        const int fkTable = keys.columnIndex(QStringLiteral("FK_TABLE_NAME"));
        const int fkColumn = keys.columnIndex(QStringLiteral("FK_COLUMN_NAME"));
        keys.forEachRow([&](const ado::RowBatch &batch, int row) {
            if (text(batch, row, pkTable) == table) {
                markColumn(fields, text(batch, row, pkColumn), [](clsField &f) { f.PK = true; });
            } else if (text(batch, row, fkTable) == table) {
                const QString referencing = text(batch, row, fkTable);
                markColumn(fields, text(batch, row, fkColumn), [&](clsField &f) {
                    f.FK = true;
                    f.FKTable = referencing;
                });
            }
        });
    }
}

} // namespace

std::shared_ptr<FieldTypeCollection> &ServerFieldTypes()
{
    static std::shared_ptr<FieldTypeCollection> catalogue;
    return catalogue;
}

QString BracketTableName(const QString &table)
{
    if (table.contains(QLatin1Char('[')) || !table.contains(QLatin1Char(' ')))
        return table;
    return QLatin1Char('[') + table + QLatin1Char(']');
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
    skipFailure([&] {
        CollectingSink probe;
        session->execute(QStringLiteral("SELECT * FROM ") + BracketTableName(strTable) + QStringLiteral(" WHERE 1=0"), {},
                        &probe);
        for (const ado::ColumnInfo &column : probe.columnInfo()) {
            skipFailure([&] {
                clsField &field = fields->Add(column.name, column.type, column.name);
                field.NumericScale = column.numericScale;
                field.Precision = column.precision;
                field.DefinedSize = column.definedSize;
                field.Nullable = false;
            });
        }
    });
    skipFailure([&] { readPrimaryKeys(*session, strTable, *fields); });
    skipFailure([&] { readForeignKeys(*session, strTable, *fields); });
    return fields;
}

} // namespace halyard
