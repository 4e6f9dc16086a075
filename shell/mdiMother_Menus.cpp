#include "shell/mdiMother.h"

#include "frame/IChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// The menus that need a database connection, in the order they are switched.
const char *const kSchemaMenus[] = {
    "mnuMask", "mnuDBTables", "mnuView", "mnuProcedureGrp", "mnuDatabaseGrp", "mnuInsert", "mnuSQL",
    "mnuDiagram", "mnuChartMain", "mnuImport", "mnuExport", "mnuASP", "nmuImportTableData", "mnuImportMain",
};

struct ItemDef {
    const char *name;
    const char *caption;
};

} // namespace

QMenu *mdiMother::addMenu(QMenu *parent, const QString &name, const QString &caption)
{
    QMenu *menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_menus.insert(name, menu);
    m_menuItems.insert(name, menu->menuAction());
    return menu;
}

QAction *mdiMother::addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut)
{
    QAction *action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_menuItems.insert(name, action);
    return action;
}

void mdiMother::buildMenus()
{
    auto items = [this](QMenu *menu, std::initializer_list<ItemDef> defs) {
        for (const ItemDef &d : defs)
            addItem(menu, QString::fromLatin1(d.name), QString::fromLatin1(d.caption));
    };

    QMenu *file = addMenu(nullptr, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    connect(file, &QMenu::aboutToShow, this, &mdiMother::mnuFile_Click);
    connect(addItem(file, QStringLiteral("mnuConn"), QStringLiteral("New Connection"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &mdiMother::mnuConn_Click);
    connect(addItem(file, QStringLiteral("mnuOpen"), QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &mdiMother::mnuOpen_Click);
    connect(addItem(file, QStringLiteral("mnuSave"), QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &mdiMother::mnuSave_Click);
    addItem(file, QStringLiteral("mnuFileLine0"), QStringLiteral("-"));
    addItem(file, QStringLiteral("mnuFileSnapshot"), QStringLiteral("Snapshot"), QKeySequence(Qt::Key_F12))->setEnabled(false);
    connect(addItem(file, QStringLiteral("mnuPrint"), QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &mdiMother::mnuPrint_Click);
    addItem(file, QStringLiteral("mnuFileLine3"), QStringLiteral("-"));
    QMenu *import = addMenu(file, QStringLiteral("mnuImportMain"), QStringLiteral("Import"));
    items(import, {{"mnuImport", "Import From Flat File"}, {"nmuImportTableData", "Import From Table"}});
    QMenu *exportMenu = addMenu(file, QStringLiteral("mnuExport"), QStringLiteral("Export"));
    items(exportMenu, {{"mnuExportFlatFile", "Export to Flat File"}, {"mnuExportTable", "Export to Table"}});
    addItem(file, QStringLiteral("mnuFileLine1"), QStringLiteral("-"));
    connect(addItem(file, QStringLiteral("mnuSQL"), QStringLiteral("SQL Analyzer"), QKeySequence(Qt::CTRL | Qt::Key_F5)),
            &QAction::triggered, this, &mdiMother::mnuSQL_Click);
    addItem(file, QStringLiteral("mnuViewCS"), QStringLiteral("View Connection String"));
    addItem(file, QStringLiteral("mnuDeleteConn"), QStringLiteral("Delete Connection"))->setVisible(false);
    addItem(file, QStringLiteral("mnuFileLine2"), QStringLiteral("-"));
    connect(addItem(file, QStringLiteral("mnuExit"), QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &mdiMother::mnuExit_Click);

    QMenu *edit = addMenu(nullptr, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    connect(edit, &QMenu::aboutToShow, this, &mdiMother::mnuEdit_Click);
    items(edit, {{"mnuCopy", "Copy"}, {"mnuCut", "Cut"}, {"mnuPaste", "Paste"}});
    addItem(edit, QStringLiteral("mnuUndo"), QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    addItem(edit, QStringLiteral("mnuSelectAll"), QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(addItem(edit, QStringLiteral("mnuFind"), QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F)),
            &QAction::triggered, this, &mdiMother::mnuFind_Click);
    addItem(edit, QStringLiteral("mnuReplace"), QStringLiteral("Replace"), QKeySequence(Qt::CTRL | Qt::Key_H));

    QMenu *tables = addMenu(nullptr, kTablesTag, QStringLiteral("T&ables"));
    connect(tables, &QMenu::aboutToShow, this, &mdiMother::mnuDBTables_Click);
    addItem(tables, QStringLiteral("mnuTableList"), QStringLiteral("Full Table List"));
    QMenu *fields = addMenu(tables, QStringLiteral("mnuFieldsGrp"), QStringLiteral("Fields"));
    items(fields, {{"mnuTableFields", "Field List"}, {"mnuTablePrimaryKeyList", "Primary Key List"},
                   {"mnuTableForeginKeyList", "Foregin Key List"}, {"mnuTableIndex", "Index List"},
                   {"mnuColumnsDomainUsage", "Domain Usage"}, {"mnuKeyColumnUsage", "Key Field Usage"}});
    QMenu *constraints = addMenu(tables, QStringLiteral("mnuConstraintGrp"), QStringLiteral("Constraints"));
    items(constraints, {{"mnuTableConstraints", "Full Table Constraint List"}, {"mnuCheckConstraints", "Check Constraints"},
                        {"mnuConstraintColumnUsage", "Constraint Field Usage"},
                        {"mnuConstraintTableUsage", "Constraint Table Usage"}});
    QMenu *privileges = addMenu(tables, QStringLiteral("mnuPrivilegesGrp"), QStringLiteral("Privileges"));
    items(privileges, {{"mnuTablePrivileges", "Full Table Privileges"}, {"mnuColumnPrivileges", "Full Field Privileges"},
                       {"mnuUsagePrivileges", "Privileges Usage"}});
    items(tables, {{"mnuStructureTree", "Structure Tree"}, {"mnuTrustees", "Trustees"}, {"mnuTableLine0", "-"},
                   {"mnuTableLinks", "Table Links"}, {"mnuDDL", "Data Definition"}, {"mnuBrowesTable", "Browse Data"},
                   {"mnuTableLine1", "-"}, {"mnuAddTable", "Create Table"}, {"mnuEditTable", "Modify Table"},
                   {"mnuClearTable", "Clear Table"}, {"mnuDropTable", "Drop Table"}});

    QMenu *views = addMenu(nullptr, QStringLiteral("mnuView"), QStringLiteral("&Views"));
    items(views, {{"mnuViews", "Full View List"}, {"mnuViewColumnUsage", "View Column Usage"},
                  {"mnuViewTableUsage", "View Usage"}, {"mnuViewLine0", "-"}, {"mnuViewBrowesData", "Browse Data"},
                  {"mnuViewLine1", "-"}, {"mnuAddView", "Add View"}, {"mnuDropView", "Drop View"}});

    QMenu *procedures = addMenu(nullptr, QStringLiteral("mnuProcedureGrp"), QStringLiteral("&Procedures"));
    items(procedures, {{"mnuProcedures", "Full Procedure List"}, {"mnuProcedureColumns", "Procedure Fields"},
                       {"mnuProcedureParameters", "Procedure Parameters"}});

    QMenu *diagram = addMenu(nullptr, QStringLiteral("mnuDiagram"), QStringLiteral("&Diagram"));
    items(diagram, {{"mnuTableDiagram", "Database Diagram"}, {"mniDiagramLine0", "-"}});
    for (const ItemDef &d : {ItemDef{"mnuDiagramAddTable", "Add Table"}, ItemDef{"mnuDiagramLinkedTables", "Add Linked Tables"},
                             ItemDef{"mnuDiagramAddAllTables", "Add All Tables"}, ItemDef{"mnuDiagramLine1", "-"},
                             ItemDef{"mnuDiagramRemoveTable", "Remove Table"}, ItemDef{"mnuDiagramClear", "Clear Diagram"}})
        addItem(diagram, QString::fromLatin1(d.name), QString::fromLatin1(d.caption))->setEnabled(false);

    QMenu *chart = addMenu(nullptr, QStringLiteral("mnuChartMain"), QStringLiteral("&Chart"));
    connect(chart, &QMenu::aboutToShow, this, &mdiMother::mnuChartMain_Click);
    addItem(chart, QStringLiteral("mnuNewChart"), QStringLiteral("New Chart"));
    QMenu *chartType = addMenu(chart, QStringLiteral("mnuChartType"), QStringLiteral("Chart Type"));
    QMenu *chart2D = addMenu(chartType, QStringLiteral("mnu2DChart"), QStringLiteral("2D Chart Types"));
    items(chart2D, {{"mnuChart2DArea", "Area"}, {"mnuChart2DBar", "Bar"}, {"mnuChart2DCombination", "Combination"},
                    {"mnuChart2DLine", "Line"}, {"mnuChart2DPie", "Pie"}, {"mnuChart2DStep", "Step"}, {"mnuChart2DXY", "X Y"}});
    QMenu *chart3D = addMenu(chartType, QStringLiteral("mnuChart3D"), QStringLiteral("3D Chart Types"));
    items(chart3D, {{"mnuChart3DArea", "Area"}, {"mnuChart3DBar", "Bar"}, {"mnuChart3DComination", "Combination"},
                    {"mnuChart3DLine", "Line"}, {"mnuChart3DStep", "Step"}});
    for (const char *name : {"mnuChartType", "mnu2DChart", "mnuChart3D"})
        MenuItem(QString::fromLatin1(name))->setEnabled(false);
    addItem(chart, QStringLiteral("mnuChartTitle"), QStringLiteral("Change Title"))->setEnabled(false);
    addItem(chart, QStringLiteral("mnuChartFootNote"), QStringLiteral("Change Foot Note"))->setEnabled(false);

    QMenu *database = addMenu(nullptr, QStringLiteral("mnuDatabaseGrp"), QStringLiteral("Data&base"));
    items(database, {{"mnuAsserts", "Asserts"}, {"mnuCharacterSets", "Character Sets"}, {"mnuCollations", "Collations"},
                     {"mnuCubes", "Cubes"}, {"mnuDimensions", "Dimensions"}, {"mnuHierarchies", "Hierarchies"},
                     {"mnuDBInfoKeywords", "Keywords"}, {"mnuLevels", "Levels"}, {"mnuDBInfoLiterals", "Literals"},
                     {"mnuMeasures", "Measures"}, {"mnuMembers", "Members"}, {"mnuProperties", "Properties"},
                     {"mnuProviderTypes", "Provider Types"}, {"mnuSchemata", "Schemata"},
                     {"mnuSQLLanguages", "SQL Languages"}, {"mnuStatistics", "Statistics"},
                     {"mnuTranslations", "Translations"}});

    QMenu *tools = addMenu(nullptr, QStringLiteral("mnuScripts"), QStringLiteral("&Tools"));
    connect(tools, &QMenu::aboutToShow, this, &mdiMother::mnuScripts_Click);
    items(tools, {{"mnuMask", "Mask Script"}, {"mnuInsert", "Insert Script"}, {"mnuGenCS", "Generate Connection String"},
                  {"mnuASP", "Generate ASP"}});
    addItem(tools, QStringLiteral("mnuToolLine0"), QStringLiteral("-"))->setVisible(false);
    addItem(tools, QStringLiteral("mnuOptions"), QStringLiteral("Options"))->setVisible(false);

    QMenu *window = addMenu(nullptr, QStringLiteral("mnuWindow"), QStringLiteral("&Window"));
    connect(window, &QMenu::aboutToShow, this, &mdiMother::mnuWindow_Click);
    connect(addItem(window, QStringLiteral("mnuTileHorizantally"), QStringLiteral("Tile Horizontally")),
            &QAction::triggered, this, [this] { tileWindows(Qt::Horizontal); });
    connect(addItem(window, QStringLiteral("mnuTileVertically"), QStringLiteral("Tile Vertically")),
            &QAction::triggered, this, [this] { tileWindows(Qt::Vertical); });
    connect(addItem(window, QStringLiteral("mnuCascade"), QStringLiteral("Cascade")), &QAction::triggered, m_mdiArea,
            &QMdiArea::cascadeSubWindows);
    connect(addItem(window, QStringLiteral("mnuArrangeIcons"), QStringLiteral("Arrange Icons")), &QAction::triggered,
            this, &mdiMother::arrangeIcons);

    // Ctrl+F4 closes the active child window, as the platform's close key
    // (Ctrl+W) does; where the platform names Ctrl+F4 itself, its own
    // binding does that already.
    const QKeySequence closeChildKey(Qt::CTRL | Qt::Key_F4);
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(closeChildKey)) {
        auto *closeChild = new QAction(this);
        closeChild->setObjectName(QStringLiteral("mnuCloseChild"));
        closeChild->setShortcut(closeChildKey);
        closeChild->setShortcutContext(Qt::WindowShortcut);
        addAction(closeChild);
        connect(closeChild, &QAction::triggered, m_mdiArea, &QMdiArea::closeActiveSubWindow);
    }

    QMenu *help = addMenu(nullptr, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    items(help, {{"mnuAboutUS", "About Us"}, {"mnuShowHelp", "Contents"}, {"mnuFileAssociation", "File Association "}, {"mniHelpLine", "-"}, {"mnuUpdates", "Check for Updates"},
                 {"mnuSuggestion", "Send a Suggestion"}});

    buildChildMenus();
    connectShellCommands();
    connectDatabaseCommands();
    connectSchemaViews();
    buildGeneratorCommands();
}

void mdiMother::SetSchemaMenuEnabled(bool Value)
{
    for (const char *name : kSchemaMenus)
        if (QAction *item = MenuItem(QString::fromLatin1(name)))
            item->setEnabled(Value);
}

// File menu drop-down. In pop-up mode (a connection item's menu) it offers
// Delete Connection and keeps Save and Open disabled; without an active child
// Print keeps its state while Snapshot follows MS even then.
void mdiMother::mnuFile_Click()
{
    const bool popupMode = Menu(QStringLiteral("mnuFile"))->menuAction()->data().toString() == QLatin1String("P");
    const MenuSettingsPtr ms = MS();
    MenuItem(QStringLiteral("mnuSave"))->setEnabled(false);
    MenuItem(QStringLiteral("mnuOpen"))->setEnabled(false);
    MenuItem(QStringLiteral("mnuFileSnapshot"))->setEnabled(ms->blnSnapShot);
    MenuItem(QStringLiteral("mnuDeleteConn"))->setVisible(popupMode);
    if (ActiveForm()) {
        if (!popupMode) {
            MenuItem(QStringLiteral("mnuSave"))->setEnabled(ms->blnCanSave);
            MenuItem(QStringLiteral("mnuOpen"))->setEnabled(ms->blnCanOpen);
        }
        MenuItem(QStringLiteral("mnuPrint"))->setEnabled(ms->blnCanPrint);
    }
}

// Also run when a child is activated, so that the Edit items' shortcut keys
// follow the active child without the menu being opened.
void mdiMother::mnuEdit_Click()
{
    struct EditItem {
        const char *name;
        bool clsMenuSettings::*flag;
    };
    static const EditItem kItems[] = {
        {"mnuCopy", &clsMenuSettings::blnCopy},           {"mnuCut", &clsMenuSettings::blnCut},
        {"mnuPaste", &clsMenuSettings::blnPaste},         {"mnuUndo", &clsMenuSettings::blnUndo},
        {"mnuSelectAll", &clsMenuSettings::blnSelectAll}, {"mnuFind", &clsMenuSettings::blnFind},
        {"mnuReplace", &clsMenuSettings::blnReplace},
    };
    const bool active = ActiveForm() != nullptr;
    const MenuSettingsPtr ms = MS();
    for (const EditItem &item : kItems)
        MenuItem(QString::fromLatin1(item.name))->setEnabled(active && (*ms).*item.flag);
}

// No test for an active child: after the last chart window has closed its
// flags still offer the chart items, which then reach no window.
void mdiMother::mnuChartMain_Click()
{
    const MenuSettingsPtr ms = MS();
    for (const char *name : {"mnuChartType", "mnuChart3D", "mnu2DChart", "mnuChartTitle", "mnuChartFootNote"})
        MenuItem(QString::fromLatin1(name))->setEnabled(ms->blnCanChart);
    MenuItem(QStringLiteral("mnuNewChart"))->setEnabled(ms->blnCanCreateChart);
}

// Create Table and Modify Table need a table: the object tree puts its name
// into the menu's tag before it pops the menu up.
void mdiMother::mnuDBTables_Click()
{
    const bool hasTable = !Menu(kTablesTag)->menuAction()->data().toString().isEmpty();
    MenuItem(QStringLiteral("mnuAddTable"))->setEnabled(hasTable);
    MenuItem(QStringLiteral("mnuEditTable"))->setEnabled(hasTable);
}

// Generate ASP from the Tools menu always asks for a table.
void mdiMother::mnuScripts_Click()
{
    MenuItem(QStringLiteral("mnuGenerateASP"))->setData(QString());
}

void mdiMother::mnuOpen_Click()
{
    forwardToActiveChild([](IChildWindow &c) { c.mnuOpen(); }, QStringLiteral("Opening..."));
}

void mdiMother::mnuSave_Click()
{
    forwardToActiveChild([](IChildWindow &c) { c.mnuSave(); }, QStringLiteral("Saving..."));
}

void mdiMother::mnuPrint_Click()
{
    forwardToActiveChild([](IChildWindow &c) { c.mnuPrint(); });
}

void mdiMother::mnuFind_Click()
{
    forwardToActiveChild([](IChildWindow &c) { c.mnuFind(); });
}

void mdiMother::mnuExit_Click()
{
    m_exiting = true;
    close();
}
