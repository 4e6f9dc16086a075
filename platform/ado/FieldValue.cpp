#include "platform/ado/FieldValue.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/AdoErrors.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QUuid>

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
        if (stored.typeId() == QMetaType::LongLong)
            return int(stored.toLongLong());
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
        qlonglong v = 0;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            v = qRound64(d);
        } else if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            v = text.toLongLong(&ok);
            if (!ok) {
                const double d = QLocale::c().toDouble(text, &ok);
                v = qRound64(d);
            }
        } else {
            v = value.toLongLong(&ok);
        }
        if (!ok)
            throw conversionError(column, value);
        return v;
    }
    case adSingle:
    case adDouble:
    case adCurrency: {
        const double d = value.typeId() == QMetaType::QString ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                                                              : value.toDouble(&ok);
        if (!ok)
            throw conversionError(column, value);
        return d;
    }
    case adNumeric:
    case adDecimal: {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const int scale = column.numericScale >= 0 && column.numericScale < 255 ? column.numericScale : -1;
            return scale >= 0 ? QString::number(value.toDouble(), 'f', scale)
                              : QString::number(value.toDouble(), 'g', 17);
        }
        const QString text = value.toString().trimmed();
        QLocale::c().toDouble(text, &ok);
        if (!ok)
            throw conversionError(column, value);
        return text;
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
        if (!t.isValid() && value.typeId() == QMetaType::QDateTime)
            t = value.toDateTime().time();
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

} // namespace ado
