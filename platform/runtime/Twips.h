#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Sizes and positions in twips (1/1440 inch), converted to pixels through the
// screen's logical resolution: 15 twips per pixel at 96 dpi.

namespace rt {

constexpr int TwipsPerInch = 1440;
// Used when no screen is available (the server process, a headless run).
constexpr int DefaultTwipsPerPixel = 15;

// Twips per pixel of the primary screen, a whole number as the runtime gives it.
int TwipsPerPixelX();
int TwipsPerPixelY();

// Twips to pixels, rounded to the nearest pixel (halves to even).
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
// Pixels to twips (exact multiples of the twips per pixel).
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

// A rectangle given as left, top, width and height in twips, in pixels.
QRect TwipsToPixels(double left, double top, double width, double height);
QSize TwipsToPixels(QSize twips);
QPoint TwipsToPixels(QPoint twips);

} // namespace rt
