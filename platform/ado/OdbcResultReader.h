#pragma once

// Reads the current result of an executed ODBC statement into a RowSink:
// describes the columns, then fetches rows in blocks into bound buffers, or
// row by row when a column is too long to bind.

#include "platform/ado/Session.h"

#include <memory>
#include <sql.h>

namespace ado::odbc {

// Sets what the reader needs on a statement before it runs: a static cursor
// where the driver cannot read a bound value of any row of a block again but
// can fetch a row again by its number, so that rows are fetched in blocks.
void prepareStatement(SQLHDBC connection, SQLHSTMT statement);

// Describes the columns of the statement's current result; without the
// connection (a catalogue function's result), without their base tables.
QVector<ColumnInfo> describeResult(SQLHDBC connection, SQLHSTMT statement, SQLSMALLINT columnCount);

// What describing the columns of a catalogue function's results found, kept
// for its next results on the same connection.
class ResultShape {
public:
    ResultShape();
    ~ResultShape();

private:
    friend void readResult(SQLHDBC, SQLHSTMT, RowSink &, ResultShape *);
    struct Described;
    std::unique_ptr<Described> m_described;
    QVector<ColumnInfo> m_infos;
};

// Fetches every row of the current result into sink (columns first). A
// catalogue function's result (without the connection) may be given the
// shape of the function's last result to spare describing it again.
void readResult(SQLHDBC connection, SQLHSTMT statement, RowSink &sink, ResultShape *shape = nullptr);

} // namespace ado::odbc
