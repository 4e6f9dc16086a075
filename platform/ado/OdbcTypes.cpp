#include "platform/ado/OdbcTypes.h"

#include "platform/ado/AdoEnums.h"

#include <QRegularExpression>
#include <sqlext.h>

namespace ado::odbc {

namespace {
// ADO's precision and scale for types that have none.
constexpr int NotApplicable = 255;
// ADO's DefinedSize for long text and binary whose length the driver leaves open.
constexpr qint64 UnboundedSize = 2147483647;
}

int adoType(SQLSMALLINT sqlType, bool isUnsigned)
{
    switch (sqlType) {
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return adNumeric;
    case SQL_SMALLINT: return adSmallInt;
    case SQL_INTEGER: return adInteger;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_BIT: return adBoolean;
    case SQL_TINYINT: return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_BIGINT: return adBigInt;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_TYPE_DATE:
    case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_GUID: return adGUID;
    default: return adVarWChar;
    }
}

bool isDeclaredDecimal(const QString &typeName, qint64 &precision, int &scale, bool &hasScale)
{
    static const QRegularExpression declared(
        QStringLiteral(R"(^\s*(?:DECIMAL|NUMERIC)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Most names are no decimal at all; they are told apart without the
    // expression, which every column of every result asks.
    const QStringView name = QStringView(typeName).trimmed();
    if (!name.startsWith(u"DECIMAL", Qt::CaseInsensitive) && !name.startsWith(u"NUMERIC", Qt::CaseInsensitive))
        return false;
    const QRegularExpressionMatch m = declared.match(typeName);
    if (!m.hasMatch())
        return false;
    if (!m.captured(1).isEmpty())
        precision = m.captured(1).toLongLong();
    hasScale = !m.captured(2).isEmpty();
    if (hasScale)
        scale = m.captured(2).toInt();
    return true;
}

void correctDeclaredDecimal(const QString &typeName, SQLSMALLINT &sqlType, qint64 &precision, int &scale)
{
    qint64 declaredPrecision = -1;
    int declaredScale = 0;
    bool hasScale = false;
    if (!isDeclaredDecimal(typeName, declaredPrecision, declaredScale, hasScale))
        return;
    if (declaredPrecision >= 0) {
        sqlType = SQL_DECIMAL;
        precision = declaredPrecision;
        scale = hasScale ? declaredScale : 0;
        return;
    }
    if (sqlType == SQL_VARCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR)
        sqlType = SQL_DECIMAL;
}

void describeColumn(ColumnInfo &info, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits)
{
    info.type = adoType(sqlType);
    info.precision = NotApplicable;
    info.numericScale = NotApplicable;
    switch (info.type) {
    case adSmallInt: info.definedSize = 2; info.precision = 5; break;
    case adInteger: info.definedSize = 4; info.precision = 10; break;
    case adBigInt: info.definedSize = 8; info.precision = 19; break;
    case adTinyInt:
    case adUnsignedTinyInt: info.definedSize = 1; info.precision = 3; break;
    case adSingle: info.definedSize = 4; info.precision = 7; break;
    case adDouble: info.definedSize = 8; info.precision = 15; break;
    case adBoolean: info.definedSize = 2; break;
    case adNumeric:
        info.definedSize = 19;
        info.precision = int(columnSize);
        info.numericScale = decimalDigits;
        break;
    case adDBDate: info.definedSize = 6; break;
    case adDBTime: info.definedSize = 6; break;
    case adDBTimeStamp: info.definedSize = 16; info.precision = 19; info.numericScale = decimalDigits; break;
    case adGUID: info.definedSize = 16; break;
    default:
        info.definedSize = columnSize > 0 && columnSize < SQLULEN(UnboundedSize) ? qint64(columnSize) : UnboundedSize;
        break;
    }
}

} // namespace ado::odbc
