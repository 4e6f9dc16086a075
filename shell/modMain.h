#pragma once

#include "shell/clsConns.h"

#include <QString>

class QWidget;

// The program-wide state and routines of the shell.
namespace modMain {

// The diagnostic flag: set at start-up when the whole command line is
// exactly "TestMode"; error traps that test it stop the program at the error.
extern bool gTestMode;

// The saved connections: loaded from the connection file at start-up,
// written back at shut-down.
clsConns &gConns();

// Shell utilities.

// Keeps frm above all normal windows; position, size and activation stay.
void MakeTopMost(QWidget *frm);
// The 1-based position of the first character from Start on that is not a
// carriage return, line feed, tab or blank; -1 when that is the last
// character or beyond. A Start below 1 raises rt::Error 5.
long SkipWhiteSpace(const QString &strText, long Start);
// Elapsed seconds as hh:mm:ss (rounded half to even first; hours widen
// past 99).
QString FormatElapsed(double Seconds);
// How many characters of strText equal strChar (one character; else 0).
long CountChar(const QString &strText, const QString &strChar);
// How many times strSeperator occurs in strData, left to right without
// overlapping, with regard to case.
long CountOccurrences(const QString &strData, const QString &strSeperator);

} // namespace modMain
