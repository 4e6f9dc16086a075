#include "shell/clsCaptureWindow.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

QPixmap blackPicture(int width, int height, qreal ratio)
{
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::black);
    return picture;
}

// The window's outer rectangle on the screen: its frame for a top-level
// window, its own rectangle for a window inside another.
QRect outerRectOnScreen(const QWidget *window)
{
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

} // namespace

QPixmap clsCaptureWindow::CaptureClientfromHwnd(const QWidget *window)
{
    if (!window)
        return {};
    return CaptureWindow(window, true, 0, 0, window->width(), window->height());
}

QPixmap clsCaptureWindow::CaptureWindow(const QWidget *window, bool client, int left, int top, int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    const qreal ratio = window ? window->devicePixelRatioF() : qApp->devicePixelRatio();
    QPixmap picture = blackPicture(width, height, ratio);
    if (!window)
        return picture;
    const QRect wanted(left, top, width, height);
    QPainter painter(&picture);
    if (client) {
        // The window draws itself into the picture.
        const QRect inside = wanted & window->rect();
        if (!inside.isEmpty())
            painter.drawPixmap(inside.topLeft() - wanted.topLeft(), const_cast<QWidget *>(window)->grab(inside));
        return picture;
    }
    QScreen *screen = window->screen();
    if (!screen)
        return picture;
    const QRect onScreen = wanted.translated(outerRectOnScreen(window).topLeft());
    const QRect readable = onScreen & screen->geometry();
    if (readable.isEmpty())
        return picture;
    const QPoint from = readable.topLeft() - screen->geometry().topLeft();
    const QPixmap read = screen->grabWindow(0, from.x(), from.y(), readable.width(), readable.height());
    painter.drawPixmap(readable.topLeft() - onScreen.topLeft(), read);
    return picture;
}

QPixmap clsCaptureWindow::CaptureScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->geometry();
    return screen->grabWindow(0, 0, 0, area.width(), area.height());
}

QPixmap clsCaptureWindow::CaptureForm(const QWidget *form)
{
    if (!form)
        return {};
    const QRect outer = outerRectOnScreen(form);
    return CaptureWindow(form, false, 0, 0, outer.width(), outer.height());
}

QPixmap clsCaptureWindow::CaptureClient(const QWidget *form)
{
    return CaptureClientfromHwnd(form);
}

QPixmap clsCaptureWindow::CaptureActiveWindow()
{
    return CaptureForm(QApplication::activeWindow());
}
