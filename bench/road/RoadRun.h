#pragma once

#include <QString>

// Runs the query through the whole program offscreen, up to the result grid
// painted with its rows, and prints
// "rows seconds serverPeakKiB longestStallMs ownPeakKiB"; returns 1, printing
// nothing on standard output, when the grid never shows its rows.
int roadMode(int argc, char **argv, const QString &connectionString, const QString &query);
