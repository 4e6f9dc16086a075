#include "platform/runtime/Format.h"

#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace rt {

namespace {

// ---- shared: sections and literals -------------------------------------

// Splits a format at ";" outside quotes.
QStringList sections(const QString &format)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\\') && i + 1 < format.size() && !quoted) {
            current += c;
            current += format[++i];
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

using NamedFormats = QList<std::pair<QString, QString>>;

// The format a lower-case name stands for, or "".
QString lookup(const NamedFormats &named, const QString &name)
{
    for (const auto &[key, value] : named)
        if (key == name)
            return value;
    return {};
}

// ---- numbers ---------------------------------------------------------------

struct NumberElement {
    enum Kind { Zero, Hash, Point, Comma, Percent, Exponent, Literal } kind;
    QString text; // literal text, or the exponent's sign character
};

QList<NumberElement> parseNumberSection(const QString &section)
{
    QList<NumberElement> elements;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('0'))
            elements.append(NumberElement{NumberElement::Zero, {}});
        else if (c == QLatin1Char('#'))
            elements.append(NumberElement{NumberElement::Hash, {}});
        else if (c == QLatin1Char('.'))
            elements.append(NumberElement{NumberElement::Point, {}});
        else if (c == QLatin1Char(','))
            elements.append(NumberElement{NumberElement::Comma, {}});
        else if (c == QLatin1Char('%'))
            elements.append(NumberElement{NumberElement::Percent, {}});
        else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < section.size()
                 && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            elements.append(NumberElement{NumberElement::Exponent, QString(section[i + 1])});
            ++i;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            elements.append(NumberElement{NumberElement::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            elements.append(NumberElement{NumberElement::Literal, QString(section[++i])});
        } else {
            elements.append(NumberElement{NumberElement::Literal, QString(c)});
        }
    }
    return elements;
}

bool isPlaceholder(const NumberElement &e)
{
    return e.kind == NumberElement::Zero || e.kind == NumberElement::Hash;
}

// The digits of a non-negative value before and after the point, rounded
// to the given decimals with halves away from zero, as Format rounds.
std::pair<QString, QString> decimalDigits(double value, int decimals)
{
    const QString text = FixedText(value, decimals, HalfRounding::AwayFromZero);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return {text, QString()};
    return {text.left(point), text.mid(point + 1)};
}

QString groupDigits(const QString &digits)
{
    QString result;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result += QLatin1Char(',');
        result += digits[i];
    }
    return result;
}

QString formatNumberSection(double value, const QString &section)
{
    const QList<NumberElement> elements = parseNumberSection(section);
    qsizetype pointAt = -1, expAt = -1;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (elements[i].kind == NumberElement::Point && pointAt < 0)
            pointAt = i;
        if (elements[i].kind == NumberElement::Exponent && expAt < 0)
            expAt = i;
        if (elements[i].kind == NumberElement::Percent)
            value *= 100;
    }
    const qsizetype mantissaEnd = expAt < 0 ? elements.size() : expAt;
    const qsizetype intEnd = pointAt < 0 ? mantissaEnd : pointAt;

    // Commas between integer placeholders group thousands; commas right
    // before the point (or the end of the integer part) divide by 1000.
    bool grouping = false;
    qsizetype lastIntPlaceholder = -1, firstIntPlaceholder = -1;
    for (qsizetype i = 0; i < intEnd; ++i)
        if (isPlaceholder(elements[i])) {
            if (firstIntPlaceholder < 0)
                firstIntPlaceholder = i;
            lastIntPlaceholder = i;
        }
    for (qsizetype i = 0; i < intEnd; ++i)
        if (elements[i].kind == NumberElement::Comma) {
            if (i > firstIntPlaceholder && i < lastIntPlaceholder && firstIntPlaceholder >= 0)
                grouping = true;
            else if (i > lastIntPlaceholder && lastIntPlaceholder >= 0)
                value /= 1000;
        }

    int minIntDigits = 0;
    for (qsizetype i = 0; i < intEnd; ++i)
        if (elements[i].kind == NumberElement::Zero)
            ++minIntDigits;
    int decimals = 0;
    for (qsizetype i = intEnd; i < mantissaEnd; ++i)
        if (isPlaceholder(elements[i]))
            ++decimals;

    int exponent = 0;
    if (expAt >= 0 && value != 0) {
        const int intPlaces = qMax(1, minIntDigits);
        exponent = int(std::floor(std::log10(value))) - (intPlaces - 1);
        value /= std::pow(10.0, exponent);
        if (decimalDigits(value, decimals).first.size() > intPlaces) {
            ++exponent;
            value /= 10;
        }
    }

    auto [whole, fraction] = decimalDigits(value, decimals);
    if (whole == QLatin1String("0") && minIntDigits == 0)
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend(QLatin1Char('0'));
    // Trailing zeros under "#" placeholders are dropped.
    {
        int optionalTail = 0;
        for (qsizetype i = mantissaEnd - 1; i > intEnd; --i) {
            if (elements[i].kind == NumberElement::Hash)
                ++optionalTail;
            else if (elements[i].kind == NumberElement::Zero)
                break;
        }
        while (optionalTail-- > 0 && fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
    }

    // Integer part: digits fill the placeholders from the right; the leftmost
    // placeholder takes whatever digits remain.
    QString intText;
    if (grouping) {
        QString prefix, suffix;
        for (qsizetype i = 0; i < intEnd; ++i)
            if (elements[i].kind == NumberElement::Literal)
                (i < firstIntPlaceholder ? prefix : suffix) += elements[i].text;
        intText = prefix + groupDigits(whole) + suffix;
    } else {
        QString digits = whole;
        for (qsizetype i = intEnd - 1; i >= 0; --i) {
            const NumberElement &e = elements[i];
            if (e.kind == NumberElement::Literal) {
                intText.prepend(e.text);
            } else if (isPlaceholder(e)) {
                if (i == firstIntPlaceholder) {
                    intText.prepend(digits);
                    digits.clear();
                } else if (!digits.isEmpty()) {
                    intText.prepend(digits.back());
                    digits.chop(1);
                }
            }
        }
        intText.prepend(digits);
    }

    QString result = intText;
    if (pointAt >= 0) {
        result += QLatin1Char('.');
        qsizetype next = 0;
        for (qsizetype i = pointAt + 1; i < mantissaEnd; ++i) {
            const NumberElement &e = elements[i];
            if (isPlaceholder(e)) {
                if (next < fraction.size())
                    result += fraction[next++];
            } else if (e.kind == NumberElement::Literal) {
                result += e.text;
            } else if (e.kind == NumberElement::Percent) {
                result += QLatin1Char('%');
            }
        }
    } else {
        for (qsizetype i = intEnd; i < mantissaEnd; ++i)
            if (elements[i].kind == NumberElement::Percent)
                result += QLatin1Char('%');
    }
    for (qsizetype i = 0; i < intEnd; ++i)
        if (elements[i].kind == NumberElement::Percent)
            result += QLatin1Char('%');

    if (expAt >= 0) {
        int expDigits = 0;
        QString tail;
        for (qsizetype i = expAt + 1; i < elements.size(); ++i) {
            if (isPlaceholder(elements[i]))
                ++expDigits;
            else if (elements[i].kind == NumberElement::Literal)
                tail += elements[i].text;
        }
        QString e = QString::number(std::abs(exponent));
        while (e.size() < expDigits)
            e.prepend(QLatin1Char('0'));
        const QString sign = exponent < 0 ? QStringLiteral("-")
                                          : (elements[expAt].text == QLatin1String("+") ? QStringLiteral("+")
                                                                                        : QString());
        result += QStringLiteral("E") + sign + e + tail;
    }
    return result;
}

bool allZeroDigits(const QString &text)
{
    for (QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            return false;
    return true;
}

QString formatUserNumber(double value, const QString &format)
{
    const QStringList parts = sections(format);
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty())
        return formatNumberSection(0, parts[2]);
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        return formatNumberSection(-value, parts[1]);
    const QString text = formatNumberSection(std::fabs(value), parts[0]);
    if (value < 0 && !allZeroDigits(text))
        return QLatin1Char('-') + text;
    return text;
}

QString namedNumberFormat(const QString &name)
{
    static const NamedFormats named = {
        {QStringLiteral("currency"), QStringLiteral("$#,##0.00;($#,##0.00)")},
        {QStringLiteral("fixed"), QStringLiteral("0.00")},
        {QStringLiteral("standard"), QStringLiteral("#,##0.00")},
        {QStringLiteral("percent"), QStringLiteral("0.00%")},
        {QStringLiteral("scientific"), QStringLiteral("0.00E+00")},
    };
    return lookup(named, name);
}

// ---- dates -----------------------------------------------------------------

QString namedDateFormat(const QString &name)
{
    static const NamedFormats named = {
        {QStringLiteral("long date"), QStringLiteral("dddd, mmmm d, yyyy")},
        {QStringLiteral("medium date"), QStringLiteral("dd-mmm-yy")},
        {QStringLiteral("short date"), QStringLiteral("m/d/yyyy")},
        {QStringLiteral("long time"), QStringLiteral("h:mm:ss AM/PM")},
        {QStringLiteral("medium time"), QStringLiteral("hh:mm AM/PM")},
        {QStringLiteral("short time"), QStringLiteral("hh:mm")},
    };
    return lookup(named, name);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Does a seconds field follow at pos, past separators? ("mm:ss" is minutes.)
bool beforeSeconds(const QString &format, qsizetype pos)
{
    while (pos < format.size() && (format[pos] == QLatin1Char(':') || format[pos] == QLatin1Char(' ')))
        ++pos;
    return pos < format.size() && format[pos].toLower() == QLatin1Char('s');
}

QString formatUserDate(const QDateTime &value, const QString &format)
{
    const QDate date = value.date();
    const QTime time = value.time();
    const QLocale english(QLocale::English, QLocale::UnitedStates);

    // The 12-hour clock is used when the format names a half of the day.
    const QString lower = format.toLower();
    const bool twelveHour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"))
                            || lower.contains(QLatin1String("ampm"));

    QString result;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == lc)
            ++run;
        const QString rest = format.mid(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            result += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < format.size()) {
            result += format[i + 1];
            i += 2;
            continue;
        }
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
            const bool am = time.hour() < 12;
            const QString half = am ? rest.left(2) : rest.mid(3, 2);
            result += half;
            i += 5;
            continue;
        }
        if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
            result += time.hour() < 12 ? rest[0] : rest[2];
            i += 3;
            continue;
        }
        if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
            result += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            if (run == 1)
                result += QString::number(date.day());
            else if (run == 2)
                result += twoDigits(date.day());
            else if (run == 3)
                result += english.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                result += english.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 5)
                result += formatUserDate(value, QStringLiteral("m/d/yyyy"));
            else
                result += formatUserDate(value, QStringLiteral("dddd, mmmm d, yyyy"));
            afterHour = false;
        } else if (lc == QLatin1Char('m') && run <= 2 && (afterHour || beforeSeconds(format, i + run))) {
            result += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (run == 1)
                result += QString::number(date.month());
            else if (run == 2)
                result += twoDigits(date.month());
            else if (run == 3)
                result += english.monthName(date.month(), QLocale::ShortFormat);
            else
                result += english.monthName(date.month(), QLocale::LongFormat);
        } else if (lc == QLatin1Char('n')) {
            result += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            afterHour = false;
        } else if (lc == QLatin1Char('y')) {
            if (run == 1)
                result += QString::number(date.dayOfYear());
            else if (run <= 3)
                result += twoDigits(date.year() % 100);
            else
                result += QString::number(date.year());
        } else if (lc == QLatin1Char('h')) {
            int hour = time.hour();
            if (twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            result += run == 1 ? QString::number(hour) : twoDigits(hour);
            afterHour = true;
            i += run;
            continue;
        } else if (lc == QLatin1Char('s')) {
            result += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
        } else if (lc == QLatin1Char('w') && run == 1) {
            result += QString::number(date.dayOfWeek() % 7 + 1);
        } else if (lc == QLatin1Char('w') && run == 2) {
            // Weeks start on Sunday; the week holding 1 January is week 1.
            const int firstWeekday = QDate(date.year(), 1, 1).dayOfWeek() % 7;
            result += QString::number((date.dayOfYear() - 1 + firstWeekday) / 7 + 1);
        } else if (lc == QLatin1Char('q') && run == 1) {
            result += QString::number((date.month() - 1) / 3 + 1);
        } else if (lc == QLatin1Char('c') && run == 1) {
            result += DateText(value);
        } else {
            result += format.mid(i, run);
            // Separators between an hour and its minutes keep "m" a minute.
            if (c != QLatin1Char(':') && c != QLatin1Char(' '))
                afterHour = false;
        }
        i += run;
    }
    return result;
}

} // namespace

QString Format(double value, const QString &format)
{
    const QString name = format.trimmed().toLower();
    if (name.isEmpty() || name == QLatin1String("general number"))
        return CStr(value);
    if (name == QLatin1String("yes/no"))
        return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (name == QLatin1String("true/false"))
        return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (name == QLatin1String("on/off"))
        return value != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    const QString named = namedNumberFormat(name);
    return formatUserNumber(value, named.isEmpty() ? format : named);
}

QString Format(const QDateTime &value, const QString &format)
{
    const QString name = format.trimmed().toLower();
    if (name.isEmpty() || name == QLatin1String("general date"))
        return DateText(value);
    const QString named = namedDateFormat(name);
    return formatUserDate(value, named.isEmpty() ? format : named);
}

QString Format(const QString &value, const QString &format)
{
    if (IsNumeric(value))
        return Format(CDbl(value), format);
    if (IsDate(value))
        return Format(CDate(value), format);
    return value;
}

} // namespace rt
