#include "platform/ado/ClockValue.h"

#include <QDataStream>
#include <QDateTime>

#include <cstring>
#include <type_traits>

namespace ado {

namespace {

constexpr qint64 ClockMicrosPerSecond = 1000000;
constexpr qint64 ClockMicrosPerDay = 86400 * ClockMicrosPerSecond;
// The digits of a year at most: enough for any date a database holds.
constexpr int MaxClockYearDigits = 7;
// Digits of a fraction read at most: PostgreSQL keeps six and rounds the
// rest, which some writers give.
constexpr int MaxClockFractionDigits = 9;
// The largest offset a zone has ever had, as PostgreSQL bounds it.
constexpr int MaxClockOffsetHours = 15;

template<typename Char>
class ClockReader {
public:
    ClockReader(const Char *begin, qsizetype size) : m_at(begin), m_end(begin + size) {}

    bool atEnd() const { return m_at == m_end; }
    // The character ahead, or 0 at the end.
    char16_t peek(qsizetype ahead = 0) const
    {
        return m_end - m_at > ahead ? char16_t(static_cast<std::make_unsigned_t<Char>>(m_at[ahead])) : 0;
    }
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    bool take(char16_t c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // Reads from min to max digits; the number of digits read, or 0 when
    // fewer than min stand there, or more than max where the field must end.
    int number(int min, int max, qint64 &value, bool fieldEnds = true)
    {
        value = 0;
        int count = 0;
        while (count < max && isDigit(peek())) {
            value = value * 10 + (peek() - u'0');
            ++m_at;
            ++count;
        }
        return count >= min && !(fieldEnds && count == max && isDigit(peek())) ? count : 0;
    }
    // The word at the cursor, without regard to case.
    bool takeWord(const char *word)
    {
        qsizetype n = 0;
        for (; word[n]; ++n) {
            char16_t c = peek(n);
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
            if (c != char16_t(word[n]))
                return false;
        }
        m_at += n;
        return true;
    }

private:
    const Char *m_at;
    const Char *m_end;
};

template<typename Char>
bool readClockTime(ClockReader<Char> &in, ClockFields &f)
{
    qint64 hour = 0, minute = 0, second = 0, fraction = 0;
    if (!in.number(1, 2, hour) || !in.take(u':') || !in.number(2, 2, minute))
        return false;
    int fractionDigits = 0;
    if (in.take(u':')) {
        if (!in.number(2, 2, second))
            return false;
        if (in.take(u'.')) {
            fractionDigits = in.number(1, MaxClockFractionDigits, fraction);
            if (!fractionDigits)
                return false;
        }
    }
    if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second || fraction)))
        return false;
    // The fraction to the microsecond: a seventh digit and more are cut.
    for (int d = fractionDigits; d < 6; ++d)
        fraction *= 10;
    for (int d = fractionDigits; d > 6; --d)
        fraction /= 10;
    f.hasTime = true;
    f.microseconds = ((hour * 60 + minute) * 60 + second) * ClockMicrosPerSecond + fraction;
    return true;
}

template<typename Char>
bool readClockOffset(ClockReader<Char> &in, ClockFields &f)
{
    if (in.take(u'Z') || in.take(u'z')) {
        f.hasOffset = true;
        return true;
    }
    const char16_t sign = in.peek();
    if (sign != u'+' && sign != u'-')
        return true;
    in.take(sign);
    qint64 hours = 0, minutes = 0, seconds = 0;
    // "+05:30" or "+0530": the hours' digits may run on into the minutes'.
    if (!in.number(1, 2, hours, false))
        return false;
    const auto part = [&in](qint64 &value) {
        // A colon promises the digits.
        if (in.take(u':'))
            return in.number(2, 2, value, false) != 0;
        if (ClockReader<Char>::isDigit(in.peek()))
            return in.number(2, 2, value, false) != 0;
        return true;
    };
    if (!part(minutes) || !part(seconds))
        return false;
    if (hours > MaxClockOffsetHours || minutes > 59 || seconds > 59)
        return false;
    f.hasOffset = true;
    f.offsetSeconds = int((hours * 60 + minutes) * 60 + seconds) * (sign == u'-' ? -1 : 1);
    return true;
}

template<typename Char>
bool readClock(const Char *begin, qsizetype size, ClockFields *out)
{
    if (size <= 0 || size > MaxClockTextLength)
        return false;
    ClockReader<Char> in(begin, size);
    ClockFields f;
    if (in.peek() == u'i' || in.peek() == u'-' || in.peek() == u'+' || in.peek() == u'I') {
        if (!in.take(u'-'))
            in.take(u'+');
        if (!in.takeWord("infinity") || !in.atEnd())
            return false;
        f.unbounded = true;
        if (out)
            *out = f;
        return true;
    }
    // A date has a dash after its first digits, a time a colon.
    qsizetype lead = 0;
    while (ClockReader<Char>::isDigit(in.peek(lead)))
        ++lead;
    if (in.peek(lead) == u'-') {
        qint64 year = 0, month = 0, day = 0;
        if (lead < 4 || !in.number(4, MaxClockYearDigits, year) || !in.take(u'-') || !in.number(1, 2, month)
            || !in.take(u'-') || !in.number(1, 2, day) || year < 1)
            return false;
        f.hasDate = true;
        if ((in.peek() == u' ' && ClockReader<Char>::isDigit(in.peek(1))) || in.peek() == u'T') {
            in.take(in.peek());
            if (!readClockTime(in, f) || !readClockOffset(in, f))
                return false;
        }
        if (in.peek() == u' ') {
            in.take(u' ');
            if (!in.takeWord("bc"))
                return false;
            year = -year;
        }
        if (!QDate::isValid(int(year), int(month), int(day)))
            return false;
        f.date = QDate(int(year), int(month), int(day));
    } else if (in.peek(lead) == u':') {
        if (!readClockTime(in, f) || !readClockOffset(in, f))
            return false;
    } else {
        return false;
    }
    if (!in.atEnd())
        return false;
    if (out)
        *out = f;
    return true;
}

// Writes value with at least width digits at out; returns the end.
char *putDigits(char *out, qint64 value, int width)
{
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n < width)
        reversed[n++] = '0';
    while (n > 0)
        *out++ = reversed[--n];
    return out;
}

void registerClockValue()
{
    qRegisterMetaType<ClockValue>();
    QMetaType::registerConverter<ClockValue, QString>(&ClockValue::toString);
}

} // namespace

// Known by name in every process that links it, so that a value crosses the
// recordset server's socket, and readable as text wherever a value is.
Q_CONSTRUCTOR_FUNCTION(registerClockValue)

QTime ClockFields::time() const
{
    if (!hasTime || microseconds >= ClockMicrosPerDay)
        return {};
    return QTime::fromMSecsSinceStartOfDay(int(microseconds / 1000));
}

bool readClockText(QByteArrayView text, ClockFields *fields)
{
    return readClock(text.data(), text.size(), fields);
}

bool readClockText(QStringView text, ClockFields *fields)
{
    return readClock(text.utf16(), text.size(), fields);
}

std::optional<ClockValue> ClockValue::fromText(QByteArrayView text)
{
    if (!readClockText(text))
        return std::nullopt;
    return ClockValue(text.toByteArray());
}

std::optional<ClockValue> ClockValue::fromText(QStringView text)
{
    if (!readClockText(text))
        return std::nullopt;
    return ClockValue(text.toLatin1());
}

ClockValue ClockValue::fromParts(const QDate &date, qint64 microseconds)
{
    char text[MaxClockTextLength];
    char *out = text;
    if (date.isValid()) {
        out = putDigits(out, qAbs(date.year()), 4);
        *out++ = '-';
        out = putDigits(out, date.month(), 2);
        *out++ = '-';
        out = putDigits(out, date.day(), 2);
    }
    if (microseconds >= 0) {
        if (date.isValid())
            *out++ = ' ';
        const qint64 seconds = microseconds / ClockMicrosPerSecond;
        out = putDigits(out, seconds / 3600, 2);
        *out++ = ':';
        out = putDigits(out, seconds / 60 % 60, 2);
        *out++ = ':';
        out = putDigits(out, seconds % 60, 2);
        if (qint64 fraction = microseconds % ClockMicrosPerSecond) {
            int width = 6;
            for (; fraction % 10 == 0; fraction /= 10)
                --width;
            *out++ = '.';
            out = putDigits(out, fraction, width);
        }
    }
    if (date.isValid() && date.year() < 0) {
        std::memcpy(out, " BC", 3);
        out += 3;
    }
    return ClockValue(QByteArray(text, out - text));
}

std::optional<ClockValue> ClockValue::fromQtValue(const QVariant &value)
{
    constexpr qint64 MicrosPerMilli = 1000;
    QDate date;
    QTime time;
    switch (value.typeId()) {
    case QMetaType::QDate:
        date = value.toDate();
        if (!date.isValid())
            return std::nullopt;
        break;
    case QMetaType::QTime:
        time = value.toTime();
        if (!time.isValid())
            return std::nullopt;
        break;
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        time = value.toDateTime().time();
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    return fromParts(date, time.isValid() ? time.msecsSinceStartOfDay() * MicrosPerMilli : -1);
}

ClockFields ClockValue::fields() const
{
    ClockFields f;
    readClockText(QByteArrayView(m_text), &f);
    return f;
}

QDataStream &operator<<(QDataStream &out, const ClockValue &value)
{
    return out << value.m_text;
}

QDataStream &operator>>(QDataStream &in, ClockValue &value)
{
    QByteArray text;
    in >> text;
    // What arrives from elsewhere is read before it is believed.
    if (readClockText(QByteArrayView(text)))
        value.m_text = std::move(text);
    else
        in.setStatus(QDataStream::ReadCorruptData);
    return in;
}

} // namespace ado
