#include "platform/ado/ClockDateTime.h"

namespace ado {

QDateTime ClockDateTime(const QDate &date, const QTime &time)
{
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace ado
