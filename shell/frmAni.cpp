#include "shell/frmAni.h"

#include "frame/modSkin.h"
#include "platform/controls/Animation.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {
constexpr int kRightInset = 50;  // twips inside the main window's right edge
constexpr int kBottomInset = 75; // twips above the main window's status bar
} // namespace

frmAni::frmAni(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ani(new ctl::Animation(this)),
      lblText(new QLabel(QStringLiteral("Please wait while Quarrywell attempts to connect to the database..."), this)),
      m_main(qobject_cast<QMainWindow *>(mainWindow))
{
    setObjectName(QStringLiteral("frmAni"));
    setWindowTitle(QStringLiteral("Status"));
    modMain::MakeTopMost(this);
    ani->setObjectName(QStringLiteral("ani"));
    lblText->setObjectName(QStringLiteral("lblText"));
    ani->setFixedSize(rt::TwipsToPixels(QSize(1695, 1335)));
    lblText->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->addWidget(ani);
    layout->addWidget(lblText, 1);
    modSkin::ApplySkin(this);
    // Without the clip the window shows without animation.
    ani->Open(modMain::ProgramFile(QStringLiteral("Connect.dat")));
    setFixedSize(rt::TwipsToPixels(QSize(4455, 1335)));
    ani->Play();

    placeInCorner();
}

void frmAni::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a window on screen knows its frame; a window manager may add it
    // once the window is mapped.
    placeInCorner();
    QTimer::singleShot(0, this, &frmAni::placeInCorner);
}

void frmAni::placeInCorner()
{
    if (!m_main || m_main->isMinimized())
        return;
    // The own frame once known, else the main window's, which the same
    // window manager draws.
    QMargins frame = windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        const QRect outer = m_main->frameGeometry();
        const QRect inner = m_main->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const int frameWidth = width() + frame.left() + frame.right();
    const int frameHeight = height() + frame.top() + frame.bottom();
    const int right = m_main->frameGeometry().right() + 1 - rt::TwipsToPixelsX(kRightInset);
    const int bottom = m_main->statusBar()->mapToGlobal(QPoint(0, 0)).y() - rt::TwipsToPixelsY(kBottomInset);
    move(right - frameWidth, bottom - frameHeight);
}
