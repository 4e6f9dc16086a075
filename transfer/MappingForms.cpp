#include "transfer/MappingForms.h"

#include "platform/runtime/Numbers.h"

#include <QLocale>

namespace transfer {

MappingForm FormOf(const QString &cell)
{
    if (cell == QLatin1String("NULL"))
        return MappingForm::Null;
    if (cell.startsWith(QLatin1Char('\'')))
        return MappingForm::Text;
    if (rt::IsNumeric(cell))
        return MappingForm::Number;
    return cell.isEmpty() ? MappingForm::Empty : MappingForm::Field;
}

QString TextOf(const QString &cell)
{
    QString inner = cell.mid(1);
    if (inner.endsWith(QLatin1Char('\'')))
        inner.chop(1);
    return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString TextMapping(const QString &entered)
{
    return QLatin1Char('\'') + QString(entered).replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
}

double NumberOf(const QString &cell)
{
    // The cell was written in the user's format, so it is read back in it:
    // a point-only reading would take "1,5" under a decimal comma for 1.
    return rt::CDbl(cell);
}

QString NumberMapping(double number)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number, 'g', 15);
}

} // namespace transfer
