#pragma once

#include <QString>

// The floor of any layer over ODBC: the rows of a statement fetched in row
// arrays into bound buffers and thrown away. Returns the rows fetched;
// throws std::runtime_error with the driver's message on failure.
qint64 fetchIntoBoundBuffers(const QString &connectionString, const QString &sql);
