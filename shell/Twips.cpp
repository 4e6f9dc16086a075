#include "shell/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace twips {

namespace {
constexpr double kTwipsPerInch = 1440.0;
constexpr double kDefaultDpi = 96.0;

double dpi(bool horizontal)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kDefaultDpi;
    const double value = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return value > 0 ? value : kDefaultDpi;
}
} // namespace

double TwipsPerPixelX() { return kTwipsPerInch / dpi(true); }
double TwipsPerPixelY() { return kTwipsPerInch / dpi(false); }
long PixelsToTwipsX(int pixels) { return std::lround(pixels * TwipsPerPixelX()); }
long PixelsToTwipsY(int pixels) { return std::lround(pixels * TwipsPerPixelY()); }
int TwipsToPixelsX(long twips) { return int(std::lround(twips / TwipsPerPixelX())); }
int TwipsToPixelsY(long twips) { return int(std::lround(twips / TwipsPerPixelY())); }

} // namespace twips
