#pragma once

#include <QDateTime>
#include <QString>

// The runtime's Format function for the forms the program uses.
//
// Numbers: named formats ("General Number", "Fixed", "Standard", "Percent",
// "Scientific", "Currency") and user formats made of "0" (a digit, padded
// with zero), "#" (a digit, nothing when absent), "." (decimal point), ","
// (thousands grouping), "%" (times 100), "E+"/"E-" exponents, quoted or
// backslash-escaped literals, and up to three sections
// "positive;negative;zero". Format(5, "00") is "05"; Format(123, "00") "123".
//
// Dates: named formats ("General Date", "Long Date", "Medium Date", "Short
// Date", "Long Time", "Medium Time", "Short Time") and user formats with d,
// dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss (m and mm
// after an hour or before seconds are minutes), w (weekday, Sunday 1), ww (week of the year,
// weeks from Sunday, the week of 1 January first), q (quarter), AM/PM, am/pm, A/P, a/p, "/" and ":". Letters
// are taken without regard to case: "MM/DD/YY" gives 02/24/05.
//
// Dates are written month/day/year; the general date is "2/24/2005 5:10:00 PM"
// (the date alone when the time is midnight).

namespace rt {

QString Format(double value, const QString &format = {});
QString Format(const QDateTime &value, const QString &format = {});
// A text that reads as a number is formatted as a number; else one that
// reads as a date as a date; any other text is returned as it stands.
QString Format(const QString &value, const QString &format);

} // namespace rt
