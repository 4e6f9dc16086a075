#include "shell/frmAni.h"

#include "platform/controls/Animation.h"
#include "platform/runtime/Twips.h"
#include "shell/modMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QMainWindow>

namespace {
constexpr int kRightInset = 50;  // twips inside the main window's right edge
constexpr int kBottomInset = 75; // twips above the main window's status bar
} // namespace

frmAni::frmAni(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ani(new Animation(this)),
      lblText(new QLabel(QStringLiteral("Please wait while Quarrywell attempts to connect to the database..."), this))
{
    setObjectName(QStringLiteral("frmAni"));
    setWindowTitle(QStringLiteral("Status"));
    modMain::MakeTopMost(this);
    ani->setObjectName(QStringLiteral("ani"));
    ani->setFixedSize(rt::TwipsToPixels(QSize(1695, 1335)));
    lblText->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->addWidget(ani);
    layout->addWidget(lblText, 1);
    // Without the clip the window shows without animation.
    ani->Open(modMain::ProgramFile(QStringLiteral("Connect.dat")));
    setFixedSize(rt::TwipsToPixels(QSize(4455, 1335)));
    ani->Play();

    auto *main = qobject_cast<QMainWindow *>(mainWindow);
    if (main && !main->isMinimized()) {
        const QRect frame = main->frameGeometry();
        const int statusHeight = main->statusBar() ? main->statusBar()->height() : 0;
        move(frame.right() + 1 - width() - rt::TwipsToPixelsX(kRightInset),
             frame.bottom() + 1 - height() - statusHeight - rt::TwipsToPixelsY(kBottomInset));
    }
}
