#include "platform/ado/FieldValue.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/RowBatch.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QUuid>

#include <charconv>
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

bool isWholeType(int type)
{
    return type == adSmallInt || type == adInteger || type == adTinyInt || type == adUnsignedTinyInt
        || type == adBigInt;
}

bool isFloatType(int type)
{
    return type == adSingle || type == adDouble || type == adCurrency;
}

// A number written plainly, as the database and the program write it: an
// optional sign, digits with one decimal point, an optional exponent.
// Read by hand: it runs for every number of an import.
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
    return std::nullopt;
}

// The doubles that bound the 64-bit whole numbers: -2^63 and 2^63.
constexpr double LowestWhole = -9223372036854775808.0;
constexpr double BeyondHighestWhole = 9223372036854775808.0;

// A date and time written in ISO form, else as the runtime reads dates
// ("3/15/2024", "Mar 15, 2024 1:30 PM", "13:30").
QDateTime parseDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!dt.isValid() && rt::IsDate(text))
        dt = rt::CDate(text);
    return dt;
}

} // namespace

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
    case adDate: {
        const QDateTime dt = parseDateTime(value);
        if (!dt.isValid())
            throw conversionError(column, value);
        return dt.date();
    }
    case adDBTime: {
        QTime t = value.typeId() == QMetaType::QTime ? value.toTime()
                                                      : QTime::fromString(value.toString().trimmed(), Qt::ISODate);
        if (!t.isValid())
            t = parseDateTime(value).time();
        if (!t.isValid())
            throw conversionError(column, value);
        return t;
    }
    case adDBTimeStamp: {
        const QDateTime dt = parseDateTime(value);
        if (!dt.isValid())
            throw conversionError(column, value);
        return dt;
    }
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return value.toByteArray();
    default:
        return value;
    }
}

bool addPlainText(RowBatch &rows, QStringView text, const ColumnInfo &column)
{
    const int type = column.type;
    if (isTextType(type)) {
        // A NUL is refused by the caller, which reads the converted value.
        if (text.contains(QChar(0)))
            return false;
        rows.addText(text);
        return true;
    }
    if (isWholeType(type)) {
        // At most 18 digits cannot overflow, so no digit is read twice.
        const qsizetype n = text.size();
        qsizetype at = n > 0 && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
        if (n == at || n - at > 18)
            return false;
        qint64 whole = 0;
        for (; at < n; ++at) {
            const char16_t c = text[at].unicode();
            if (c < u'0' || c > u'9')
                return false;
            whole = whole * 10 + (c - u'0');
        }
        rows.addInteger(text[0] == u'-' ? -whole : whole);
        return true;
    }
    if (isFloatType(type)) {
        // A plain number is ASCII; one of many digits is left to the
        // runtime's reading, as is one the double cannot hold.
        char ascii[64];
        if (text.size() > qsizetype(sizeof ascii) || !isPlainNumber(text))
            return false;
        qsizetype length = 0;
        for (const QChar c : text) {
            if (c != u'+')
                ascii[length++] = char(c.unicode());
        }
        double number = 0;
        const std::from_chars_result read = std::from_chars(ascii, ascii + length, number);
        if (read.ec != std::errc() || read.ptr != ascii + length)
            return false;
        rows.addDouble(number);
        return true;
    }
    if (type == adNumeric || type == adDecimal) {
        // Kept digit for digit, as its text.
        if (!isPlainNumber(text))
            return false;
        rows.addText(text);
        return true;
    }
    return false;
}

bool addPlainValue(RowBatch &rows, const QVariant &value, const ColumnInfo &column)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return addPlainText(rows, *static_cast<const QString *>(value.constData()), column);
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (!isWholeType(column.type))
            return false;
        rows.addInteger(value.toLongLong());
        return true;
    case QMetaType::Double:
        if (!isFloatType(column.type))
            return false;
        rows.addDouble(value.toDouble());
        return true;
    default:
        return false;
    }
}

} // namespace ado
