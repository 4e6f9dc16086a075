#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRgb>

class QWidget;

// Pictures of windows: the client area of a window (drawn by the window
// itself, so whatever covers it on the screen stays out of the picture), or,
// read from the screen, a window with its frame, the whole screen or the
// program's active window. Every member works on its arguments alone.
class clsCaptureWindow {
public:
    // The whole client area of a window, at its full size.
    static QPixmap CaptureClientfromHwnd(const QWidget *window);
    // A bitmap as a picture that owns it. A palette (none when empty) gives
    // the colours of a bitmap of palette indexes.
    static QPixmap CreateBitmapPicture(QImage hBmp, const QList<QRgb> &hPal = {});
    // A rectangle, in pixels, of a window's client area (client) or of the
    // window with its frame, read from the screen (not client). The picture
    // always has the requested size; what lies outside the window is black.
    // A missing window gives a black picture; a width or height below 1 an
    // empty one.
    static QPixmap CaptureWindow(const QWidget *window, bool client, int left, int top, int width, int height);
    // The whole desktop: every screen at its place in it; what no screen
    // shows is black.
    static QPixmap CaptureScreen();
    // A whole window, frame included, as the screen shows it.
    static QPixmap CaptureForm(const QWidget *form);
    // The client area of a window.
    static QPixmap CaptureClient(const QWidget *form);
    // The program's active window, frame included; empty when none is active.
    static QPixmap CaptureActiveWindow();
};
