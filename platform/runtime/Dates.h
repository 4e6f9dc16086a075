#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates read and written in month/day/year order.
//
// Accepted texts: "2/24/05", "2/24/2005", "2-24-2005", "2.24.2005",
// "2005-02-24" (a four-digit year first), "2/24" (this year), "Feb 24, 2005",
// "24 February 2005", each optionally followed by a time; or a time alone
// ("5:10 PM", "17:10:05"), which falls on the runtime's zero date 12/30/1899.
// When the first number cannot be a month but the second can, the two are
// taken as day and month. A two-digit year 00-29 lies in 2000-2029, 30-99 in
// 1930-1999.

namespace rt {

// Years written with two digits up to this value are in the 2000s.
constexpr int TwoDigitYearPivot = 29;

// The date of a time without a date.
QDate ZeroDate();

// The fields a text names: the date (invalid for a time alone) and the
// time of day (invalid for a date alone). Read as a clock shows them, in no
// time zone.
struct DateParts {
    QDate date;
    QTime time;
};
std::optional<DateParts> ReadDate(const QString &text);

bool IsDate(const QString &text);
// The date and time a text stands for, a time alone on the zero date;
// raises error 13 (type mismatch) when it is not a date. The result is a
// clock reading in UTC: no local rule can move or refuse it.
QDateTime CDate(const QString &text);

// A date as the runtime writes it as text (the general date form), from
// its date and time fields.
QString DateText(const QDateTime &value);
QString DateText(const QDate &date, const QTime &time);

// Seconds since midnight, with fractions.
double Timer();

} // namespace rt
