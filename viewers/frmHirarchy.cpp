#include "viewers/frmHirarchy.h"

#include "frame/modSkin.h"
#include "platform/controls/Animation.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/ipc/clsHalyard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"
#include "viewers/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

namespace {

// Design size of the window's client area, in twips.
constexpr int kHirarchyDesignWidthTwips = 11850;
constexpr int kHirarchyDesignHeightTwips = 5820;
// Grids and the drill-down pane sit this far inside the tab strip (twips).
constexpr int kPaneLeftTwips = 50;
constexpr int kPaneTopTwips = 360;
constexpr int kPaneWidthMarginTwips = 100;
constexpr int kPaneHeightMarginTwips = 700;
constexpr int kHirarchyStatusPanels = 4;
constexpr int kStatusBarHeightTwips = 255;
// The busy animation's size, in twips.
constexpr int kAniWidthTwips = 495;
constexpr int kAniHeightTwips = 255;
// How often rows that arrive while a result streams join the grid.
constexpr int kGrowIntervalMs = 250;

int px(int twips) { return rt::TwipsToPixelsX(twips); }
int pxY(int twips) { return rt::TwipsToPixelsY(twips); }
int twipsX(int pixels) { return rt::PixelsToTwipsX(pixels); }
int twipsY(int pixels) { return rt::PixelsToTwipsY(pixels); }

QFont gridFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    return f;
}

} // namespace

const QString frmHirarchy::kLogFormat = QStringLiteral("    | Type          |Time Stamp                     |Value");

frmHirarchy::frmHirarchy(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Data Shape Hirarchy"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(px(kHirarchyDesignWidthTwips), pxY(kHirarchyDesignHeightTwips));

    ts = new QTabBar(this);
    ts->addTab(QStringLiteral("Data Grid"));
    ts->addTab(QStringLiteral("Message(s)"));
    ts->addTab(QStringLiteral("Data Drill Down"));
    ts->setExpanding(false);

    mfg = new ctl::HFlexGrid(this);
    mfg->setObjectName(QStringLiteral("mfg"));
    mfg->setFont(gridFont());
    mfgMessge = new ctl::HFlexGrid(this);
    mfgMessge->setObjectName(QStringLiteral("mfgMessge"));
    mfgMessge->setFont(gridFont());
    mfgMessge->hide();
    txtData = new QPlainTextEdit(this);
    txtData->setObjectName(QStringLiteral("txtData"));
    txtData->setReadOnly(true);
    txtData->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtData->hide();

    SB = new QStatusBar(this);
    m_panels = viewers::AddStatusPanels(SB, kHirarchyStatusPanels, this);
    fitStatusBarToFont();

    ani = new ctl::Animation(this);
    ani->resize(px(kAniWidthTwips), pxY(kAniHeightTwips));
    ani->hide();

    // Load: the busy animation is opened but not played yet.
    ani->Open(modMain::ProgramFile(QStringLiteral("exec.dat")));
    Halyd = new halyard::clsHalyard(this);
    m_growTimer = new QTimer(this);
    m_growTimer->setSingleShot(true);
    m_growTimer->setInterval(kGrowIntervalMs);
    connect(m_growTimer, &QTimer::timeout, this, [this] { growGrid(); });
    connect(Halyd, &halyard::clsHalyard::RowsArrived, this,
            [this](const ado::RecordsetPtr &rec) { Halyd_RowsArrived(rec); });
    connect(Halyd, &halyard::clsHalyard::RecordsetOpened, this,
            [this](const ado::RecordsetPtr &rec) { Halyd_RecordsetOpened(rec); });
    connect(Halyd, &halyard::clsHalyard::ErrorOccured, this,
            [this](long number, const QString &text) { Halyd_ErrorOccured(number, text); });
    KillOnError = false;
    m_menuSettings = std::make_shared<clsMenuSettings>();
    for (bool clsMenuSettings::*flag : {&clsMenuSettings::blnCopy, &clsMenuSettings::blnFind, &clsMenuSettings::blnCanSave,
                                        &clsMenuSettings::blnCanCreateChart, &clsMenuSettings::blnCanPrint})
        (*m_menuSettings).*flag = true;
    modSkin::ApplySkin(this);
    layoutControls();
    mfgMessge->SetFormatString(kLogFormat);
    mfgMessge->SetColWidth(3, twipsX(mfgMessge->width()) - mfgMessge->ColWidth(3) - mfgMessge->ColWidth(2)
                                  - mfgMessge->ColWidth(1) - 50);
    keepChildFonts();

    connect(ts, &QTabBar::currentChanged, this, [this](int i) { showTab(i); });
    // Edit > Copy's key, wherever the keyboard is inside the window: the
    // grid itself has no copy of its own.
    auto *copy = new QShortcut(QKeySequence::Copy, this, this, [this] { mnuCopy(); });
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    connect(mfg, &ctl::HFlexGrid::Click, this, [this] { mfg_Click(); });
    connect(mfg, &ctl::HFlexGrid::SelChange, this, [this] { mfg_SelChange(); });
    connect(mfg, &ctl::HFlexGrid::RowColChange, this, [this] { mfg_RowColChange(); });
    connect(mfg, &ctl::HFlexGrid::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int y) { mfg_MouseDown(b, y); });
    connect(mfgMessge, &ctl::HFlexGrid::Click, this, [this] { mfgMessge_Click(); });
    connect(mfgMessge, &ctl::HFlexGrid::MouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::RightButton) {
            StatsTag = QStringLiteral("M");
            popUpResultMenu();
        }
    });

    layoutControls();
}

frmHirarchy::~frmHirarchy() = default;

// Changing the window's own font (column sizing measures with it) must not
// restyle the controls, which keep the fonts they were given.
void frmHirarchy::keepChildFonts()
{
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->setFont(w->font());
}

QString frmHirarchy::panelText(int panel) const
{
    return viewers::PanelText(m_panels, panel);
}

void frmHirarchy::setPanelText(int panel, const QString &text)
{
    if (panel == 1)
        m_statement = text;
    viewers::SetPanelText(m_panels, panel, text);
}

void frmHirarchy::showTab(int index)
{
    if (ts->currentIndex() != index)
        ts->setCurrentIndex(index); // comes back here through currentChanged
    mfg->setVisible(index == 0);
    mfgMessge->setVisible(index == 1);
    txtData->setVisible(index == 2);
}

void frmHirarchy::layoutControls()
{
    const int w = width();
    const int h = height();
    SB->setGeometry(0, h - SB->height(), w, SB->height());
    ts->setGeometry(0, 0, w, qMax(0, h - SB->height()));
    ts->setFixedHeight(qMin(ts->sizeHint().height(), qMax(0, h - SB->height())));
    const int wt = twipsX(w);
    const int ht = twipsY(h);
    const QRect pane(px(kPaneLeftTwips), pxY(kPaneTopTwips), qMax(0, px(wt - kPaneWidthMarginTwips)),
                     qMax(0, pxY(ht - kPaneHeightMarginTwips)));
    mfg->setGeometry(pane);
    mfgMessge->setGeometry(pane);
    txtData->setGeometry(pane);
    ani->move(w - ani->width(), 0);
    ani->raise();
}

QSize frmHirarchy::sizeHint() const
{
    return {px(kHirarchyDesignWidthTwips), pxY(kHirarchyDesignHeightTwips)};
}

// An MDI sub-window activates itself, and takes the keyboard, when it or its
// widget is shown, unless it is disabled. A window opened while another
// window of the program has the keyboard (the editor that runs a statement
// into it) leaves it there: keys typed while the statement runs go on into
// the editor, and the result hands the focus back to the editor anyway. So
// the sub-window stays disabled through its show and is enabled again as
// soon as the event loop runs.
void frmHirarchy::setVisible(bool visible)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (visible && !isVisible() && sub && sub->isEnabled() && keepsOpenerFocused()) {
        sub->setEnabled(false);
        QTimer::singleShot(0, sub, [sub] { sub->setEnabled(true); });
    }
    QWidget::setVisible(visible);
}

bool frmHirarchy::keepsOpenerFocused() const
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QWidget *focus = QApplication::focusWidget();
    return sub && focus && !sub->isAncestorOf(focus) && focus->window() == sub->window();
}

// The designed height, or more where the panels' font needs it, so that an
// underscore in a statement shows. The window's font changes with the column
// sizing, which measures in it.
void frmHirarchy::fitStatusBarToFont()
{
    QLabel *panel = m_panels.first();
    // The bar's own margins around a panel, then a panel that holds a line.
    const int margins = SB->sizeHint().height() - panel->sizeHint().height();
    const int line = QFontMetrics(panel->font()).height() + 2 * panel->frameWidth();
    SB->setFixedHeight(qMax(pxY(kStatusBarHeightTwips), qMax(margins, 0) + line));
}

void frmHirarchy::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_panels.isEmpty()) {
        fitStatusBarToFont();
        layoutControls();
    }
}

void frmHirarchy::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

bool frmHirarchy::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const int panel = m_panels.indexOf(qobject_cast<QLabel *>(watched));
        if (panel >= 0)
            SB_PanelClick(panel + 1);
    }
    return QWidget::eventFilter(watched, event);
}

// The window's keys work wherever inside it the keyboard is: none of its
// controls uses the keys the window handles, so a key they leave travels on
// to the window, and so does a key sent to the window itself, which takes the
// keyboard on a mouse press in the grid.
void frmHirarchy::keyReleaseEvent(QKeyEvent *event)
{
    if (Form_KeyUp(event->key()))
        event->accept();
    else
        QWidget::keyReleaseEvent(event);
}

bool frmHirarchy::Form_KeyUp(int key)
{
    if (key != Qt::Key_F5 || !CallerSQLForm)
        return false;
    emit RunRequested();
    return true;
}

void frmHirarchy::mfg_SelChange()
{
    if (mfg->Row() == 0)
        return;
    mfg->SetRedraw(false);
    setPanelText(2, QStringLiteral("Cell [%1,%2]").arg(mfg->RowSel()).arg(mfg->ColSel()));
    mfg->SetRedraw(true);
}

// Moving onto a cell takes away any mark a search or a statistic left on it.
void frmHirarchy::mfg_RowColChange()
{
    if (mfg->Row() == 0)
        return;
    mfg->SetCellBackColor(mfg->BackColor());
    mfg->SetCellForeColor(mfg->ForeColor());
}

// The main window's result menu at the pointer: Edit Data only for a
// statement an editor ran (on the result grid and the log alike), the
// statement handed to the generator item from the result grid.
void frmHirarchy::popUpResultMenu()
{
    QWidget *main = window();
    auto *menu = main->findChild<QMenu *>(QStringLiteral("mnuStats"));
    if (!menu)
        return;
    const bool result = StatsTag != QLatin1String("M");
    if (auto *editData = main->findChild<QAction *>(QStringLiteral("mnuEditData")))
        editData->setVisible(!CallerSQLForm.isNull());
    if (auto *generate = main->findChild<QAction *>(QStringLiteral("mnuGenerateASP")); generate && result)
        generate->setData(m_statement);
    rt::PopupMenu(*menu, QCursor::pos());
}

void frmHirarchy::mfg_MouseDown(Qt::MouseButton button, int y)
{
    setFocus();
    if (button == Qt::RightButton) {
        StatsTag = QStringLiteral("R");
        popUpResultMenu();
        return;
    }
    if (y > mfg->RowHeight(0))
        return;
    // A sort orders every row: while rows arrive it waits for the last.
    const int column = mfg->ColSel();
    whenComplete([this, column] {
        mfg->SetCol(column);
        mfg->SetRow(0);
        int code;
        if (mfg->Rows() > 1 && rt::IsNumeric(mfg->TextMatrix(1, column)))
            code = m_sortAscending ? ctl::HFlexGrid::SortNumericAscending : ctl::HFlexGrid::SortNumericDescending;
        else
            code = m_sortAscending ? ctl::HFlexGrid::SortGenericAscending : ctl::HFlexGrid::SortGenericDescending;
        mfg->Sort(code);
        m_sortAscending = !m_sortAscending;
    });
}
