#pragma once

#include <QString>

// The floor of any layer over ODBC: the rows of a statement fetched in row
// arrays into bound buffers and thrown away. Returns the rows fetched;
// throws std::runtime_error with the driver's message on failure. seconds
// gets the time from the connection being open to the statement released:
// the work the road times, which connects before its clock starts.
qint64 fetchIntoBoundBuffers(const QString &connectionString, const QString &sql, double *seconds = nullptr);
