#pragma once

#include <QString>

// Runs the query through the whole program offscreen, up to the result grid
// painted with its first rows and on to the result complete, and prints
// "rows firstSeconds completeSeconds serverPeakKiB longestStallMs ownPeakKiB";
// returns 1, printing nothing on standard output, when the grid never shows
// its rows.
int roadMode(int argc, char **argv, const QString &connectionString, const QString &query);

// The first row array of a raw ODBC loop shown in a plain table view; prints
// "rows seconds seconds 0 0".
int firstRowsFloorMode(int argc, char **argv, const QString &connectionString, const QString &query);
