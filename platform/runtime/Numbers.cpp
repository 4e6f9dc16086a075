#include "platform/runtime/Numbers.h"

#include "platform/runtime/TypeMismatch.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace rt {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int digitValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - '0';
    const QChar upper = c.toUpper();
    if (upper >= QLatin1Char('A') && upper <= QLatin1Char('F'))
        return upper.unicode() - 'A' + 10;
    return -1;
}

// The digits after "&H" or "&O": a whole number that wraps to a negative
// 16-bit value up to &HFFFF and a negative 32-bit value above, as the runtime
// reads them. With wholeText, anything but digits fails; otherwise reading
// stops at the first non-digit.
std::optional<double> radixNumber(const QString &digits, int base, bool wholeText)
{
    qint64 value = 0;
    int count = 0;
    for (QChar c : digits) {
        const int d = digitValue(c);
        if (d < 0 || d >= base) {
            if (wholeText)
                return std::nullopt;
            break;
        }
        value = value * base + d;
        if (value > 0xFFFFFFFFLL)
            return std::nullopt;
        ++count;
    }
    if (count == 0)
        return wholeText ? std::nullopt : std::optional<double>(0);
    if (value <= 0xFFFF)
        return double(value > 0x7FFF ? value - 0x10000 : value);
    return double(value > 0x7FFFFFFF ? value - 0x100000000LL : value);
}

} // namespace

double Val(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s += c;

    if (s.startsWith(QLatin1Char('&')) && s.size() > 1) {
        const QChar radix = s[1].toUpper();
        if (radix == QLatin1Char('H') || radix == QLatin1Char('O'))
            return radixNumber(s.mid(2), radix == QLatin1Char('H') ? 16 : 8, false).value_or(0);
    }

    qsizetype i = 0;
    QString number;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        number += s[i++];
    bool digits = false;
    while (i < s.size() && isDigit(s[i])) {
        number += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        number += s[i++];
        while (i < s.size() && isDigit(s[i])) {
            number += s[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < s.size() && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exponent += s[j++];
        bool expDigits = false;
        while (j < s.size() && isDigit(s[j])) {
            exponent += s[j++];
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || std::isinf(value))
        throw Error(ErrorNumber::Overflow, QStringLiteral("Overflow"), QStringLiteral("Val"));
    return value;
}

namespace {

// A text read as a number in the user's locale (see IsNumeric), or nullopt.
std::optional<double> readLocaleNumber(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.startsWith(QLatin1Char('&')) && s.size() > 1) {
        const QChar radix = s[1].toUpper();
        if (radix == QLatin1Char('H') || radix == QLatin1Char('O'))
            return radixNumber(s.mid(2), radix == QLatin1Char('H') ? 16 : 8, true);
    }

    // The C locale stands for an unconfigured system: read it as US English.
    const QLocale locale;
    const bool cLocale = locale.language() == QLocale::C;
    const QString decimal = cLocale ? QStringLiteral(".") : locale.decimalPoint();
    const QString group = cLocale ? QStringLiteral(",") : locale.groupSeparator();
    QString currency = cLocale ? QStringLiteral("$") : locale.currencySymbol();

    QString body = s;
    bool parenthesised = false;
    bool negative = false;
    bool sign = false;
    auto stripBlanks = [&body]() { body = body.trimmed(); };
    auto takeCurrency = [&]() {
        if (!currency.isEmpty() && body.startsWith(currency)) {
            body.remove(0, currency.size());
            currency.clear();
            stripBlanks();
        } else if (!currency.isEmpty() && body.endsWith(currency)) {
            body.chop(currency.size());
            currency.clear();
            stripBlanks();
        }
    };
    takeCurrency();
    if (body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')'))) {
        parenthesised = negative = true;
        body = body.mid(1, body.size() - 2).trimmed();
        takeCurrency();
    }
    if (!body.isEmpty() && (body.front() == QLatin1Char('+') || body.front() == QLatin1Char('-'))) {
        sign = true;
        negative = body.front() == QLatin1Char('-');
        body.remove(0, 1);
        stripBlanks();
    } else if (!body.isEmpty() && (body.back() == QLatin1Char('+') || body.back() == QLatin1Char('-'))) {
        sign = true;
        negative = body.back() == QLatin1Char('-');
        body.chop(1);
        stripBlanks();
    }
    if (parenthesised && sign)
        return std::nullopt;
    takeCurrency();

    // Mantissa: digits with group separators after the first digit, an
    // optional decimal part; then an optional exponent. The number is
    // rewritten plainly as it is read.
    QString plain = negative ? QStringLiteral("-") : QString();
    qsizetype i = 0;
    int mantissaDigits = 0;
    // Copies the run of digits at i; returns how many there were.
    const auto takeDigits = [&] {
        int n = 0;
        for (; i < body.size() && isDigit(body[i]); ++i, ++n)
            plain += body[i];
        return n;
    };
    while (i < body.size()) {
        if (isDigit(body[i])) {
            mantissaDigits += takeDigits();
        } else if (mantissaDigits > 0 && !group.isEmpty() && QStringView(body).mid(i).startsWith(group)) {
            i += group.size();
        } else {
            break;
        }
    }
    if (QStringView(body).mid(i).startsWith(decimal)) {
        plain += QLatin1Char('.');
        i += decimal.size();
        mantissaDigits += takeDigits();
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < body.size() && (body[i].toUpper() == QLatin1Char('E') || body[i].toUpper() == QLatin1Char('D'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < body.size() && (body[i] == QLatin1Char('+') || body[i] == QLatin1Char('-')))
            plain += body[i++];
        if (takeDigits() == 0)
            return std::nullopt;
    }
    if (i != body.size())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || std::isinf(value))
        return std::nullopt;
    return value;
}

} // namespace

bool IsNumeric(const QString &text)
{
    return readLocaleNumber(text).has_value();
}

double CDbl(const QString &text)
{
    return ValueOrTypeMismatch(readLocaleNumber(text), "CDbl");
}

QString FixedText(double value, int decimals, HalfRounding halves)
{
    // The shortest text that reads back as the value is the decimal number
    // the caller wrote or computed; rounding works on its digits.
    const QString shortest = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(QLatin1Char('.'));
    QString digits = point < 0 ? shortest : shortest.left(point);
    const qsizetype wholeLength = digits.size();
    const QString fraction = point < 0 ? QString() : shortest.mid(point + 1);
    digits += fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));

    bool up = false;
    if (fraction.size() > decimals) {
        const QStringView rest = QStringView(fraction).mid(decimals);
        if (rest[0] > QLatin1Char('5')) {
            up = true;
        } else if (rest[0] == QLatin1Char('5')) {
            const bool exactHalf = rest.mid(1).count(QLatin1Char('0')) == rest.size() - 1;
            const bool lastOdd = (digits.back().unicode() - '0') % 2 == 1;
            up = !exactHalf || halves == HalfRounding::AwayFromZero || lastOdd;
        }
    }
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits[i] == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        if (i >= 0)
            digits[i] = QChar(digits[i].unicode() + 1);
        else
            digits.prepend(QLatin1Char('1'));
    }
    const qsizetype whole = digits.size() - decimals;
    Q_ASSERT(whole >= wholeLength);
    QString text = digits.left(whole);
    if (decimals > 0)
        text += QLatin1Char('.') + digits.mid(whole);
    const bool zero = !std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

double Round(double value, int decimals)
{
    if (decimals < 0)
        throw Error(ErrorNumber::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                    QStringLiteral("Round"));
    if (!std::isfinite(value))
        return value;
    return FixedText(value, decimals, HalfRounding::ToEven).toDouble();
}

long CLng(double value)
{
    const double rounded = Round(value);
    if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
        throw Error(ErrorNumber::Overflow, QStringLiteral("Overflow"), QStringLiteral("CLng"));
    return long(rounded);
}

namespace {

// QString::number(value, 'g', 15) with its trailing zeros dropped, for a
// finite value from 1E-04 up to below 1E+15, through std::to_chars, which
// is several times faster (a result column of a million numbers is written
// out through here). Nothing where the slow way must decide: 16 digits,
// each correctly rounded, round to the same 15 digits as the exact value
// unless the 16th is a 5, where the value may lie exactly half way, which
// to_chars rounds to even and QString::number away from zero; and where 15
// digits round up to the exponent form.
std::optional<QString> fifteenDigits(double value)
{
    char buf[32];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 15);
    if (error != std::errc())
        return std::nullopt;
    // [-]d.ddddddddddddddde[+-]xx
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (end - p < 20 || p[17] != 'e')
        return std::nullopt;
    char digits[16];
    digits[0] = p[0];
    std::copy(p + 2, p + 17, digits + 1);
    if (digits[15] == '5')
        return std::nullopt;
    int exponent = 0;
    std::from_chars(p + (p[18] == '+' ? 19 : 18), end, exponent);
    if (digits[15] > '5') {
        int i = 14;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits[0] = '1';
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    if (exponent < -4 || exponent >= 15)
        return std::nullopt;
    int count = 15;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    QString text;
    text.reserve(24);
    if (negative)
        text += QLatin1Char('-');
    if (exponent < 0) {
        text += QLatin1String("0.");
        text += QString(-exponent - 1, QLatin1Char('0'));
        text += QLatin1String(digits, count);
        return text;
    }
    const int whole = exponent + 1;
    text += QLatin1String(digits, std::min(count, whole));
    if (count < whole)
        text += QString(whole - count, QLatin1Char('0'));
    if (count > whole) {
        text += QLatin1Char('.');
        text += QLatin1String(digits + whole, count - whole);
    }
    return text;
}

} // namespace

QString CStr(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, then the shorter of plain and exponent form as
    // the runtime chooses: exponent form from 1E+15 up and below 1E-04.
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude >= 1e-4) {
        if (std::optional<QString> text = fifteenDigits(value))
            return *std::move(text);
    }
    // The form follows the value as rounded, not as given: 999999999999999.9
    // rounds to 1E+15 and is written so, and a value just below 1E-04 that
    // rounds up to it is written plainly.
    const QString rounded = QString::number(magnitude, 'E', 14);
    const qsizetype e = rounded.indexOf(QLatin1Char('E'));
    const int exponent = rounded.mid(e + 1).toInt();
    QString digits = rounded.left(1) + rounded.mid(2, e - 2);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= 15 || exponent < -4) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += QLatin1Char('.') + digits.mid(1);
        text += QLatin1String(exponent < 0 ? "E-" : "E+")
                + QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
    } else if (exponent >= 0) {
        text += digits.left(exponent + 1).leftJustified(exponent + 1, QLatin1Char('0'));
        if (digits.size() > exponent + 1)
            text += QLatin1Char('.') + digits.mid(exponent + 1);
    } else {
        text += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    return text;
}

float RndGenerator::Next()
{
    m_state = (m_state * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return float(m_state) / 16777216.0f;
}

float Rnd()
{
    static RndGenerator generator;
    return generator.Next();
}

} // namespace rt
