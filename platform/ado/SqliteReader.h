#pragma once

// Reads the rows of a query from SQLite on the driver's own connection. The
// SQLite driver hands every value over as SQLite's text, a double with 15
// significant digits (0.30000000000000004 reads as 0.3, the largest doubles
// as infinity), converts a value of another class than its column's by the
// column (a blob in a column without a declared type becomes the text
// X'...', a text in a column of whole numbers Null), and converts again for
// every cell, which costs more than SQLite's work on the row. A statement
// that only reads, without parameters or the driver's escapes, is run here
// instead, on the connection the driver opened and in the transaction it has
// open: the driver describes its columns (prepared, never run; a column
// without a declared type by its first value, as the driver does), and each
// value is read by its own storage class as SQLite holds it: a whole number
// whole, a double with every digit, a blob as its bytes.

#include "platform/ado/Session.h"

#include <QString>
#include <functional>
#include <sql.h>

typedef struct sqlite3 sqlite3;

namespace ado {

class SqliteReader {
public:
    // Runs sql on db, its columns described through the driver's connection
    // dbc, and hands its rows to sink. cancelled is asked between rows; a
    // cancel ends the read with the cancel's error. false, with nothing
    // run, where sql is not one statement that only reads and returns
    // rows, without parameters or escapes: the driver runs it then.
    static bool read(sqlite3 *db, SQLHDBC dbc, const QString &sql, RowSink &sink,
                     const std::function<bool()> &cancelled);
};

} // namespace ado
