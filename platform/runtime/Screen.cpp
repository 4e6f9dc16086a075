#include "platform/runtime/Screen.h"

#include "platform/runtime/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace rt {

int ScreenWidthTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? PixelsToTwipsX(screen->geometry().width()) : 0;
}

int ScreenHeightTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? PixelsToTwipsY(screen->geometry().height()) : 0;
}

void CentreOnScreen(QWidget &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

void SetFixedBorder(QWidget &window, FixedBorder border, bool controlBox)
{
    Qt::WindowFlags flags = (border == FixedBorder::ToolWindow ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    window.setWindowFlags(flags | (window.windowFlags() & Qt::WindowStaysOnTopHint));
}

} // namespace rt
