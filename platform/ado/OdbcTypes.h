#pragma once

// How an ODBC result column appears to ADO: its type number, DefinedSize,
// precision and scale.

#include "platform/ado/Session.h"

#include <sql.h>

namespace ado::odbc {

// Fills type, definedSize, precision and numericScale of info from the
// column's ODBC description.
void describeColumn(ColumnInfo &info, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits);

// The ADO type number for an ODBC SQL type.
int adoType(SQLSMALLINT sqlType, bool isUnsigned = false);

// SQLite reports a column declared DECIMAL(p,s) or NUMERIC as text; the
// declared type name still says what it is. True when typeName is such a
// declaration; precision and scale are set when it gives them.
bool isDeclaredDecimal(const QString &typeName, qint64 &precision, int &scale, bool &hasScale);

// What a driver reports for a column, corrected by its declared type name
// where the driver gets decimals wrong: SQLite reports DECIMAL(p,s) as text
// with the precision as its scale and NUMERIC(p,s) as a double. A
// declaration with a precision makes the column a decimal of that precision
// and scale (0 when it names none); a bare DECIMAL or NUMERIC reported as text
// becomes a decimal with the reported size. Any other type name leaves the
// values alone.
void correctDeclaredDecimal(const QString &typeName, SQLSMALLINT &sqlType, qint64 &precision, int &scale);

} // namespace ado::odbc
