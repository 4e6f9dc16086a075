#pragma once

#include "frame/IChildWindow.h"
#include "platform/ado/Dbms.h"
#include "sql_text/AlteringVerdict.h"
#include "session_state/cSplitDDC.h"
#include "session_state/modMain.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/InputHold.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVariant>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ctl { class CommandBar; }
namespace ctl { class CommandBarButton; }
namespace ctl { class ExplorerBar; }
class clsStringHistory;
class clsBraceStacker;
class frmFind;
class QFrame;
class QMdiArea;
class QMimeData;
class QMdiSubWindow;
class QProgressBar;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class frmHirarchy;
class ucIconMaker;
namespace halyard { class clsFieldDef; class clsFields; }
namespace halyard { using FieldsPtr = std::shared_ptr<clsFields>; }
namespace ado { class Connection; }
namespace rt { class Error; }
namespace ctl { class RichTextBox; }
namespace ctl { class ListView; }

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
    ctl::ListView *lvQuickList = nullptr;
    QProgressBar *PB = nullptr;
    // The tree's pictures, and the watermark of the history group.
    ucIconMaker *imDB = nullptr;
    QLabel *picHistoryWM = nullptr;
    QLabel *picLogWM = nullptr;
    // The tables and views expanded in this window, in order: Name the
    // node's text, FKTable its key.
    std::unique_ptr<halyard::clsFields> HistoryList;

    // The result window that single statements reuse.
    QPointer<frmHirarchy> ResultWindow;

    // The loading steps; the creator runs them once ConnName is set.
    void Form_Load();

    // The window's part of the main window's protocol.
    MenuSettingsPtr MenuSettings() override { return m_menuSettings; }
    void Form_Activate() override;
    void Form_Deactivate() override;
    // A history entry of the side bar: selects, shows and expands its node.
    void DynaMenuItemClick(ctl::ExplorerBarItem *itm) override;

    // Colours txtSQL again: after an ordinary edit only the caret's line
    // (BulkSelection 0), the visible part (1) or about 128 characters either
    // side of the caret (2); forced without a selection, the whole text; a
    // user selection, just that. Does nothing while KillFix is set unless
    // forced, and when the text length is unchanged unless told not to check.
    void FixText(bool ForceFix = false, bool CheckForChanges = true, int BulkSelection = 2);
    // Asks for a token and breaks the whole text onto a new line before it.
    void LineFeedBreak();
    // Lays the selection, or the whole text, out one clause per line.
    void FormatSQLText();
    // Checks the working text's statements without running them and shows
    // the errors in an "Error Log" window (or says that there were none).
    void CheckSyntax();
    // The working text as string-building program code: on the clipboard,
    // or coloured in a window of its own.
    void CopyAsCodeString();
    void ShowCodeString();
    // Milliseconds of a monotonic clock; Up, Down and Enter colour at most
    // once per LineFixInterval of it. Tests replace it.
    std::function<qint64()> MonotonicMs;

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
    // Puts back the last snapshot of the text, colours and selection.
    void mnuUndo() override;
    // Find and Replace on the text (or, when the object tree had the focus
    // last, on the tree); both menus open the same dialog.
    void mnuFind() override;
    void mnuReplace();
    // Shows how the delimiters of one kind pair up, group after group:
    // 0 parentheses, 1 square brackets, 2 curly braces, 3 single quotes,
    // 4 double quotes (any other value parentheses). The text is locked for
    // the run and put back as it was at its end; Esc, a key typed or any
    // command that writes the text ends the run at once.
    void Parse(int &intType) override;

    // Editing commands (frmSQL_Editing.cpp). CommentIn and RemoveComment put
    // "--" in front of, or take it from, the caret's line or every selected
    // line; InsertString appends text after a blank line, InsertText puts it
    // at the caret (in front of everything, on a line of its own, at 0).
    void mnuPrint() override;
    void CommentIn();
    void RemoveComment();
    void InsertString(const QString &strText) override;
    void InsertText(const QString &strText);
    void mnuSelectAll() override;
    void mnuPaste() override;
    void mnuCopy() override;
    // With nothing selected the whole text is cut.
    void mnuCut() override;
    void mnuSave() override;
    void mnuOpen() override;
    // Both start the run and return its result when it ended within the
    // call; a run that goes on returns true and reports through RunFinished.
    bool RunSQL();
    bool RunSQL_Trans();
    void SaveState() override;
    void RefreshForm(const QString &NewConnName) override;
    void ToolBar(ctl::CommandBarButton *Button) override;
    // Opens the query designer on the table or view selected in the object
    // tree and appends the statement it builds, selected.
    void RunWizard();

protected:
    void closeEvent(QCloseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class frmSQLTestAccess;

    void Form_QueryUnload();
    // The window itself (not one of its controls) lost the focus.
    void Form_LostFocus();
    void Form_Resize();
    void Form_KeyDown(int &KeyCode, int Shift);
    void Form_KeyUp(int &KeyCode, int Shift);

    // Block indent (0) and outdent (1) of the caret's line or the selected lines.
    void IndentLines(int direction);
    // Replaces the text from start to end (CR LF positions) in one write,
    // with colouring requests held back meanwhile.
    void rewriteRange(long long start, long long end, const QString &with);
    // Applies edit to each selected line (the caret's line when nothing is
    // selected) in one write; gives the block's start and its new text.
    std::pair<long long, QString> rewriteSelectedLines(const std::function<void(QString &)> &edit);
    bool TabPressed = false;
    QString QueryFileName;
    // How the query file was written when it was opened: saving it writes
    // the same line breaks, byte-order mark and encoding.
    rt::TextFileForm QueryFileForm;
    // Whether the editor shows the file exactly as it was read.
    bool QueryFileHeldWhole = true;

    // Completion list (frmSQL_Completion.cpp): keywords and the tree's
    // names, sorted without regard to case; filled by each load.
    void FillQuickList();
    void ShowQuickList();
    void ShowQuickListInPlace();
    QString GetWordAtCaret() const;
    void SelectQuickListMatch(const QString &prefix, bool &found);
    void PreselectQuickList();
    QString ReplaceWordAtCaret(const QString &entry, long long *caretAfter = nullptr) const;
    void AcceptQuickList();
    void CloseQuickList(bool focusEditor);
    bool lvQuickList_KeyDown(int KeyCode);
    QObject *m_quickListKeys = nullptr;

    // Brace matching (frmSQL_Braces.cpp).
    void startBraceRun(const QString &open, const QString &close);
    void tmrParseBrackets_Timer();
    bool braceRunning() const;
    // Ends a run at once, its text put back without highlight.
    void endBraceRun();
    // A key pressed during a run ends it; true when the key (Esc) did only that.
    bool braceRunKey(int KeyCode);
    void showBraceStep(const QString &rtf);
    std::unique_ptr<clsBraceStacker> m_braces;
    QTimer tmrParseBrackets;
    long long m_braceStep = 0;
    bool m_lockedBeforeRun = false;
    bool m_inBraceStep = false;
    // The plain text the run shows; a run finding another ends without restoring.
    QString m_braceText;

    // The object tree (frmSQL_ObjectTree.cpp): its load, the column details
    // that arrive from the recordset server, tool tips, copy, the object
    // menus and the search.
    void LoadTree();
    void tv_Collapse(QTreeWidgetItem *Node);
    void tv_Expand(QTreeWidgetItem *Node);
    void tv_KeyDown(int KeyCode, int Shift);
    void tv_KeyUp(int KeyCode, int Shift);
    void tv_MouseDown(const QPoint &pos);
    void tv_MouseMove(const QPoint &pos);
    void tv_MouseUp(int Button, const QPoint &pos, const QPoint &globalPos);
    bool tvViewportEvent(QEvent *event);
    void HalydDef_GotTableDefinition(const halyard::FieldsPtr &FD, const QVariant &NodeRef);
    void FindInTree();
    // Shows a node by its image key.
    void setNodeImage(QTreeWidgetItem *node, const QString &key);
    // The reader of each table or view whose columns are on their way, by
    // node key: one request per table, each answer to its own node.
    QHash<QString, QPointer<halyard::clsFieldDef>> m_definitionRequests;
    // Counts the tree's loads; an answer meant for an earlier tree is dropped.
    quint64 m_treeLoad = 0;

    // The history group of the side bar (frmSQL_History.cpp).
    void AddHistoryItem(const QString &Text, const QString &Key);
    void RefreshHistoryBar(bool Force);
    static QPixmap HistoryWatermark();
    static QPixmap LogWatermark();

    // Find and replace on txtSQL (frmSQL_Find.cpp).
    void FindInText();
    frmFind &findDialog();
    std::unique_ptr<frmFind> m_findDialog;

    // Colouring and undo (frmSQL_Colouring.cpp).
    void SelectVisibleLines();
    // The steps of FixText: the part of the text to colour, and what it
    // leaves alone.
    void selectCaretLine(long long L);
    void selectAroundCaret(long long S0, long long L);
    static bool isBlankSelection(const QString &selected);
    void replaceLeadingTab();
    long long GetLinesPerPage() const;
    void txtSQL_Change();
    void txtSQL_KeyDown(int &KeyCode, int Shift);
    void txtSQL_KeyPress(int &KeyAscii);
    void txtSQL_KeyUp(int &KeyCode, int Shift);
    // A Tab keystroke keeps the focus in the editor once; a click elsewhere
    // is never held back by it.
    void txtSQL_Validate(bool &Cancel);
    bool m_focusLeavesByTab = false;
    void txtSQL_MouseUp(int Button, int Shift, double X, double Y);
    static void txtSQL_OLEDragOver(const QMimeData *Data, int &Effect);
    // Drops (frmSQL_Drop.cpp): files are appended; a table or view dragged
    // from the tree becomes a statement skeleton at the caret, another node
    // its name; text from anywhere else is refused.
    void txtSQL_OLEDragDrop(const QMimeData *Data, int &Effect);
    bool insertDroppedNode();
    // A node dragged from the tree goes as its text; true when the event
    // started a drag.
    bool treeDragEvent(QEvent *event);
    QPoint m_treePressAt;
    bool m_treePressed = false;
    // The mouse button mask of the right button.
    static constexpr int kRightButton = 2;
    clsStringHistory &history();
    // Records the text, colours and selection as they are now for Undo.
    void recordUndo();
    std::unique_ptr<clsStringHistory> m_history;
    long long m_fixedLength = 0;
    bool m_inFixText = false;
    qint64 LastLineFix = 0;
    bool m_lineFixed = false;

    // Execution (frmSQL_Execution.cpp).
    QString GetSQLText() const;
    QString GetCurrentBlock() const;
    // The same, the text read as the session reads it.
    QString GetSQLText(const sqlgrammar::Reading &reading) const;
    QString GetCurrentBlock(const sqlgrammar::Reading &reading) const;
    std::pair<qsizetype, qsizetype> currentBlock(const QString &text, const sqlgrammar::Reading &reading) const;
    // The text from `from` for `length` characters as the statement sent
    // carries it: a line separator of the file inside a literal or a quoted
    // name as the file holds it.
    QString asFileHolds(const QString &text, qsizetype from, qsizetype length,
                        const sqlgrammar::Reading &reading) const;
    void ClearLog();
    void PrepareLogBar();
    void AddLogEntry(const QString &text);
    void flushLog();
    struct PendingRun {
        QStringList statements;
        int next = 0;
        bool transaction = false;
        bool result = true;
        // How many statements that change data the next call may carry.
        int stretch = 64;
        // Set once BeginTrans has succeeded: a stop then rolls back.
        bool transactionOpen = false;
        // Whether each statement changes data, once asked (-1 before).
        QVector<qint8> altering;
        // The connection the run began on, and how its session reads SQL.
        std::shared_ptr<ado::Connection> connection;
        sqlgrammar::Reading reading;
        // Marks the connection while the transaction is open, so that other
        // windows' commands do not write inside it.
        std::unique_ptr<modMain::TransactionHold> hold;
        // The user's keys wait for the run's end, then arrive in order: the
        // run turns the event loop between its statements, and a key must
        // not change the text or start a command under it. Clicks pass (a
        // close of the window stops the run).
        std::unique_ptr<rt::InputHold> input;
    };
    // F5 in a result window this editor opened.
    void rerunFromResultWindow();
    struct PreparedRun {
        QStringList statements;
        sqlgrammar::AlteringVerdict verdict;
    };
    static PreparedRun prepareRun(const QString &text, const sqlgrammar::Reading &reading);
    bool confirmAltering(bool altering);
    bool beginRun(bool transaction);
    std::optional<bool> startRun(const std::shared_ptr<PendingRun> &run, PreparedRun prepared,
                                 const QElapsedTimer &started);
    bool connectionHeldByAnotherRun(bool transaction) const;
    void continueRun();
    void runSlice(const QElapsedTimer &slice);
    void stopRun();
    void failTransaction(const rt::Error &error, PendingRun &run);
    void runStatement(const QString &statement, bool single);
    void runStatementInTransaction(const QString &statement);
    int alteringStretchEnd(PendingRun &run) const;
    int executeAltering(PendingRun &run, int end, qint64 budgetMs);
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
    // The main window's Run button takes clicks: false while the editor
    // has locked its buttons (it is not the active window). True without
    // a command bar.
    bool runButtonEnabled() const;
    // A log line cut at the side bar's edge shows whole as its tip.
    bool logLineTip(QObject *watched, QEvent *event);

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
    // Since the run's log lines last reached the side bar.
    QElapsedTimer m_sinceLogFlush;
    bool m_lastRunResult = true;
    QStringList m_pendingLog;
};
