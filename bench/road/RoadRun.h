#pragma once

#include <QString>

// Runs the query through the whole program offscreen and prints
// "rows seconds serverPeakKiB longestStallMs ownPeakKiB".
int roadMode(int argc, char **argv, const QString &connectionString, const QString &query);
