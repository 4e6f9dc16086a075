#include "editor/modSQLMaipulation.h"

#include <QStringList>

namespace modSQLMaipulation {

QString QuoteName(const QString &name)
{
    if (name.contains(QLatin1Char('[')) || !name.contains(QLatin1Char(' ')))
        return name;
    if (name.contains(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return QLatin1Char('(') + name + QLatin1Char(')');
    return QLatin1Char('[') + name + QLatin1Char(']');
}

std::optional<QString> BreakBeforeKeyword(const QString &strText, const QString &strKeyword)
{
    if (strKeyword.isEmpty())
        return strText;
    const QStringList pieces = strText.split(strKeyword, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    QString result;
    for (const QString &piece : pieces) {
        if (result.isEmpty()) {
            result = piece;
            continue;
        }
        const QChar c = result.back();
        if (c == QLatin1Char('['))
            return std::nullopt;
        const bool noBreak = c.unicode() < 46 && c != QLatin1Char(' ') && c != QLatin1Char(',')
                             && c != QLatin1Char(')') && c != QLatin1Char('*');
        if (!noBreak)
            result += QStringLiteral("\r\n");
        result += strKeyword + piece;
    }
    return result;
}

QString BreakAtKeyword(const QString &strText, const QString &strKeyword)
{
    const std::optional<QString> broken = BreakBeforeKeyword(QLatin1Char(' ') + strText, strKeyword);
    return broken ? broken->mid(1) : strText;
}

} // namespace modSQLMaipulation
