#pragma once

#include "frame/IChildWindow.h"
#include "shell/cSplitDDC.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace ctl { class CommandBar; }
namespace ctl { class CommandBarButton; }
namespace ctl { class ExplorerBar; }
class QFrame;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QProgressBar;
class QTreeWidget;
class frmHirarchy;
namespace ado { class Connection; }
namespace rt { class Error; }
namespace ctl { class RichTextBox; }

// The SQL editor: an MDI child that works on one saved connection. The
// schema tree sits on the left, the query text on the right, a splitter bar
// between them. F5 or Run sends the text under the caret to the database:
// statements that change data run at once with an affected-rows log, the
// others go to hierarchical result windows.
//
// The main window it lives in is reached through its children "cb" (the
// command bar, whose "SQL" buttons this window owns while active) and "eb"
// (the explorer side bar, where the window shows its log); without them the
// editor still runs, and there is simply no bar to show.
class frmSQL : public QWidget, public IChildWindow {
    Q_OBJECT
    Q_INTERFACES(IChildWindow)
    Q_PROPERTY(bool KillFix MEMBER KillFix)
    Q_PROPERTY(QString ConnName MEMBER ConnName)
public:
    explicit frmSQL(QWidget *parent = nullptr);
    ~frmSQL() override;

    // The saved connection this window works on; set before Form_Load.
    QString ConnName;
    // Each statement's result goes to a new result window.
    bool MultiWindow = false;
    // Editor and result window share the main window in halves.
    bool SplitWindow = false;
    // While set, colouring requests that are not forced are ignored.
    bool KillFix = false;

    QTreeWidget *tv = nullptr;
    QFrame *picSplit = nullptr;
    ctl::RichTextBox *txtSQL = nullptr;
    QListWidget *lvQuickList = nullptr;
    QProgressBar *PB = nullptr;

    // The result window that single statements reuse.
    QPointer<frmHirarchy> ResultWindow;

    // The loading steps; the creator runs them once ConnName is set.
    void Form_Load();

    // The window's part of the main window's protocol.
    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }
    void Form_Activate() override;
    void Form_Deactivate() override;
    void mnuSelectAll() override;

    // The design client area.
    QSize sizeHint() const override;

    // A run is under way: a long text runs a slice at a time from the event
    // loop, and RunFinished tells its end.
    bool Running() const;

signals:
    // The end of a run, or its stop: false when a statement failed, the
    // transaction was rolled back or the run was stopped.
    void RunFinished(bool result);

public slots:
    // Both start the run and return its result when it ended within the
    // call; a run that goes on returns true and reports through RunFinished.
    bool RunSQL();
    bool RunSQL_Trans();
    void SaveState() override;
    void RefreshForm(const QString &NewConnName) override;
    void ToolBar(ctl::CommandBarButton *Button) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class frmSQLTestAccess;

    void Form_QueryUnload();
    void Form_Resize();
    void Form_KeyDown(int &KeyCode, int Shift);
    void Form_KeyUp(int &KeyCode, int Shift);

    // Execution (frmSQL_Execution.cpp).
    QString GetSQLText() const;
    QString GetCurrentBlock() const;
    void ClearLog();
    void PrepareLogBar();
    void AddLogEntry(const QString &text);
    void flushLog();
    struct PendingRun {
        QStringList statements;
        int next = 0;
        bool transaction = false;
        bool result = true;
        // The connection the run began on.
        std::shared_ptr<ado::Connection> connection;
    };
    bool confirmAltering(const QString &text, const QStringList &statements);
    bool beginRun(bool transaction);
    void continueRun();
    void runSlice(const QElapsedTimer &slice);
    void stopRun();
    void failTransaction(const rt::Error &error, PendingRun &run);
    void runStatement(const QString &statement, bool single);
    void runStatementInTransaction(const QString &statement);
    void executeAltering(const QString &statement);
    frmHirarchy *resultWindowFor(bool reuse);
    void sendToResultWindow(frmHirarchy *window, const QString &statement);

    // The main window's bars and MDI area, when the editor stands in one.
    QWidget *mainWindow() const;
    ctl::CommandBar *commandBar() const;
    ctl::ExplorerBar *explorerBar() const;
    QMdiArea *mdiArea() const;
    QMdiSubWindow *subWindow() const;
    void showChild(QWidget *child);
    // Sizes the MDI frame for the design client area, within the MDI area.
    void fitIntoArea();

    void setEditorButtonsLocked(bool locked);

    cSplitDDC Splitter;
    bool Splitting = false;
    bool CtrlDown = false;
    bool TreeHasFocus = false;
    bool m_active = false;
    bool m_shownBefore = false;
    // Until the frame is moved or sized by anyone else, it follows the MDI
    // area: the design size, as far as the area holds it.
    bool m_keepFitted = false;
    QRect m_fitted;
    // The Edit, File and Print commands the editor offers; set once on load.
    MenuSettingsPtr m_menuSettings;

    std::shared_ptr<PendingRun> m_run;
    QTimer m_runTimer;
    bool m_inRunSlice = false;
    bool m_lastRunResult = true;
    QStringList m_pendingLog;
};
