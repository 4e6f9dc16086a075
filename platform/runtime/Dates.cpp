#include "platform/runtime/Dates.h"

#include "platform/runtime/TypeMismatch.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace rt {

namespace {

constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

int monthFromName(const QString &name)
{
    static const QStringList months = {QStringLiteral("january"), QStringLiteral("february"),
                                       QStringLiteral("march"),   QStringLiteral("april"),
                                       QStringLiteral("may"),     QStringLiteral("june"),
                                       QStringLiteral("july"),    QStringLiteral("august"),
                                       QStringLiteral("september"), QStringLiteral("october"),
                                       QStringLiteral("november"), QStringLiteral("december")};
    const QString lower = name.toLower();
    if (lower.size() < 3)
        return 0;
    for (int i = 0; i < months.size(); ++i)
        if (months[i].startsWith(lower))
            return i + 1;
    return 0;
}

int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() <= 2)
        return year <= TwoDigitYearPivot ? 2000 + year : 1900 + year;
    return year;
}

std::optional<QDate> makeDate(int year, int month, int day)
{
    // A first number that cannot be a month, before one that can, is the day.
    if (month > 12 && day <= 12)
        std::swap(month, day);
    if (year < MinYear || year > MaxYear)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseTime(const QString &text)
{
    static const QRegularExpression clock(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\s*([AaPp])[Mm]?)?$)"));
    static const QRegularExpression hourOnly(QStringLiteral(R"(^(\d{1,2})\s*([AaPp])[Mm]?$)"));
    int hour = 0, minute = 0, second = 0;
    QString half;
    if (const auto m = clock.match(text); m.hasMatch()) {
        hour = m.captured(1).toInt();
        minute = m.captured(2).toInt();
        second = m.captured(3).toInt();
        half = m.captured(4).toUpper();
    } else if (const auto h = hourOnly.match(text); h.hasMatch()) {
        hour = h.captured(1).toInt();
        half = h.captured(2).toUpper();
    } else {
        return std::nullopt;
    }
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour %= 12;
        if (half == QLatin1String("P"))
            hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QTime(hour, minute, second);
}

// The date at the start of the text and the rest of the text after it.
std::optional<std::pair<QDate, QString>> parseDatePart(const QString &text)
{
    static const QRegularExpression numeric(
        QStringLiteral(R"(^(\d{1,4})([/.\-])(\d{1,2})(?:\2(\d{1,4}))?(?=\s|$))"));
    static const QRegularExpression monthFirst(
        QStringLiteral(R"(^([A-Za-z]{3,})\.?[\s\-]+(\d{1,2}),?[\s\-,]+(\d{1,4})(?=\s|$))"));
    static const QRegularExpression dayFirst(
        QStringLiteral(R"(^(\d{1,2})[\s\-]+([A-Za-z]{3,})\.?[\s\-,]+(\d{1,4})(?=\s|$))"));

    if (const auto m = numeric.match(text); m.hasMatch()) {
        const QString first = m.captured(1);
        const QString rest = text.mid(m.capturedEnd());
        std::optional<QDate> date;
        if (first.size() > 2) {
            // A year first: year-month-day.
            if (m.captured(4).isEmpty() || m.captured(4).size() > 2)
                return std::nullopt;
            date = makeDate(first.toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        } else {
            if (m.captured(4).isEmpty())
                date = makeDate(QDate::currentDate().year(), first.toInt(), m.captured(3).toInt());
            else
                date = makeDate(fullYear(m.captured(4)), first.toInt(), m.captured(3).toInt());
        }
        if (!date)
            return std::nullopt;
        return std::make_pair(*date, rest);
    }
    // A month by name: its day and month stand in the captures given, the
    // year always third.
    const auto named = [&text](const QRegularExpressionMatch &m, int dayAt,
                               int monthAt) -> std::optional<std::pair<QDate, QString>> {
        const int month = monthFromName(m.captured(monthAt));
        const auto date = month == 0 ? std::nullopt : makeDate(fullYear(m.captured(3)), month, m.captured(dayAt).toInt());
        if (!date)
            return std::nullopt;
        return std::make_pair(*date, text.mid(m.capturedEnd()));
    };
    if (const auto m = monthFirst.match(text); m.hasMatch())
        return named(m, 2, 1);
    if (const auto m = dayFirst.match(text); m.hasMatch())
        return named(m, 1, 2);
    return std::nullopt;
}

} // namespace

std::optional<DateParts> ReadDate(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const auto time = parseTime(text))
        return DateParts{QDate(), *time};
    const auto datePart = parseDatePart(text);
    if (!datePart)
        return std::nullopt;
    const QString rest = datePart->second.trimmed();
    if (rest.isEmpty())
        return DateParts{datePart->first, QTime()};
    const auto time = parseTime(rest);
    if (!time)
        return std::nullopt;
    return DateParts{datePart->first, *time};
}

QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

bool IsDate(const QString &text)
{
    return ReadDate(text).has_value();
}

QDateTime CDate(const QString &text)
{
    std::optional<QDateTime> when;
    if (const std::optional<DateParts> read = ReadDate(text))
        when = QDateTime(read->date.isValid() ? read->date : ZeroDate(),
                         read->time.isValid() ? read->time : QTime(0, 0), Qt::UTC);
    return ValueOrTypeMismatch(when, "CDate");
}

QString DateText(const QDateTime &value)
{
    return DateText(value.date(), value.time());
}

QString DateText(const QDate &day, const QTime &time)
{
    const QString date = day.toString(QStringLiteral("M/d/yyyy"));
    const QString clock = QStringLiteral("%1:%2:%3 %4")
                              .arg(time.hour() % 12 == 0 ? 12 : time.hour() % 12)
                              .arg(time.minute(), 2, 10, QLatin1Char('0'))
                              .arg(time.second(), 2, 10, QLatin1Char('0'))
                              .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    if (day == ZeroDate())
        return clock;
    if (time == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + clock;
}

double Timer()
{
    return QTime(0, 0).msecsTo(QTime::currentTime()) / 1000.0;
}

} // namespace rt
