#pragma once

#include <QString>

#include <functional>
#include <vector>

// One row array just fetched: each column's bound text cells and lengths.
struct BoundBlock {
    qint64 rows = 0;
    qint64 cellBytes = 0;
    const std::vector<std::vector<char>> *cells = nullptr;
    const std::vector<std::vector<long>> *lengths = nullptr;
    // Since the statement was allocated.
    qint64 elapsedNs = 0;
};

// The floor of any layer over ODBC: the rows of a statement fetched in row
// arrays into bound buffers and thrown away. Returns the rows fetched;
// throws std::runtime_error with the driver's message on failure. seconds
// gets the time from the connection being open to the statement released:
// the work the road times, which connects before its clock starts.
// onBlock, when given, sees each row array as it is fetched; false stops
// the fetch there.
qint64 fetchIntoBoundBuffers(const QString &connectionString, const QString &sql, double *seconds = nullptr,
                             const std::function<bool(const BoundBlock &)> &onBlock = {});
