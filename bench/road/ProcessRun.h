#pragma once

#include <QString>
#include <QStringList>

// One run of a program as a child process: its wall time, its peak resident
// memory and what it wrote to standard output.
struct ProcessRun {
    double seconds = 0;
    long peakKiB = 0;
    int exitCode = -1;
    QString output;
};

// Runs program with arguments; standard output is captured, or sent to
// /dev/null when discardOutput is set.
ProcessRun runProcess(const QString &program, const QStringList &arguments, bool discardOutput = false);

// Peak resident memory of this process and of its live child processes, KiB.
long ownPeakKiB();
long childrenPeakKiB();
