#pragma once

// Reads the current result of an executed ODBC statement into a RowSink:
// describes the columns, then fetches rows in blocks into bound buffers, or
// row by row when a column is too long to bind.

#include "platform/ado/Session.h"

#include <sql.h>

namespace ado::odbc {

// Sets what the reader needs on a statement before it runs: a static cursor
// where the driver cannot read a bound value of any row of a block again but
// can fetch a row again by its number, so that rows are fetched in blocks.
void prepareStatement(SQLHDBC connection, SQLHSTMT statement);

// Describes the columns of the statement's current result; without the
// connection (a catalogue function's result), without their base tables.
QVector<ColumnInfo> describeResult(SQLHDBC connection, SQLHSTMT statement, SQLSMALLINT columnCount);

// Fetches every row of the current result into sink (columns first).
void readResult(SQLHDBC connection, SQLHSTMT statement, RowSink &sink);

} // namespace ado::odbc
