#include "platform/ado/FieldValue.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockValue.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ado {

namespace {

rt::Error conversionError(const ColumnInfo &column, const QVariant &value)
{
    return providerError(ErrorNumber::CantConvertValue,
                         QStringLiteral("Multiple-step operation generated errors. Check each status value. "
                                        "(The value '%1' does not fit the field '%2'.)")
                             .arg(value.toString(), column.name));
}

bool isTextType(int type)
{
    switch (type) {
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar:
    case adBSTR:
    case adGUID:
    case adVariant:
    case adEmpty:
        return true;
    default:
        return false;
    }
}

// A number written plainly, as the database and the program write it: an
// optional sign, digits with one decimal point, an optional exponent.
bool isPlainNumber(QStringView text)
{
    qsizetype at = 0;
    const qsizetype n = text.size();
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < n && text[at] >= u'0' && text[at] <= u'9')
            ++at;
        return at - from;
    };
    if (at < n && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    qsizetype mantissa = digits();
    if (at < n && text[at] == u'.') {
        ++at;
        const qsizetype fraction = digits();
        // ".5" needs its digits; "5." does not.
        if (mantissa == 0 && fraction == 0)
            return false;
        mantissa += fraction;
    }
    if (mantissa == 0)
        return false;
    if (at < n && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < n && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        if (digits() == 0)
            return false;
    }
    return at == n;
}

// A value given as a number: a plain number first, then the runtime's own
// reading of numbers typed by a user ("1,234.56", "$12", "(3)").
std::optional<double> numberOf(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    const QString text = value.toString().trimmed();
    if (isPlainNumber(text))
        return text.toDouble();
    if (rt::IsNumeric(text))
        return rt::CDbl(text);
    // The words a database writes for the doubles that are no number.
    const QString word = text.toLower();
    if (word == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    const bool negative = word.startsWith(u'-');
    const QStringView magnitude = QStringView(word).mid(negative || word.startsWith(u'+') ? 1 : 0);
    if (magnitude == QLatin1String("infinity") || magnitude == QLatin1String("inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// The doubles that bound the 64-bit whole numbers: -2^63 and 2^63.
constexpr double LowestWhole = -9223372036854775808.0;
constexpr double BeyondHighestWhole = 9223372036854775808.0;

// A value given to a date, time or timestamp column, as the clock text the
// database is sent. A clock text is kept as it stands, so that the database
// stores the form the file or the source had; a date written as the runtime
// reads dates ("3/15/2024", "Mar 15, 2024 1:30 PM", "13:30") is written in
// the database's own form, with the part the column holds. No form goes
// through the local time zone.
ClockValue clockValueOf(const QVariant &value, const ColumnInfo &column)
{
    if (value.typeId() == qMetaTypeId<ClockValue>())
        return value.value<ClockValue>();
    QDate date;
    QTime time;
    switch (value.typeId()) {
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QTime:
        time = value.toTime();
        break;
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        time = value.toDateTime().time();
        break;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (const std::optional<ClockValue> clock = ClockValue::fromText(text))
            return *clock;
        const std::optional<rt::DateParts> read = rt::ReadDate(text);
        if (!read)
            throw conversionError(column, value);
        date = read->date;
        time = read->time;
        break;
    }
    default:
        throw conversionError(column, value);
    }
    if (column.type == adDBTime)
        date = QDate();
    else if (column.type == adDBDate || column.type == adDate)
        time = date.isValid() ? QTime() : time;
    else if (date.isValid() && !time.isValid())
        time = QTime(0, 0);
    if (!date.isValid() && !time.isValid())
        throw conversionError(column, value);
    return ClockValue::fromParts(date, time.isValid() ? time.msecsSinceStartOfDay() * qint64(1000) : -1);
}

// A value given to a binary column: bytes as they are, a text of the form
// \x followed by hexadecimal digits as the bytes it spells (the form the
// program's exports write and PostgreSQL reads), any other text as its
// UTF-8 bytes.
QByteArray binaryOf(const QVariant &value, const ColumnInfo &column)
{
    if (value.typeId() != QMetaType::QString)
        return value.toByteArray();
    const QString text = value.toString();
    if (!text.startsWith(QLatin1String("\\x"), Qt::CaseInsensitive))
        return text.toUtf8();
    const std::optional<QByteArray> bytes = hexBytes(text);
    if (!bytes)
        throw conversionError(column, value);
    return *bytes;
}

} // namespace

std::optional<QByteArray> hexBytes(QStringView text)
{
    if (!text.startsWith(QLatin1String("\\x"), Qt::CaseInsensitive))
        return std::nullopt;
    const QByteArray hex = text.mid(2).toLatin1();
    const bool digits = hex.size() % 2 == 0 && hex.size() == text.size() - 2
        && std::all_of(hex.begin(), hex.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
    if (!digits)
        return std::nullopt;
    return QByteArray::fromHex(hex);
}

QVariant presentValue(const QVariant &stored, int adoType)
{
    if (stored.isNull())
        return stored;
    switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
        // SQLite's INTEGER columns are described as 32-bit but hold 64 bits:
        // a value that does not fit stays whole.
        if (stored.typeId() == QMetaType::LongLong) {
            const qlonglong whole = stored.toLongLong();
            if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
                return int(whole);
        }
        return stored;
    case adBoolean:
        if (stored.typeId() == QMetaType::LongLong)
            return stored.toLongLong() != 0;
        return stored;
    default:
        return stored;
    }
}

QVariant coerceValue(const QVariant &value, const ColumnInfo &column)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    const int type = column.type;
    if (isTextType(type))
        return value.toString();
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return QVariant();
    bool ok = true;
    switch (type) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adBigInt: {
        // A whole number is taken exactly, beyond a double's precision too;
        // any other number is rounded, halves to the even neighbour as the
        // runtime rounds.
        const bool floating = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
        if (!floating) {
            const qlonglong whole = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok)
                                                                          : value.toLongLong(&ok);
            if (ok)
                return whole;
        }
        const std::optional<double> number = numberOf(value);
        const double rounded = number ? rt::Round(*number) : 0.0;
        if (!number || !(rounded >= LowestWhole && rounded < BeyondHighestWhole))
            throw conversionError(column, value);
        return qlonglong(rounded);
    }
    case adSingle:
    case adDouble:
    case adCurrency: {
        const std::optional<double> number = numberOf(value);
        if (!number)
            throw conversionError(column, value);
        return *number;
    }
    case adNumeric:
    case adDecimal: {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const int scale = column.numericScale >= 0 && column.numericScale < 255 ? column.numericScale : -1;
            return scale >= 0 ? QString::number(value.toDouble(), 'f', scale)
                              : QString::number(value.toDouble(), 'g', 17);
        }
        // A plain decimal is kept digit for digit; any other reading is
        // sent in the plain form the database takes.
        const QString text = value.toString().trimmed();
        if (isPlainNumber(text))
            return text;
        const std::optional<double> number = numberOf(value);
        if (!number || !std::isfinite(*number))
            throw conversionError(column, value);
        return QString::number(*number, 'f', QLocale::FloatingPointShortest);
    }
    case adBoolean: {
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            const double d = QLocale::c().toDouble(text, &ok);
            if (!ok)
                throw conversionError(column, value);
            return d != 0;
        }
        return value.toBool();
    }
    case adDBDate:
    case adDate:
    case adDBTime:
    case adDBTimeStamp:
        return QVariant::fromValue(clockValueOf(value, column));
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return binaryOf(value, column);
    default:
        return value;
    }
}

} // namespace ado
