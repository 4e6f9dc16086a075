#pragma once

// Sizes are kept in twips (1440 per logical inch) and converted with the
// primary screen's logical DPI.
namespace twips {

double TwipsPerPixelX();
double TwipsPerPixelY();
long PixelsToTwipsX(int pixels);
long PixelsToTwipsY(int pixels);
int TwipsToPixelsX(long twips);
int TwipsToPixelsY(long twips);

} // namespace twips
