#include "editor/modSQLMaipulation.h"

namespace modSQLMaipulation {

QString QuoteName(const QString &name)
{
    if (name.contains(QLatin1Char('[')) || !name.contains(QLatin1Char(' ')))
        return name;
    if (name.contains(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return QLatin1Char('(') + name + QLatin1Char(')');
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace modSQLMaipulation
