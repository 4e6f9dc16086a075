#include "editor/frmSQL.h"

#include "editor/clsBraceStacker.h"
#include "editor/clsStringHistory.h"
#include "editor/frmFind.h"
#include "editor/ucIconMaker.h"
#include "editor/modSQLMaipulation_Analysis.h"
#include "frame/ChildActivation.h"
#include "frame/WindowMakers.h"
#include "frame/modSkin.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/ListView.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/clsFields.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QProgressBar>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// Design of the window, in twips.
constexpr int kClientWidth = 10665;
constexpr int kClientHeight = 7515;
constexpr int kTreeWidth = 3135;
constexpr int kSplitLeft = 3240;
constexpr int kSplitWidth = 50;
constexpr int kProgressHeight = 135;
// The window is never made smaller than this (outer size, twips).
constexpr int kMinWidth = 7800;
constexpr int kMinHeight = 3000;
// The splitter keeps this far from the window's left and right edges (pixels).
constexpr long kSplitBorder = 10;
constexpr long kSplitBorderRightAfterLayout = 50;
// Command-bar buttons that belong to the editor carry this ItemData.
constexpr int kEditorButtons = 1;
constexpr int kKeyX = 88;

// The key code of function key n.
constexpr int fKey(int n) { return ctl::KeyCodes::F1 + n - 1; }

int pxX(int twips) { return rt::TwipsToPixelsX(twips); }
int pxY(int twips) { return rt::TwipsToPixelsY(twips); }

} // namespace

frmSQL::frmSQL(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("SQL Analyzer"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The window takes part in the refresh after another connection opens.
    setProperty("Tag", QStringLiteral("1"));
    resize(pxX(kClientWidth), pxY(kClientHeight));

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setGeometry(0, 0, pxX(kTreeWidth), pxY(7455));

    picSplit = new QFrame(this);
    picSplit->setObjectName(QStringLiteral("picSplit"));
    picSplit->setGeometry(pxX(kSplitLeft), 0, pxX(kSplitWidth), pxY(8175));

    txtSQL = new ctl::RichTextBox(this);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSizeF(9.75);
    txtSQL->SetFont(courier);
    txtSQL->setGeometry(pxX(3480), 0, pxX(7095), pxY(7455));

    lvQuickList = new ctl::ListView(this);
    lvQuickList->setObjectName(QStringLiteral("lvQuickList"));
    lvQuickList->AddColumnHeader(QStringLiteral("Fields"));
    lvQuickList->hide();

    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setGeometry(0, pxY(7320), pxX(kTreeWidth), pxY(kProgressHeight));
    PB->hide();

    imDB = new ucIconMaker(this);
    imDB->hide();
    picHistoryWM = new QLabel(this);
    picHistoryWM->setObjectName(QStringLiteral("picHistoryWM"));
    picHistoryWM->setPixmap(HistoryWatermark());
    picHistoryWM->hide();
    picLogWM = new QLabel(this);
    picLogWM->setObjectName(QStringLiteral("picLogWM"));
    picLogWM->setPixmap(LogWatermark());
    picLogWM->hide();
    connect(tv, &QTreeWidget::itemExpanded, this, &frmSQL::tv_Expand);
    connect(tv, &QTreeWidget::itemCollapsed, this, &frmSQL::tv_Collapse);
    // The tip follows the node under the pointer, buttons down or not.
    tv->viewport()->setMouseTracking(true);
    tv->viewport()->installEventFilter(this);

    // The editor's own Tab handling comes first: it inserts the Tab or
    // indents by itself, and the window's preview then discards the key.
    connect(txtSQL, &ctl::RichTextBox::KeyDown, this, [this](int &k, int s) { txtSQL_KeyDown(k, s); });
    // The window sees every key before its controls do.
    connect(txtSQL, &ctl::RichTextBox::KeyDown, this, [this](int &k, int s) { Form_KeyDown(k, s); });
    connect(txtSQL, &ctl::RichTextBox::KeyUp, this, [this](int &k, int s) { Form_KeyUp(k, s); });
    connect(txtSQL, &ctl::RichTextBox::Change, this, &frmSQL::txtSQL_Change);
    // A paste by keys is one change for Undo, as Edit > Paste is.
    connect(txtSQL, &ctl::RichTextBox::Pasting, this, &frmSQL::recordUndo);
    connect(txtSQL, &ctl::RichTextBox::KeyPress, this, [this](int &k) { txtSQL_KeyPress(k); });
    connect(txtSQL, &ctl::RichTextBox::KeyUp, this, [this](int &k, int s) { txtSQL_KeyUp(k, s); });
    connect(txtSQL, &ctl::RichTextBox::Validate, this, &frmSQL::txtSQL_Validate);
    connect(txtSQL, &ctl::RichTextBox::MouseUp, this, &frmSQL::txtSQL_MouseUp);
    connect(txtSQL, &ctl::RichTextBox::OLEDragOver, this,
            [](const QMimeData *Data, int &Effect, int, int, double, double, int) { txtSQL_OLEDragOver(Data, Effect); });
    connect(txtSQL, &ctl::RichTextBox::OLEDragDrop, this,
            [this](const QMimeData *Data, int &Effect, int, int, double, double) { txtSQL_OLEDragDrop(Data, Effect); });
    tv->installEventFilter(this);
    picSplit->installEventFilter(this);
    // Undo belongs to the editor's own history, not to the text box; Ctrl+Z
    // and Ctrl+A reach the Edit menu (see eventFilter).
    txtSQL->SetOwnUndo(false);
    txtSQL->installEventFilter(this);

    m_runTimer.setSingleShot(true);
    m_runTimer.setInterval(0);
    connect(&m_runTimer, &QTimer::timeout, this, &frmSQL::continueRun);
}

frmSQL::~frmSQL()
{
    stopRun();
    // The list outlives this part of the window: its focus and key events
    // must not reach a window already half destroyed.
    delete m_quickListKeys;
    m_quickListKeys = nullptr;
}

void frmSQL::Form_Load()
{
    rt::SkipErrors({
        [this] { HistoryList = std::make_unique<halyard::clsFields>(); },
        [this] {
            m_menuSettings = std::make_shared<clsMenuSettings>();
            for (bool clsMenuSettings::*flag :
                 {&clsMenuSettings::blnCanOpen, &clsMenuSettings::blnCanSave, &clsMenuSettings::blnCanPrint,
                  &clsMenuSettings::blnSelectAll, &clsMenuSettings::blnFind, &clsMenuSettings::blnCopy,
                  &clsMenuSettings::blnCut, &clsMenuSettings::blnPaste, &clsMenuSettings::blnUndo,
                  &clsMenuSettings::blnReplace})
                (*m_menuSettings).*flag = true;
        },
        [this] {
            Splitter.SetSplitObject(picSplit);
            Splitter.SetOrientation(cSplitDDC::Vertical);
            Splitter.SetBorder(cSplitDDC::BorderLeft, kSplitBorder);
            Splitter.SetBorder(cSplitDDC::BorderRight, kSplitBorder);
        },
        [this] { LoadTree(); },
        [this] { FillQuickList(); },
        [this] {
            for (const char *folder : {"Views", "Tables"})
                if (QTreeWidgetItem *node = modMain::FindNode(tv, QString::fromLatin1(folder)))
                    node->setExpanded(true);
        },
        [this] { modSkin::ApplySkin(this); },
        [this] {
            const clsConns::Entry entry = modMain::gConns().Item(ConnName);
            if (!entry)
                return;
            KillFix = true;
            txtSQL->SetText(entry->SQL);
            KillFix = false;
            FixText(true, true, 2);
        },
    });
}

QWidget *frmSQL::mainWindow() const
{
    QMdiArea *area = mdiArea();
    return area ? area->window() : nullptr;
}

ctl::CommandBar *frmSQL::commandBar() const
{
    QWidget *w = mainWindow();
    return w ? w->findChild<ctl::CommandBar *>(QStringLiteral("cb")) : nullptr;
}

ctl::ExplorerBar *frmSQL::explorerBar() const
{
    QWidget *w = mainWindow();
    if (!w)
        w = window();
    return w ? w->findChild<ctl::ExplorerBar *>(QStringLiteral("eb")) : nullptr;
}

QMdiSubWindow *frmSQL::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

QMdiArea *frmSQL::mdiArea() const
{
    QMdiSubWindow *sub = subWindow();
    return sub ? sub->mdiArea() : nullptr;
}

// A result window comes up behind the editor: the editor stays the active
// window, with the keyboard and its log, until the user moves on.
void frmSQL::showChild(QWidget *child)
{
    if (QMdiArea *area = mdiArea()) {
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget());
        if (!sub || sub->mdiArea() != area) {
            sub = area->addSubWindow(child);
            sub->setAttribute(Qt::WA_DeleteOnClose);
        }
        // The area activates every window it shows; the editor takes the
        // activation back without going through its deactivation, which
        // would drop its log.
        QMdiSubWindow *mine = subWindow();
        const bool wasActive = mine && area->activeSubWindow() == mine;
        QPointer<QWidget> focused = QApplication::focusWidget();
        {
            ChildActivation::Hold hold(area);
            sub->show();
            if (wasActive && area->activeSubWindow() != mine)
                area->setActiveSubWindow(mine);
        }
        if (focused && isAncestorOf(focused))
            focused->setFocus(Qt::OtherFocusReason);
    } else {
        child->setAttribute(Qt::WA_ShowWithoutActivating);
        child->show();
    }
}

void frmSQL::setEditorButtonsLocked(bool locked)
{
    ctl::CommandBar *cb = commandBar();
    if (!cb)
        return;
    cb->SetRedraw(false);
    for (ctl::CommandBarButton *b : cb->findChildren<ctl::CommandBarButton *>()) {
        if (b->ItemData() == kEditorButtons)
            b->SetLocked(locked);
    }
    cb->SetRedraw(true);
}

bool frmSQL::runButtonEnabled() const
{
    ctl::CommandBar *cb = commandBar();
    ctl::CommandBarButton *run = cb ? cb->Button(QStringLiteral("SQLRun")) : nullptr;
    return !run || !run->Locked();
}

bool frmSQL::logLineTip(QObject *watched, QEvent *event)
{
    auto *lines = qobject_cast<ctl::ExplorerBarLines *>(watched);
    if (!lines || event->type() != QEvent::ToolTip)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    const int line = lines->LineAt(help->pos());
    if (line < 0)
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), lines->Line(line), lines);
    return true;
}

void frmSQL::Form_Activate()
{
    m_active = true;
    rt::SkipErrors({
        [this] { RefreshHistoryBar(false); },
        [this] { setEditorButtonsLocked(false); },
        [this] {
            ctl::CommandBar *cb = commandBar();
            if (!cb)
                return;
            if (ctl::CommandBarButton *split = cb->Button(QStringLiteral("SQLSplit")))
                SplitWindow = split->Checked();
            if (ctl::CommandBarButton *multi = cb->Button(QStringLiteral("SQLMulti")))
                MultiWindow = multi->Checked();
        },
    });
}

void frmSQL::Form_Deactivate()
{
    // A window that closed while active has already let go of its bars.
    if (!m_active)
        return;
    m_active = false;
    rt::SkipErrors({
        [this] {
            if (ctl::ExplorerBar *eb = explorerBar())
                eb->RemoveGroup(QStringLiteral("DYNA"));
        },
        [this] { setEditorButtonsLocked(true); },
        [this] { ClearLog(); },
    });
}

void frmSQL::Form_QueryUnload()
{
    rt::SkipErrors({
        [this] {
            if (const clsConns::Entry entry = modMain::gConns().Item(ConnName))
                entry->SQL = txtSQL->Text();
        },
        [this] {
            if (ctl::ExplorerBar *eb = explorerBar())
                eb->RemoveGroup(QStringLiteral("DYNA"));
        },
    });
}

void frmSQL::Form_LostFocus()
{
    rt::SkipErrors({[this] {
        if (ctl::ExplorerBar *eb = explorerBar())
            eb->RemoveGroup(QStringLiteral("DYNA"));
    }});
}

// Only the window's own focus counts: a control of the window that loses
// the focus (the text to the side bar's history) leaves the group in place,
// and so does the focus going on from the window to one of its controls.
void frmSQL::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    QWidget *next = QApplication::focusWidget();
    if (!next || !isAncestorOf(next))
        Form_LostFocus();
}

void frmSQL::closeEvent(QCloseEvent *event)
{
    // Closing ends a long run between two statements.
    stopRun();
    Form_QueryUnload();
    if (m_active)
        Form_Deactivate();
    event->accept();
}

void frmSQL::SaveState()
{
    Form_QueryUnload();
}

void frmSQL::RefreshForm(const QString &NewConnName)
{
    // The text of a run under way was meant for the connection it began on.
    stopRun();
    SaveState();
    // The caption names the connection the window runs on: a caption left
    // on the old name would have the user run a change on the wrong database.
    if (NewConnName != ConnName)
        setWindowTitle(QStringLiteral("SQL Analyzer: [") + NewConnName + QStringLiteral("]"));
    ConnName = NewConnName;
    Form_Load();
}

QSize frmSQL::sizeHint() const
{
    return QSize(pxX(kClientWidth), pxY(kClientHeight));
}

void frmSQL::fitIntoArea()
{
    QMdiSubWindow *sub = subWindow();
    QMdiArea *area = mdiArea();
    if (!sub || !area || sub->isMaximized() || sub->isMinimized()) {
        m_keepFitted = false;
        return;
    }
    const QSize room = area->viewport()->size();
    const QSize frame = sub->size() - size();
    const QSize outer = (sizeHint() + frame).boundedTo(room);
    const QPoint at(qBound(0, sub->x(), qMax(0, room.width() - outer.width())),
                    qBound(0, sub->y(), qMax(0, room.height() - outer.height())));
    m_fitted = QRect(at, outer);
    sub->setGeometry(m_fitted);
}

void frmSQL::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownBefore) {
        m_shownBefore = true;
        // A main window shown together with its first editor still settles
        // its size and bars after this, so the editor follows the area until
        // it is moved or sized by anyone else.
        if (QMdiArea *area = mdiArea()) {
            m_keepFitted = true;
            area->viewport()->installEventFilter(this);
            subWindow()->installEventFilter(this);
        }
        fitIntoArea();
        // The keyboard starts in the query text, not in the tree.
        txtSQL->setFocus(Qt::OtherFocusReason);
    }
}

void frmSQL::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmSQL::Form_Resize()
{
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : static_cast<QWidget *>(this);
    if (outer->isMinimized())
        return;
    rt::SkipErrors({
        [&] {
            const int minW = pxX(kMinWidth);
            const int minH = pxY(kMinHeight);
            if (outer->height() < minH || outer->width() < minW)
                outer->resize(qMax(outer->width(), minW), qMax(outer->height(), minH));
        },
        [this] {
            const int w = width();
            const int h = height();
            picSplit->setGeometry(picSplit->x(), 0, picSplit->width(), h);
            const int editorLeft = picSplit->x() + picSplit->width();
            txtSQL->setGeometry(editorLeft, 0, qMax(0, w - editorLeft), h);
            tv->setGeometry(0, 0, picSplit->x(), h);
            PB->setGeometry(tv->x(), tv->height() - PB->height(), tv->width(), PB->height());
        },
        [this] { Splitter.SetBorder(cSplitDDC::BorderRight, kSplitBorderRightAfterLayout); },
    });
}

bool frmSQL::eventFilter(QObject *watched, QEvent *event)
{
    if (m_keepFitted && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        QMdiArea *area = mdiArea();
        if (area && watched == area->viewport() && event->type() == QEvent::Resize)
            fitIntoArea();
        else if (watched == subWindow() && subWindow()->geometry() != m_fitted)
            m_keepFitted = false;
    }
    if (logLineTip(watched, event))
        return true;
    if (watched == txtSQL && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->matches(QKeySequence::SelectAll)) {
            // Not claimed by the text box: the main window's shortcut runs.
            event->ignore();
            return true;
        }
    }
    if (watched == txtSQL && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        m_focusLeavesByTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    }
    if (watched == picSplit && event->type() == QEvent::MouseButtonPress) {
        Splitting = true;
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        Splitter.SplitterMouseDown(this, rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
        return true;
    } else if (watched == tv && event->type() == QEvent::FocusIn) {
        // Cleared only when the text gets the focus: a menu opened meanwhile
        // still acts on the tree.
        TreeHasFocus = true;
    } else if (watched == txtSQL && event->type() == QEvent::FocusIn) {
        TreeHasFocus = false;
    } else if (watched == tv->viewport()) {
        if (treeDragEvent(event) || tvViewportEvent(event))
            return true;
    } else if (watched == tv && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        int code = ctl::keyCode(*ke);
        const int shift = ctl::shiftMask(ke->modifiers());
        if (event->type() == QEvent::KeyPress) {
            tv_KeyDown(code, shift);
            Form_KeyDown(code, shift);
        } else {
            tv_KeyUp(code, shift);
            Form_KeyUp(code, shift);
        }
        // The tree copies through its own Ctrl, C sequence, not the view's.
        return code == 0 || ke->matches(QKeySequence::Copy);
    }
    return QWidget::eventFilter(watched, event);
}

// The right button offers the main window's Edit menu at the pointer.
void frmSQL::txtSQL_MouseUp(int Button, int Shift, double X, double Y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    if (Button != kRightButton)
        return;
    if (QMenu *edit = window()->findChild<QMenu *>(QStringLiteral("mnuEdit")))
        rt::PopupMenu(*edit, QCursor::pos());
}

// Files and text keep the effect the drag offers; anything else is offered
// as a move, for the drop to decide.
void frmSQL::txtSQL_OLEDragOver(const QMimeData *Data, int &Effect)
{
    if (Data && !Data->hasUrls() && !Data->hasText())
        Effect = ctl::RichTextBox::EffectMove;
}

// While the splitter drags, the mouse is held on the window itself.
void frmSQL::mouseMoveEvent(QMouseEvent *event)
{
    if (Splitting) {
        const QPoint p = event->position().toPoint();
        Splitter.SplitterFormMouseMove(rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
    }
    QWidget::mouseMoveEvent(event);
}

void frmSQL::mouseReleaseEvent(QMouseEvent *event)
{
    Splitting = false;
    const QPoint p = event->position().toPoint();
    if (Splitter.SplitterFormMouseUp(rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y())))
        Form_Resize();
    QWidget::mouseReleaseEvent(event);
}

void frmSQL::Form_KeyDown(int &KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    if (KeyCode == ctl::KeyCodes::Control)
        CtrlDown = true;
    else if (KeyCode == kKeyX && CtrlDown)
        mnuCut();
    else if (KeyCode == ctl::KeyCodes::Tab && !TreeHasFocus)
        KeyCode = 0;
}

void frmSQL::Form_KeyUp(int &KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    rt::SkipErrors({[&] {
        switch (KeyCode) {
        case fKey(2): FormatSQLText(); break;
        case fKey(3): mnuFind(); break;
        case fKey(5): RunSQL(); break;
        case fKey(6): CopyAsCodeString(); break;
        case fKey(7): CheckSyntax(); break;
        case fKey(1): ShowQuickListInPlace(); break;
        case fKey(10): {
            int parentheses = 0;
            Parse(parentheses);
            break;
        }
        case fKey(11): CommentIn(); break;
        case fKey(12): RemoveComment(); break;
        case ctl::KeyCodes::Control: CtrlDown = false; break;
        default: break;
        }
    }});
}

void frmSQL::RunWizard()
{
    const auto &designer = frame::windowMakers().queryDesigner;
    if (!designer)
        return;
    QString table;
    if (QTreeWidgetItem *node = tv->currentItem(); node && node->isSelected() && node->parent()) {
        const QString folder = node->parent()->text(0);
        if (folder == QLatin1String("Tables") || folder == QLatin1String("Views"))
            table = node->text(0);
    }
    QString statement;
    if (designer(table, statement)) {
        // The statement itself is selected, after the two line breaks in
        // front of it: counted from the old end of the text the selection
        // would take in the breaks and leave out the statement's last four
        // characters.
        const qsizetype start = txtSQL->Text().size() + 4;
        txtSQL->SetText(txtSQL->Text() + QStringLiteral("\r\n\r\n") + statement);
        txtSQL->setFocus();
        txtSQL->SetSelStart(start);
        txtSQL->SetSelLength(statement.size());
    }
    // Room below for what the user writes next, also after Cancel.
    const qlonglong selStart = txtSQL->SelStart(), selLength = txtSQL->SelLength();
    txtSQL->SetText(txtSQL->Text() + QStringLiteral("\r\n\r\n"));
    txtSQL->SetSelStart(selStart);
    txtSQL->SetSelLength(selLength);
}

void frmSQL::ToolBar(ctl::CommandBarButton *Button)
{
    if (!Button)
        return;
    setCursor(Qt::WaitCursor);
    const QString command = Button->Key().mid(3);
    rt::SkipErrors({[&] {
        if (command == QLatin1String("Run"))
            RunSQL();
        else if (command == QLatin1String("Trans"))
            RunSQL_Trans();
        else if (command == QLatin1String("VBS"))
            ShowCodeString();
        else if (command == QLatin1String("Brake"))
            LineFeedBreak();
        else if (command == QLatin1String("Struct"))
            FormatSQLText();
        else if (command == QLatin1String("Explain"))
            modSQLMaipulation::ShowExecutionPlan(GetSQLText());
        else if (command == QLatin1String("Syntax"))
            CheckSyntax();
        else if (command == QLatin1String("Wiz"))
            RunWizard();
        else if (command == QLatin1String("Multi"))
            MultiWindow = Button->Checked();
        else if (command == QLatin1String("Split"))
            SplitWindow = Button->Checked();
        else if (command == QLatin1String("Refresh"))
            RefreshForm(ConnName);
        else if (command == QLatin1String("LCase"))
            txtSQL->SetSelText(txtSQL->SelText().toLower());
        else if (command == QLatin1String("UCase"))
            txtSQL->SetSelText(txtSQL->SelText().toUpper());
        else if (command == QLatin1String("CommIn"))
            CommentIn();
        else if (command == QLatin1String("CommOut"))
            RemoveComment();
        else if (command == QLatin1String("TabIn"))
            IndentLines(0);
        else if (command == QLatin1String("TabOut"))
            IndentLines(1);
    }});
    unsetCursor();
}
