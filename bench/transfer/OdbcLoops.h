#pragma once

#include <QString>

// The fastest ODBC loops, shown beside the command-line floors: a prepared
// multi-row INSERT of a thousand rows whose markers are bound straight to
// typed buffers, one transaction. The
// table is "bench" (id, name, amount, qty, note). Each returns the rows
// written; throws std::runtime_error with the driver's message on failure.

// Rows of a comma-separated file (its first line the names).
qint64 insertCsvRows(const QString &connectionString, const QString &csvPath);
// Rows of one database's table copied into the other's, fetched in arrays
// into the same buffers the INSERT reads.
qint64 copyRows(const QString &sourceConnection, const QString &destinationConnection);
