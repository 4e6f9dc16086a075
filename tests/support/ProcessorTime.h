#pragma once

// The processor time another process has used: a sign that it is at work
// on what it was given, for tests that cannot ask it.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace qwtest {

// In clock ticks; -1 when the process is gone.
inline qint64 processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold blanks itself.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

} // namespace qwtest
