#pragma once

#include <QString>

namespace rt {

// The leading number of a text: blanks, tabs and line feeds are passed over
// anywhere, then an optional sign, digits, one decimal point (always a
// period) and an exponent (E or D); the number ends at the first character
// that cannot continue it. "&H" and "&O" introduce hexadecimal and octal
// whole numbers. A text without a leading number gives 0.
double Val(const QString &text);

// True when the text reads as a number in the user's locale: blanks around
// it, a sign before or after, the locale's decimal and thousands separators,
// the currency symbol, parentheses for a negative amount, an exponent, or
// "&H"/"&O" whole numbers. Empty text is not numeric.
bool IsNumeric(const QString &text);

// The number a text stands for by the IsNumeric rule ("$1,234.50" is
// 1234.5, "(12)" is -12); raises error 13 (type mismatch) for a text that
// is not numeric.
double CDbl(const QString &text);

// Rounds to the given number of decimals, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4, 0.125 at 2 decimals -> 0.12). The value is rounded as
// the decimal number it was written as, so 2.675 at 2 decimals is a half and
// gives 2.68.
double Round(double value, int decimals = 0);

enum class HalfRounding { ToEven, AwayFromZero };

// The value written with exactly `decimals` decimals and no exponent, rounded
// in decimal: halves to even (as Round) or away from zero (as Format).
QString FixedText(double value, int decimals, HalfRounding halves);

// Rounds to a whole number (halves to even), raising error 6 (overflow)
// outside the 32-bit range.
long CLng(double value);

// A number as the runtime writes it as text: up to 15 significant digits, no
// trailing zeros, no leading zero dropped, exponent form for very large or
// small magnitudes ("1E+20", "1E-05").
QString CStr(double value);

// The forms runtime's pseudo-random generator: a 24-bit linear congruential
// sequence whose first values are 0.7055475, 0.5334240 and 0.5795186. It is
// never seeded, so a program run draws the same sequence every time.
class RndGenerator {
public:
    // The next value, uniform in [0, 1).
    float Next();

private:
    quint32 m_state = kInitialState;
    static constexpr quint32 kInitialState = 0x50000;
};

// The next value of the program's one generator.
float Rnd();

} // namespace rt
