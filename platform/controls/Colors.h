#pragma once

#include <QColor>

// Colours as the forms runtime writes them: a 32-bit &HBBGGRR value (red in
// the low byte), or, with the top bit set, the number of a system colour
// (&H8000000F the button face) that follows the user's palette.
namespace ctl {

constexpr long vbBlack = 0x000000;
constexpr long vbWhite = 0xFFFFFF;
constexpr long vbButtonFace = 0x8000000F;
constexpr long vbButtonText = 0x80000012;
constexpr long vbWindowBackground = 0x80000005;
constexpr long vbWindowText = 0x80000008;
constexpr long vbHighlight = 0x8000000D;
constexpr long vbHighlightText = 0x8000000E;

constexpr long RGB(int red, int green, int blue)
{
    return long(red & 0xFF) | long(green & 0xFF) << 8 | long(blue & 0xFF) << 16;
}

// The colour a value stands for; a system colour as the application's
// palette has it now.
QColor OleColor(long value);
// The &HBBGGRR value of a colour (its alpha is dropped).
long ToOleColor(const QColor &color);

} // namespace ctl
