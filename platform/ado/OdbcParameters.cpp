#include "platform/ado/OdbcParameters.h"

#include "platform/ado/ClockValue.h"
#include "platform/ado/OdbcHandles.h"

#include <sqlext.h>
#include <cstring>

namespace ado::odbc {

namespace {

// Longer text and binary values are sent as long data types, which drivers
// accept for any length.
constexpr qsizetype LongParameterLength = 4000;

template<typename T>
QByteArray bytesOf(const T &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

bool isWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

void bindParameters(SQLHSTMT statement, const QVector<QVariant> &parameters, ParameterBuffers &buffers)
{
    buffers.values.assign(size_t(parameters.size()), QByteArray());
    buffers.indicators.assign(size_t(parameters.size()), 0);
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QVariant &value = parameters[i];
        QByteArray &buffer = buffers.values[size_t(i)];
        SQLLEN &indicator = buffers.indicators[size_t(i)];
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN columnSize = 0;
        SQLSMALLINT digits = 0;

        if (value.isNull()) {
            indicator = SQL_NULL_DATA;
            cType = SQL_C_CHAR;
            sqlType = SQL_VARCHAR;
            columnSize = 1;
            buffer = QByteArray(1, '\0');
        } else {
            switch (isWholeNumber(value) ? int(QMetaType::LongLong) : value.typeId()) {
            case QMetaType::Bool:
                cType = SQL_C_BIT;
                sqlType = SQL_BIT;
                columnSize = 1;
                buffer = QByteArray(1, value.toBool() ? 1 : 0);
                break;
            case QMetaType::LongLong: {
                const qint64 v = value.toLongLong();
                cType = SQL_C_SBIGINT;
                // Integers that fit are sent as INTEGER, which every driver
                // compares and stores without a cast.
                sqlType = (v >= INT32_MIN && v <= INT32_MAX) ? SQL_INTEGER : SQL_BIGINT;
                columnSize = sqlType == SQL_INTEGER ? 10 : 19;
                buffer = bytesOf(SQLBIGINT(v));
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float:
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                columnSize = 15;
                buffer = bytesOf(value.toDouble());
                break;
            case QMetaType::QByteArray:
                buffer = value.toByteArray();
                cType = SQL_C_BINARY;
                sqlType = buffer.size() > LongParameterLength ? SQL_LONGVARBINARY : SQL_VARBINARY;
                columnSize = SQLULEN(qMax<qsizetype>(buffer.size(), 1));
                break;
            case QMetaType::QDate:
            case QMetaType::QTime:
            case QMetaType::QDateTime:
                // As the fields' clock text, like a value read from the
                // database.
                buffer = ClockValue::fromQtValue(value).value_or(ClockValue()).text();
                cType = SQL_C_CHAR;
                sqlType = SQL_VARCHAR;
                columnSize = SQLULEN(qMax<qsizetype>(buffer.size(), 1));
                break;
            default: {
                if (value.typeId() == qMetaTypeId<ClockValue>()) {
                    // A date, a time or a timestamp goes as the text the
                    // database wrote or reads, typed as text: the database
                    // reads it with its own input rules for the column or
                    // the comparison it meets, and SQLite stores it as it
                    // stands. The drivers' date structures would drop a
                    // time's fraction and an offset, and write their own
                    // form.
                    buffer = static_cast<const ClockValue *>(value.constData())->text();
                    cType = SQL_C_CHAR;
                    sqlType = SQL_VARCHAR;
                    columnSize = SQLULEN(qMax<qsizetype>(buffer.size(), 1));
                    break;
                }
                const QString text = value.toString();
                buffer = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
                sqlType = text.size() > LongParameterLength ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                columnSize = SQLULEN(qMax<qsizetype>(text.size(), 1));
                break;
            }
            }
            indicator = buffer.size();
        }
        // A stable, non-null pointer even for empty values.
        if (buffer.isEmpty())
            buffer = QByteArray(2, '\0');
        check(SQLBindParameter(statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                               buffer.data(), SQLLEN(buffer.size()), &indicator),
              SQL_HANDLE_STMT, statement);
    }
}

} // namespace ado::odbc
