#include "session_state/clsCaptureWindow.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

QImage blackPicture(int width, int height, qreal ratio)
{
    QImage picture(QSize(width, height) * ratio, QImage::Format_RGB32);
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

// Paints what the screens show of a rectangle of the desktop (global
// coordinates) into a picture whose top left stands for the rectangle's;
// each screen gives its own part, read in its own coordinates.
void readScreens(QPainter &painter, const QRect &onDesktop)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect readable = onDesktop & screen->geometry();
        if (readable.isEmpty())
            continue;
        const QPoint from = readable.topLeft() - screen->geometry().topLeft();
        const QPixmap read = screen->grabWindow(0, from.x(), from.y(), readable.width(), readable.height());
        painter.drawPixmap(readable.topLeft() - onDesktop.topLeft(), read);
    }
}

} // namespace

QPixmap clsCaptureWindow::CaptureClientfromHwnd(const QWidget *window)
{
    if (!window)
        return {};
    return CaptureWindow(window, true, 0, 0, window->width(), window->height());
}

QPixmap clsCaptureWindow::CreateBitmapPicture(QImage hBmp, const QList<QRgb> &hPal)
{
    if (!hPal.isEmpty() && hBmp.format() == QImage::Format_Indexed8)
        hBmp.setColorTable(hPal);
    return QPixmap::fromImage(std::move(hBmp));
}

QPixmap clsCaptureWindow::CaptureWindow(const QWidget *window, bool client, int left, int top, int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    const qreal ratio = window ? window->devicePixelRatioF() : qApp->devicePixelRatio();
    QImage picture = blackPicture(width, height, ratio);
    if (window) {
        const QRect wanted(left, top, width, height);
        QPainter painter(&picture);
        if (client) {
            // The window draws itself into the picture.
            const QRect inside = wanted & window->rect();
            if (!inside.isEmpty())
                painter.drawPixmap(inside.topLeft() - wanted.topLeft(), const_cast<QWidget *>(window)->grab(inside));
        } else {
            readScreens(painter, wanted.translated(outerRectOnScreen(window).topLeft()));
        }
    }
    return CreateBitmapPicture(std::move(picture));
}

QPixmap clsCaptureWindow::CaptureScreen()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const QRect desktop = primary->virtualGeometry();
    QImage picture = blackPicture(desktop.width(), desktop.height(), 1);
    {
        QPainter painter(&picture);
        readScreens(painter, desktop);
    }
    return CreateBitmapPicture(std::move(picture));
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
