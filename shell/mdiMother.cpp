#include "shell/mdiMother.h"

#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/ImageList.h"
#include "platform/ipc/ServerLink.h"
#include "frame/IChildWindow.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Twips.h"
#include "session_state/WaitNotice.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr long kSplitWidthTwips = 50;
constexpr long kDesignClientWidth = 12780;
constexpr long kDesignClientHeight = 8625;
// The splitter formula's allowance, in twips, between the drop point and the bar.
constexpr long kSplitDropAllowance = 150;

QPointer<mdiMother> &instanceSlot()
{
    static QPointer<mdiMother> instance;
    return instance;
}
} // namespace

mdiMother::mdiMother(QWidget *parent)
    : QMainWindow(parent), eb(nullptr), cb(nullptr), picSplit(nullptr), ilsIcons(new ctl::ImageList(this)),
      ilsTitles(new ctl::ImageList(this)), m_mdiArea(new QMdiArea), m_body(new QWidget), m_status(new QLabel)
{
    instanceSlot() = this;
    modMain::WaitNotice::install();
    setObjectName(QStringLiteral("mdiMother"));
    setWindowTitle(QStringLiteral("Quarrywell"));
    setAcceptDrops(true);

    auto *client = new QWidget(this);
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    cb = new ctl::CommandBar(client);
    cb->setObjectName(QStringLiteral("cb"));
    clientLayout->addWidget(cb);
    clientLayout->addWidget(m_body, 1);
    setCentralWidget(client);

    eb = new ctl::ExplorerBar(m_body);
    eb->setObjectName(QStringLiteral("eb"));
    picSplit = new QFrame(m_body);
    picSplit->setObjectName(QStringLiteral("picSplit"));
    picSplit->setAutoFillBackground(true);
    m_mdiArea->setParent(m_body);
    m_body->installEventFilter(this);
    picSplit->installEventFilter(this);

    m_status->setObjectName(QStringLiteral("SB_Panel1"));
    // Status texts name the user's files and tables: plain text, never markup.
    m_status->setTextFormat(Qt::PlainText);
    statusBar()->setObjectName(QStringLiteral("SB"));
    statusBar()->addWidget(m_status, 1);

    connect(eb, &ctl::ExplorerBar::ItemClick, this, &mdiMother::eb_ItemClick);
    connect(eb, &ctl::ExplorerBar::ItemRightClick, this, &mdiMother::eb_ItemRightClick);
    connect(cb, &ctl::CommandBar::ButtonClick, this, &mdiMother::cb_ButtonClick);
    followShellEvents();

    buildMenus();
    resize(rt::TwipsToPixels(QSize(int(kDesignClientWidth), int(kDesignClientHeight))));
}

mdiMother::~mdiMother() = default;

mdiMother *mdiMother::Instance()
{
    return instanceSlot();
}

QString mdiMother::StatusText() const
{
    return m_status->text();
}

void mdiMother::SetStatusText(const QString &text)
{
    m_status->setText(text);
}

long mdiMother::SideBarWidth() const
{
    return m_sideBarWidth;
}

long mdiMother::SplitLeft() const
{
    return rt::PixelsToTwipsX(picSplit->x());
}

void mdiMother::setSideBarWidth(long twips)
{
    m_sideBarWidth = qMax(0L, twips);
    layoutBody();
}

// The widest the side bar may be laid out, in pixels: the MDI area keeps its room.
int mdiMother::widestSideBar() const
{
    return qMax(0, m_body->width() - rt::TwipsToPixelsX(double(kSplitWidthTwips)) - int(kClientRoomPixels));
}

// The side bar, the splitter right of it and the MDI area fill the body.
void mdiMother::layoutBody()
{
    const int height = m_body->height();
    const int split = rt::TwipsToPixelsX(double(kSplitWidthTwips));
    const int sideBar = qMin(rt::TwipsToPixelsX(double(m_sideBarWidth)), widestSideBar());
    eb->setGeometry(0, 0, sideBar, height);
    picSplit->setGeometry(sideBar, 0, split, height);
    m_mdiArea->setGeometry(sideBar + split, 0, qMax(0, m_body->width() - sideBar - split), height);
}

void mdiMother::MDIForm_Resize()
{
    // The side bar takes the width the user set as far as the window has
    // room; a window too narrow for it leaves that width as it is.
    eb->SetRedraw(false);
    layoutBody();
    eb->SetRedraw(true);
}

bool mdiMother::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        layoutBody();
    if (watched == picSplit && event->type() == QEvent::MouseButtonPress)
        picSplit_MouseDown(static_cast<QMouseEvent *>(event));
    return QMainWindow::eventFilter(watched, event);
}

void mdiMother::picSplit_MouseDown(QMouseEvent *event)
{
    m_blnSplitDrag = true;
    const QPointF at = event->position();
    m_split.SplitterMouseDown(this, rt::PixelsToTwipsX(qRound(at.x())), rt::PixelsToTwipsY(qRound(at.y())));
}

void mdiMother::mouseMoveEvent(QMouseEvent *event)
{
    if (m_blnSplitDrag) {
        m_split.SplitterFormMouseMove(qRound(event->position().x()), qRound(event->position().y()));
        MDIForm_Resize();
    }
    QMainWindow::mouseMoveEvent(event);
}

void mdiMother::mouseReleaseEvent(QMouseEvent *event)
{
    m_blnSplitDrag = false;
    const QPoint inClient = m_mdiArea->mapFromGlobal(event->globalPosition().toPoint());
    if (m_split.SplitterFormMouseUp(inClient.x(), inClient.y())) {
        // The drop counts where the splitter stopped it, inside the window,
        // not where the button was let go.
        const QPoint dropped = m_mdiArea->mapFromGlobal(m_split.DropPoint());
        // X is measured from the MDI area's left edge, right of the side bar
        // as it is laid out (narrower than set in a narrow window), so a
        // drop left of it shrinks the bar.
        const long shown = rt::TwipsToPixelsX(double(m_sideBarWidth)) > widestSideBar()
                               ? long(rt::PixelsToTwipsX(eb->width()))
                               : m_sideBarWidth;
        setSideBarWidth(qMin(shown + rt::PixelsToTwipsX(dropped.x()) + kSplitDropAllowance,
                             long(rt::PixelsToTwipsX(widestSideBar()))));
        eb->SetRedraw(true);
    }
    if (event->button() == Qt::RightButton) {
        mnuFile_Click();
        Menu(QStringLiteral("mnuFile"))->popup(event->globalPosition().toPoint());
    }
    QMainWindow::mouseReleaseEvent(event);
}

void mdiMother::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        MDIForm_Activate();
}

namespace {
// The depth of event loops while none but the program's own runs.
constexpr int kMainLoopLevel = 1;
// How often a close that waits for a command to return looks again.
constexpr int kCloseRetryMs = 50;
} // namespace

void mdiMother::closeWhenIdle()
{
    if (QThread::currentThread()->loopLevel() > kMainLoopLevel || ipc::ServerLink::instance().isWaiting()
        || rt::PumpingEvents()) {
        QTimer::singleShot(kCloseRetryMs, this, &mdiMother::closeWhenIdle);
        return;
    }
    close();
}

void mdiMother::closeEvent(QCloseEvent *event)
{
    // A close while the program waits for the server (a statement blocked
    // on a lock) cancels the statement, so that it does not go on and commit
    // after the program has gone; the window closes as usual once the
    // command that waited has returned, so that no window it works on goes
    // away under it.
    if (ipc::ServerLink::instance().isWaiting()) {
        m_closeWhenIdle = true;
        event->ignore();
        ipc::ServerLink::instance().abandon();
        QTimer::singleShot(0, this, &mdiMother::closeWhenIdle);
        return;
    }
    // A close that comes while a long command lets events through (an export
    // writing its file) waits until that command has returned.
    if (rt::PumpingEvents()) {
        event->ignore();
        QTimer::singleShot(kCloseRetryMs, this, &mdiMother::closeWhenIdle);
        return;
    }
    // A child that keeps itself open (unsaved edits the user did not give
    // up) keeps the program open.
    if (!CloseAllChildForms()) {
        event->ignore();
        return;
    }
    if (!SaveSettings()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool mdiMother::CloseAllChildForms()
{
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow *child : m_mdiArea->subWindowList())
        children << child;
    // Every window is asked first: a Cancel on any of them leaves all of
    // them as they were.
    QList<QPointer<QWidget>> asked;
    for (const QPointer<QMdiSubWindow> &child : std::as_const(children)) {
        IChildWindow *window = child ? AsChildWindow(child->widget()) : nullptr;
        if (!window)
            continue;
        asked << child->widget();
        if (window->QueryClose())
            continue;
        for (const QPointer<QWidget> &earlier : std::as_const(asked))
            if (IChildWindow *w = earlier ? AsChildWindow(earlier) : nullptr)
                w->CloseCancelled();
        return false;
    }
    for (const QPointer<QMdiSubWindow> &child : std::as_const(children)) {
        if (child && !child->close())
            return false;
    }
    return true;
}

void mdiMother::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void mdiMother::dropEvent(QDropEvent *event)
{
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    MDIForm_OLEDragDrop(files);
}
