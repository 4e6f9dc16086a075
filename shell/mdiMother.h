#pragma once

#include "frame/clsMenuSettings.h"
#include "shell/SingleInstance.h"
#include "session_state/cSplitDDC.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

namespace ctl { class CommandBar; }
namespace ctl { class CommandBarButton; }
namespace ctl { class ExplorerBar; }
namespace ctl { class ExplorerBarItem; }
namespace ctl { class ImageList; }
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class IChildWindow;
namespace ado { class Recordset; }

// The program's MDI frame window: menus, the command bar, the explorer side
// bar with the saved connections, the splitter beside it and the status line.
// Its code is split by concern: construction and layout (mdiMother.cpp),
// menus (mdiMother_Menus.cpp), start-up, settings, the command line and
// shut-down (mdiMother_Startup.cpp), the bars and opening a connection
// (mdiMother_Bars.cpp).
class mdiMother : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMother(QWidget *parent = nullptr);
    ~mdiMother() override;

    // The program's main window (the one created last), or null.
    static mdiMother *Instance();

    // The start-up sequence with the program's arguments. False when the
    // program must end at once, with StartExitCode() as its exit status, 1,
    // after telling the user: another instance is running, or the
    // single-instance lock could not be taken.
    bool MDIForm_Load(const QStringList &arguments);
    int StartExitCode() const { return m_startExitCode; }
    // A database the start-up saves a connection named "Sample" to when no
    // connection file exists yet, once it knows no other instance runs.
    QString SampleDatabase;

    // Enables or disables the fourteen menus that need a database connection.
    void SetSchemaMenuEnabled(bool Value);

    // Handles the arguments (a query file and switches, or "LU" and a date)
    // and returns the SQL editor it opened, or null.
    QWidget *HandleCommandLine(const QStringList &arguments);
    // Files dropped on the window: the first as a query file, the text of the
    // others appended to the editor opened for it.
    void MDIForm_OLEDragDrop(const QStringList &files);

    // Window settings and the connection file. SaveSettings tells the user
    // when the connection file could not be written and returns false when
    // the user then keeps the program open.
    void LoadSettings();
    bool SaveSettings();
    // Asks every child before closing any; false when one of them refused
    // (it asked and the user kept it): every child then stays open.
    bool CloseAllChildForms();

    void BuildExplorerBar();
    void BuildCommandBar();
    // Opens the saved connection of a side-bar item; returns the SQL editor it
    // opened (holding strSQL when given), or null.
    QWidget *ConnectTo(ctl::ExplorerBarItem *item, const QString &strSQL);
    // Adds a side-bar item for a saved connection.
    ctl::ExplorerBarItem *AddConnectionItem(const QString &name);
    // The global connection went with its server: its side-bar item shows
    // it closed until ConnectionReopened.
    void ConnectionLost();
    void ConnectionReopened();

    // Adds the side bar's update notice for a patch posted on patchDate
    // unless that date is earlier than the build time stamp; true when the
    // patch is new. A text that is not a date adds nothing and gives false.
    bool ShowUpdateNotice(const QString &patchDate);

    // Panel 1 of the status bar.
    QString StatusText() const;
    void SetStatusText(const QString &text);

    // The Tag of a menu or menu item by name ("mnuDBTables", "mnuViews",
    // "mnuGenerateASP", ...): the object a command of that menu acts on.
    QString Tag(const QString &name) const;
    void SetTag(const QString &name, const QString &value);
    // The menus whose Tag names the table or the view a command acts on.
    static inline const QString kTablesTag = QStringLiteral("mnuDBTables");
    static inline const QString kViewsTag = QStringLiteral("mnuViews");
    // The object a database command acts on: the menu's Tag when filled,
    // else the name the user picks from the global connection's tables
    // and/or views ("" when cancelled).
    QString TakeObject(const QString &tagName, bool showViews, bool showTables, const QString &extraItem = {});

    // Schema-rowset views (mdiMother_SchemaViews.cpp). ShowSchema shows a
    // whole rowset of the global connection in a new result window and lets
    // its errors reach the caller; ShowSpecificSchema shows a rowset for the
    // table in the "mnuDBTables" Tag or the one picked (or all tables) in a
    // new list-grid window, true when the window came up.
    void ShowSchema(int Schema, const QString &Caption);
    void ShowInHierarchy(const std::shared_ptr<ado::Recordset> &Rec, const QString &Caption);
    bool ShowSpecificSchema(int Schema, const QString &Caption, const QString &FilterField, bool ShowErrors);
    // A recordset's rows from its current one on in a new list-grid window;
    // null without a connection.
    QWidget *ShowRecordset(const std::shared_ptr<ado::Recordset> &rs, const QString &Caption);

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // A menu item (or sub-menu) by its name, such as "mnuSQL"; null if unknown.
    QAction *MenuItem(const QString &name) const { return m_menuItems.value(name); }
    QMenu *Menu(const QString &name) const { return m_menus.value(name); }
    // The connection string of the connection opened last.
    QString CurrentConnectionString() const { return m_currentConnection; }
    bool RookieShown() const { return m_blnRookieShown; }
    // The side bar's width the user set (stored, kept in a narrow window)
    // and the left of the splitter as laid out, in twips.
    long SideBarWidth() const;
    long SplitLeft() const;

    // The active child's menu flags. Read while empty, it makes an all-False
    // object; it is never emptied, so after the last child has closed it
    // still holds the flags of the child that was active last.
    MenuSettingsPtr MS();
    void SetMS(MenuSettingsPtr settings) { m_MS = std::move(settings); }
    // The active MDI child (kept while a menu or dialog has the focus), or null.
    QWidget *ActiveForm() const;

    // Controls, named as the program's other parts know them.
    ctl::ExplorerBar *eb;
    ctl::CommandBar *cb;
    QFrame *picSplit;
    ctl::ImageList *ilsIcons;
    ctl::ImageList *ilsTitles;

public slots:
    // Commands the bars run.
    void mnuConn_Click();
    void mnuSQL_Click();
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuPrint_Click();
    void mnuFind_Click();
    void mnuExit_Click();
    void mnuFile_Click();
    // Drop-down handlers: they enable the menu's items from MS.
    void mnuEdit_Click();
    void mnuChartMain_Click();
    void mnuDBTables_Click();
    void mnuScripts_Click();

    // Connection, window, help and update commands.
    void mnuDeleteConn_Click();
    void mnuViewCS_Click();
    void mnuGenCS_Click();
    void mnuAboutUS_Click();
    void mnuShowHelp_Click();
    void mnuFileAssociation_Click();
    void mnuOptions_Click();
    void mnuUpdates_Click();
    void mnuSuggestion_Click();
    // Sends the browser to the patch; raises rt::Error when it cannot.
    void DownloadPatch();
    // Database commands on the global connection's tables and views.
    void mnuBrowesTable_Click();
    void mnuClearTable_Click();
    void mnuDropTable_Click();
    void mnuDropView_Click();
    void mnuTableLinks_Click();
    void mnuStructureTree_Click();
    void mnuTableDiagram_Click();
    void mnuViewBrowesData_Click();
    void mnuInsert_Click();
    void mnuImport_Click();
    void nmuImportTableData_Click();
    void mnuExportTable_Click();

    void eb_ItemClick(ctl::ExplorerBarItem *item);
    void eb_ItemRightClick(ctl::ExplorerBarItem *item);
    void cb_ButtonClick(ctl::CommandBarButton *button);

    // Generators (mdiMother_Generators.cpp): templates into the active SQL
    // editor, CREATE TABLE scripts and the server page in text windows, the
    // script mask window.
    void mnuAddTable_Click();
    void mnuAddView_Click();
    void mnuEditTable_Click();
    void mnuDDL_Click();
    void mnuMask_Click();
    void mnuASP_Click();
    void mnuGenerateASP_Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // F1 that no window took opens the help.
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenus();
    // Connects the connection, help and update items to their handlers.
    void connectShellCommands();
    // A new text window in the MDI area showing plain text.
    void showTextWindow(const QString &text, const QString &caption = {});
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut = {});
    // Child windows (mdiMother_Children.cpp): the commands sent to the
    // active child, the one activation dispatcher, the Window menu.
    bool forwardToActiveChild(const std::function<void(IChildWindow &)> &command, const QString &statusBefore = {});
    void connectForward(const QString &item, const std::function<void(IChildWindow &)> &command,
                        const QString &statusBefore = {});
    void buildChildMenus();
    // The database commands' menu items (mdiMother_Database.cpp).
    void connectDatabaseCommands();
    // Clear Table, Drop Table and Drop View.
    void removeObjectCommand(const QString &tagName, bool views, const QString &question, const QString &status,
                             const QString &statement, bool reportCount);
    // Shows a new child window in the MDI area and activates it.
    void showNewChild(QWidget *child);
    // The schema-rowset items of the Tables, Views, Procedures and Database
    // menus, and the list-grid window's maker.
    void connectSchemaViews();
    void showSchemaItem(int Schema, const QString &Caption);
    bool ShowSqlServerIndexes(const QString &strTable);
    bool ShowOracleIndexes(const QString &strTable);
    void mnuTableList_Click();
    void mnuViews_Click();
    void mnuTableIndex_Click();
    // Puts a new child window in the MDI area, hidden; the frame closes with
    // it. showNewChild also shows and activates it.
    QMdiSubWindow *addChildWindow(QWidget *child);
    void buildGeneratorCommands();
    // True when the active child is an SQL editor and took the text.
    bool insertIntoEditor(const QString &text);
    // The hooks and makers of the other rooms (mdiMother_Hooks.cpp).
    void registerRoomHooks();
    // Registers the window for the program-wide routines and follows what they report.
    void followShellEvents();
    void childHandedOver(const MenuSettingsPtr &settings);
    void mnuWindow_Click();
    void tileWindows(Qt::Orientation bands);
    void arrangeIcons();
    void layoutBody();
    void MDIForm_Activate();
    void MDIForm_Resize();
    void picSplit_MouseDown(QMouseEvent *event);
    void setSideBarWidth(long twips);
    int widestSideBar() const;
    void showRookie();
    QList<QWidget *> programWindows() const;
    void refreshWindowsForConnection(const QString &name, bool &editorExists);
    void closeWhenIdle();

    QMdiArea *m_mdiArea;
    QWidget *m_body;
    QLabel *m_status;
    QHash<QString, QAction *> m_menuItems;
    QHash<QString, QMenu *> m_menus;
    // Pixels of the MDI area that the side bar never covers: the splitter's
    // right margin keeps a drag out of them, and a stored split is laid out
    // short of them.
    static constexpr long kClientRoomPixels = 150;
    cSplitDDC m_split;
    SingleInstance m_instance;
    int m_startExitCode = 0;
    bool m_blnSplitDrag = false;
    bool m_blnRookieShown = false;
    bool m_exiting = false;
    long m_sideBarWidth = 2500; // twips
    QString m_currentConnection;
    // Side-bar items of connections lost with the server.
    QStringList m_lostConnections;
    // A close was asked for while the program waited for the server.
    bool m_closeWhenIdle = false;
    MenuSettingsPtr m_MS;
    QList<QAction *> m_windowListItems;
};
