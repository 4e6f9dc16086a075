#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace ado {

// A timestamp as the database's clock shows it. Timestamps are read as local
// clock readings, but one that falls in a daylight-saving gap does not exist
// in local time and would make an invalid QDateTime, which reads as Null; such
// a value keeps its date and time fields in UTC instead, so nothing is lost.
QDateTime ClockDateTime(const QDate &date, const QTime &time);

} // namespace ado
