#include "platform/ado/ConnectionValue.h"

namespace ado {

QString BraceConnectionValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString QuoteConnectionValue(const QString &value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{'))
        && !value.contains(QLatin1Char('}')) && value.trimmed() == value;
    return plain ? value : BraceConnectionValue(value);
}

} // namespace ado
