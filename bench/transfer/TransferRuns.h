#pragma once

#include <QString>

// Runs inside a child process of the benchmark, offscreen, through the whole
// program: the dialog filled in as a user fills it, its OK pressed, every
// statement through the recordset server. Each prints one line
// "rows seconds serverPeakKiB longestStallMs ownPeakKiB" and returns 0, or
// returns 1 with the reason on standard error.

// The flat-file import of csvPath into the table "bench" of connectionString;
// with refusals, it must refuse one line.
int importRun(const QString &connectionString, const QString &csvPath, bool refusals = false);
// The preview of csvPath in the flat-file import dialog, as the file box
// loses the focus; rows is the number of preview rows.
int previewRun(const QString &csvPath);
// The table transfer of "bench" between the current connection (local) and
// the other: into the current one when importing, out of it when exporting.
int transferRun(const QString &local, const QString &other, bool importing);
