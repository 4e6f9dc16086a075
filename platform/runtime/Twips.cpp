#include "platform/runtime/Twips.h"

#include "platform/runtime/Numbers.h"

#include <QGuiApplication>
#include <QScreen>

namespace rt {

namespace {

int twipsPerPixel(bool horizontal)
{
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return DefaultTwipsPerPixel;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    if (dpi <= 0)
        return DefaultTwipsPerPixel;
    return qMax(1, int(TwipsPerInch / dpi));
}

} // namespace

int TwipsPerPixelX() { return twipsPerPixel(true); }
int TwipsPerPixelY() { return twipsPerPixel(false); }

int TwipsToPixelsX(double twips) { return int(Round(twips / TwipsPerPixelX())); }
int TwipsToPixelsY(double twips) { return int(Round(twips / TwipsPerPixelY())); }
int PixelsToTwipsX(int pixels) { return pixels * TwipsPerPixelX(); }
int PixelsToTwipsY(int pixels) { return pixels * TwipsPerPixelY(); }

QRect TwipsToPixels(double left, double top, double width, double height)
{
    return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

QSize TwipsToPixels(QSize twips)
{
    return QSize(TwipsToPixelsX(twips.width()), TwipsToPixelsY(twips.height()));
}

QPoint TwipsToPixels(QPoint twips)
{
    return QPoint(TwipsToPixelsX(twips.x()), TwipsToPixelsY(twips.y()));
}

} // namespace rt
