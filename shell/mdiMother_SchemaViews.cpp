// The schema-rowset views of the Tables, Views, Procedures and Database
// menus: whole catalogue rowsets in result windows, per-table lists in
// list-grid windows, and the index list with its server-specific queries.

#include "shell/mdiMother.h"

#include "frame/WindowMakers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"
#include "sql_text/modSQLMaipulation.h"
#include "viewers/basLV.h"
#include "viewers/frmGrid.h"
#include "viewers/frmHirarchy.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString kAllTables = QStringLiteral("< All Tables >");
const QString kTableMarker = QStringLiteral("#TABLE#");

// The whole-rowset items: menu item, rowset number, window caption.
struct SchemaItem {
    const char *item;
    int schema;
    const char *caption;
};
constexpr SchemaItem kSchemaItems[] = {
    {"mnuAsserts", 0, "Asserts"},
    {"mnuCharacterSets", 2, "CharacterSets"},
    {"mnuCollations", 3, "Collations"},
    {"mnuCheckConstraints", 5, "CheckConstraints"},
    {"mnuConstraintColumnUsage", 6, "ConstraintColumnUsage"},
    {"mnuConstraintTableUsage", 7, "ConstraintTableUsage"},
    {"mnuKeyColumnUsage", 8, "KeyColumnUsage"},
    {"mnuTableConstraints", 10, "TableConstraints"},
    {"mnuColumnsDomainUsage", 11, "ColumnsDomainUsage"},
    {"mnuColumnPrivileges", 13, "ColumnPrivileges"},
    {"mnuTablePrivileges", 14, "TablePrivileges"},
    {"mnuUsagePrivileges", 15, "UsagePrivileges"},
    {"mnuProcedures", 16, "Procedures"},
    {"mnuSchemata", 17, "Schemata"},
    {"mnuSQLLanguages", 18, "SQLLanguages"},
    {"mnuStatistics", 19, "Statistics"},
    {"mnuTranslations", 21, "Translations"},
    {"mnuProviderTypes", 22, "ProviderTypes"},
    {"mnuViewColumnUsage", 24, "ViewColumnUsage"},
    {"mnuViewTableUsage", 25, "ViewTableUsage"},
    {"mnuProcedureParameters", 26, "ProcedureParameters"},
    {"mnuProcedureColumns", 29, "ProcedureColumns"},
    {"mnuDBInfoKeywords", 30, "DBInfoKeywords"},
    {"mnuDBInfoLiterals", 31, "DBInfoLiterals"},
    {"mnuCubes", 32, "Cubes"},
    {"mnuDimensions", 33, "Dimensions"},
    {"mnuHierarchies", 34, "Hierarchies"},
    {"mnuLevels", 35, "Levels"},
    {"mnuMeasures", 36, "Measures"},
    {"mnuProperties", 37, "Properties"},
    {"mnuMembers", 38, "Members"},
    {"mnuTrustees", 39, "Trustees"},
};

constexpr int kSchemaTables = 20;
constexpr int kSchemaViews = 23;
constexpr int kSchemaIndexes = 12;

// Where a per-table list's table goes among its rowset's restrictions, so
// the driver reads one table instead of all of them. -1: the rowset has no
// table restriction and is read whole.
int tableRestriction(int schema)
{
    switch (schema) {
    case 4: return 2;  // columns: catalog, schema, table, column
    case 28: return 2; // primary keys: catalog, schema, table
    case 27: return 5; // foreign keys: primary-key side, then FK catalog, schema, table
    case 12: return 4; // indexes: catalog, schema, index, type, table
    default: return -1;
    }
}

// Where the table's schema goes among the same restrictions.
int schemaRestriction(int schema)
{
    return schema == 27 ? 4 : 1;
}

// A name inside a quoted SQL or filter literal.
QString quoted(QString name)
{
    return name.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// The global connection, or the error ADO gives for a closed one (the menus
// that reach here are disabled without a connection).
ado::Connection &connection()
{
    if (!modMain::IsConnected(false))
        throw rt::Error(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    return *modMain::gConn;
}

} // namespace

void mdiMother::connectSchemaViews()
{
    for (const SchemaItem &item : kSchemaItems) {
        if (QAction *action = MenuItem(QString::fromLatin1(item.item))) {
            const int schema = item.schema;
            const QString caption = QString::fromLatin1(item.caption);
            connect(action, &QAction::triggered, this, [this, schema, caption] { showSchemaItem(schema, caption); });
        }
    }
    auto on = [this](const char *item, auto handler) {
        if (QAction *action = MenuItem(QString::fromLatin1(item)))
            connect(action, &QAction::triggered, this, handler);
    };
    on("mnuTableList", [this] { mnuTableList_Click(); });
    on("mnuViews", [this] { mnuViews_Click(); });
    on("mnuTableIndex", [this] { mnuTableIndex_Click(); });
    on("mnuTableFields",
       [this] { ShowSpecificSchema(4, QStringLiteral("Table #TABLE# Fields"), QStringLiteral("Table_Name"), true); });
    on("mnuTablePrimaryKeyList", [this] {
        ShowSpecificSchema(28, QStringLiteral("Table #TABLE# Primary Keys"), QStringLiteral("Table_Name"), true);
    });
    on("mnuTableForeginKeyList", [this] {
        ShowSpecificSchema(27, QStringLiteral("Table #TABLE# Foreign Keys"), QStringLiteral("FK_TABLE_NAME"), true);
    });

    // Other rooms open a list-grid window on a statement through this maker.
    frame::windowMakers().listGrid = [this](const QString &sql, ado::Connection &connection, const QString &caption) {
        auto *grid = new frmGrid;
        addChildWindow(grid);
        std::shared_ptr<ado::Connection> shared = modMain::gConn;
        if (shared.get() != &connection) // not the global one: lent for the request, as the caller keeps it
            shared = std::shared_ptr<ado::Connection>(std::shared_ptr<ado::Connection>(), &connection);
        grid->ShowRec(sql, shared, caption);
    };
}

QMdiSubWindow *mdiMother::addChildWindow(QWidget *child)
{
    QMdiSubWindow *sub = m_mdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    return sub;
}

// A whole rowset from its menu item: a failure is shown, and the status line
// keeps naming the rowset that could not be loaded.
void mdiMother::showSchemaItem(int Schema, const QString &Caption)
{
    try {
        ShowSchema(Schema, Caption);
    } catch (const rt::Error &error) {
        rt::ErrorBox(error);
    }
}

void mdiMother::ShowSchema(int Schema, const QString &Caption)
{
    SetStatusText(QStringLiteral("Loading ") + Caption);
    const ado::RecordsetPtr rowset = connection().OpenSchema(Schema);
    ShowInHierarchy(rowset, Caption);
    SetStatusText(QString());
}

void mdiMother::ShowInHierarchy(const ado::RecordsetPtr &Rec, const QString &Caption)
{
    if (!modMain::IsConnected(false))
        return;
    auto *window = new frmHirarchy;
    addChildWindow(window);
    SetStatusText(QStringLiteral("Loading ") + Caption);
    window->SetDataSourceRec(Rec);
    window->setWindowTitle(Caption);
    window->parentWidget()->show();
    SetStatusText(QString());
}

QWidget *mdiMother::ShowRecordset(const ado::RecordsetPtr &rs, const QString &Caption)
{
    if (!modMain::IsConnected(false))
        return nullptr;
    auto *grid = new frmGrid;
    addChildWindow(grid);
    grid->setPanelText(1, QStringLiteral("Loading  [") + Caption + QLatin1Char(']'));
    basLV::SetColumnHeaders(rs, grid->lvResults);
    basLV::LoadListView(grid->lvResults, rs, QString(), QString(), QString(), 0, QString(), QString(), 0, QString(),
                        QString(), true, false, 0, nullptr);
    // Loaded: the progress text goes, the count stays.
    grid->setPanelText(1, QString());
    grid->setPanelText(2, QStringLiteral("Count = ") + QString::number(rs->RecordCount()));
    grid->SpanColomns(false);
    grid->setWindowTitle(Caption);
    grid->parentWidget()->showNormal();
    return grid;
}

bool mdiMother::ShowSpecificSchema(int Schema, const QString &Caption, const QString &FilterField, bool ShowErrors)
{
    try {
        SetStatusText(QStringLiteral("Show Specific Schema"));
        const QString table = TakeObject(kTablesTag, false, true, kAllTables);
        if (!table.isEmpty()) {
            const bool all = table == kAllTables;
            // One table is read with the table as a restriction, then
            // filtered as the whole rowset would be, so the rows are the same.
            // A table of another schema is asked for in its own schema.
            const modSQLMaipulation::ObjectName named =
                all ? modSQLMaipulation::ObjectName{} : modSQLMaipulation::CatalogueName(table, connection());
            QVector<QVariant> restrictions;
            const int at = tableRestriction(Schema);
            if (!all && at >= 0) {
                restrictions.resize(at + 1);
                restrictions[at] = named.name;
                if (!named.schema.isEmpty())
                    restrictions[schemaRestriction(Schema)] = named.schema;
            }
            const ado::RecordsetPtr rowset = connection().OpenSchema(Schema, restrictions);
            if (!all)
                rowset->setFilter(FilterField + QStringLiteral("='") + quoted(named.name) + QLatin1Char('\''));
            ShowRecordset(rowset, QString(Caption).replace(kTableMarker, table));
        }
        SetTag(kTablesTag, QString());
        return true;
    } catch (const rt::Error &error) {
        if (ShowErrors)
            rt::ErrorBox(error);
        return false;
    }
}

bool mdiMother::ShowSqlServerIndexes(const QString &strTable)
{
    try {
        QString sql = QStringLiteral("  SELECT Object_Name(ID) as Table_Name,sysindexes.name AS Index_Name") +
                      QStringLiteral(" , sysindexes.minlen") + QStringLiteral(" , sysindexes.maxlen") +
                      QStringLiteral(" , sysindexes.keycnt") + QStringLiteral(" , sysindexes.dpages") +
                      QStringLiteral(" , sysindexes.used") + QStringLiteral(" , sysindexes.rowcnt") +
                      QStringLiteral(" , sysindexes.rowmodctr FROM  sysindexes ") +
                      QStringLiteral(" WHERE  dpages >0 AND impid>=0");
        if (!strTable.isEmpty() && strTable != kAllTables)
            sql += QStringLiteral(" and id= OBJECT_ID('") + quoted(strTable) + QStringLiteral("')");
        ShowInHierarchy(connection().Execute(sql), strTable + QStringLiteral(" Indexes"));
        return true;
    } catch (const rt::Error &) {
        return false;
    }
}

bool mdiMother::ShowOracleIndexes(const QString &strTable)
{
    try {
        QString sql = QStringLiteral("Select * from ALL_INDEXES ");
        if (!strTable.isEmpty() && strTable != kAllTables)
            sql += QStringLiteral(" Where Upper(Table_Name)='") + quoted(strTable.toUpper()) + QLatin1Char('\'');
        ShowInHierarchy(connection().Execute(sql), strTable + QStringLiteral(" Indexes"));
        return true;
    } catch (const rt::Error &) {
        return false;
    }
}

void mdiMother::mnuTableIndex_Click()
{
    try {
        SetStatusText(QStringLiteral("Show Specific Schema"));
        const QString table = TakeObject(kTablesTag, false, true, kAllTables);
        if (table.isEmpty())
            return;
        if (ShowSqlServerIndexes(table) || ShowOracleIndexes(table))
            return;
        // The generic list must not ask for the table again.
        SetTag(kTablesTag, table);
        if (!ShowSpecificSchema(kSchemaIndexes, QStringLiteral("Indexes"), QStringLiteral("Table_Name"), false))
            rt::MsgBox(QStringLiteral("Your database either does not support this feature or is encountering an error."),
                       rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Index"));
    } catch (const rt::Error &error) {
        rt::ErrorBox(error);
    }
}

void mdiMother::mnuViews_Click()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!modMain::IsConnected(false))
            return;
        SetStatusText(QStringLiteral("Loading View..."));
        try {
            ado::RecordsetPtr rowset;
            if (attempt == 0) {
                rowset = connection().OpenSchema(kSchemaViews);
            } else {
                rowset = connection().OpenSchema(kSchemaTables);
                rowset->setFilter(QStringLiteral("Table_Type='VIEW'"));
            }
            ShowInHierarchy(rowset, QStringLiteral("Views"));
            SetStatusText(QString());
            return;
        } catch (const rt::Error &error) {
            if (attempt == 1) {
                rt::ErrorBox(error);
                SetStatusText(QString());
            }
        }
    }
}

void mdiMother::mnuTableList_Click()
{
    if (!modMain::IsConnected(false))
        return;
    ado::RecordsetPtr rowset;
    rt::SkipErrors({
        [&] { rowset = connection().OpenSchema(kSchemaTables); },
        [&] {
            if (rowset)
                rowset->setFilter(QStringLiteral("TABLE_TYPE = 'TABLE'"));
        },
        [&] {
            if (rowset)
                ShowRecordset(rowset, QStringLiteral("All Objects"));
        },
    });
}
