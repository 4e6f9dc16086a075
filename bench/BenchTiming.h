#pragma once

// What every benchmark shares: rounds that time the measured side and its
// floor one after the other, with either going first, reported as
// min / median / max of the per-round ratio with the aim and whether it
// holds; the verdict every aim adds to, which the benchmark's exit status
// gives back; and the readers of /proc that give a process's memory and
// processor time.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace bench {

// Fewer rounds than this leave the median to one busy moment of the machine.
constexpr int kMinRounds = 5;

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// How many aims this run of the benchmark has missed so far.
inline int &missedAims()
{
    static int missed = 0;
    return missed;
}

// Counts an aim that does not hold; gives back whether it holds.
inline bool judge(bool holds)
{
    if (!holds)
        ++missedAims();
    return holds;
}

inline const char *verdict(bool holds)
{
    return holds ? "holds" : "DOES NOT HOLD";
}

// A figure held against a fixed limit, judged, on one line:
// "what  value unit  aim <= limit  holds"; true when it holds.
inline bool reportLimit(const char *what, double value, double limit, const char *unit)
{
    const bool holds = judge(value <= limit);
    std::printf("%-52s %9.1f %s  aim <= %.0f %s  %s\n", what, value, unit, limit, unit, verdict(holds));
    std::fflush(stdout);
    return holds;
}

// A check that the two sides did the same work (the same rows, the same
// pages): one that fails makes the comparison void, so it fails the run.
inline bool reportSameWork(const char *what, bool same)
{
    std::printf("%-52s %s\n", what, same ? "yes" : "NO: the comparison is void");
    std::fflush(stdout);
    return judge(same);
}

// What a benchmark's main returns: 0 when every aim it judged held, else 1,
// after a line that says how many did not.
inline int exitStatus()
{
    if (missedAims() == 0)
        return 0;
    std::printf("%d aim(s) DO NOT HOLD\n", missedAims());
    std::fflush(stdout);
    return 1;
}

// The ratios of a benchmark's rounds. The aim holds when the median ratio
// is within it. A round whose floor took no time has no ratio: it is
// counted, reported and fails the aim, since a floor that did nothing did
// not do the measured side's work.
class Ratios {
public:
    void add(double measured, double baseline)
    {
        if (!(baseline > 0)) {
            ++m_emptyFloors;
            return;
        }
        m_ratios.push_back(measured / baseline);
        m_measured.push_back(measured);
        m_baseline.push_back(baseline);
    }
    // The median of each side's own figures.
    double measuredMedian() const { return bench::median(m_measured); }
    double baselineMedian() const { return bench::median(m_baseline); }
    bool empty() const { return m_ratios.empty(); }
    int rounds() const { return int(m_ratios.size()); }
    double min() const { return empty() ? 0 : *std::min_element(m_ratios.begin(), m_ratios.end()); }
    double max() const { return empty() ? 0 : *std::max_element(m_ratios.begin(), m_ratios.end()); }
    double median() const { return bench::median(m_ratios); }
    bool holds(double aim) const { return !empty() && m_emptyFloors == 0 && median() <= aim; }

    // One line: "what  ratio min / median / max  aim  holds", judged; true
    // when it holds.
    bool report(const char *what, double aim) const
    {
        if (m_emptyFloors > 0)
            std::printf("%-52s %d round(s) left out: the floor took no time\n", what, m_emptyFloors);
        std::printf("%-52s ratio %.2f / %.2f / %.2f (min / median / max of %d rounds)  aim <= %.2f  %s\n", what,
                    min(), median(), max(), rounds(), aim, verdict(holds(aim)));
        std::fflush(stdout);
        return judge(holds(aim));
    }

    // The same after a line with each side's median time in milliseconds.
    bool reportTimes(const char *what, double aim, const char *floor = "floor") const
    {
        std::printf("%-52s %9.2f ms  %s %9.2f ms (medians)\n", what, measuredMedian(), floor, baselineMedian());
        return report("", aim);
    }

private:
    std::vector<double> m_ratios;
    std::vector<double> m_measured;
    std::vector<double> m_baseline;
    int m_emptyFloors = 0;
};

// One timed run in milliseconds.
inline double timeMs(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

// The median of a few runs of one thing, in milliseconds: for a time held
// against a fixed limit rather than a floor.
inline double medianMs(int runs, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < std::max(runs, kMinRounds); ++i)
        ms.push_back(timeMs(run));
    return median(ms);
}

// Rounds of the measured work and its floor, one after the other so that
// both meet the same load, the floor going first every other round so that
// neither side always finds the caches warmed by the other. At least
// kMinRounds rounds.
inline Ratios alternate(int rounds, const std::function<void()> &measured, const std::function<void()> &baseline)
{
    Ratios ratios;
    for (int i = 0; i < std::max(rounds, kMinRounds); ++i) {
        double m = 0, b = 0;
        if (i % 2) {
            b = timeMs(baseline);
            m = timeMs(measured);
        } else {
            m = timeMs(measured);
            b = timeMs(baseline);
        }
        ratios.add(m, b);
    }
    return ratios;
}

// The same where each side measures itself (a time it reads from a window
// or a process rather than the call's own length), in any unit both share.
inline Ratios alternateMeasured(int rounds, const std::function<double()> &measured,
                                const std::function<double()> &baseline)
{
    Ratios ratios;
    for (int i = 0; i < std::max(rounds, kMinRounds); ++i) {
        double m = 0, b = 0;
        if (i % 2) {
            b = baseline();
            m = measured();
        } else {
            m = measured();
            b = baseline();
        }
        ratios.add(m, b);
    }
    return ratios;
}

// A line of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); this process
// when pid is 0.
inline long statusKiB(const char *key, qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Sets a process's peak resident memory back to what it holds now, so that
// the peak read after a step is that step's own, not an earlier one's.
inline void resetPeakResident(qint64 pid = 0)
{
    QFile clear(pid ? QStringLiteral("/proc/%1/clear_refs").arg(pid) : QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The fields of /proc/<pid>/stat after the command's name (state first).
inline QList<QByteArray> statFields(qint64 pid, QByteArray *name = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const int open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = line.mid(open + 1, close - open - 1);
    return line.mid(close + 2).split(' ');
}

// Processor time (user and system) a process has spent so far, in seconds.
inline double cpuSeconds(qint64 pid)
{
    const QList<QByteArray> f = statFields(pid);
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return f.size() > 12 ? double(f.at(11).toLongLong() + f.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

// The children of this process, those named `name` only unless it is empty.
inline QList<qint64> childProcesses(const QByteArray &name = QByteArray())
{
    QList<qint64> pids;
    const QByteArray self = QByteArray::number(qint64(getpid()));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QByteArray comm;
        const QList<QByteArray> f = statFields(pid, &comm);
        if (f.value(1) == self && (name.isEmpty() || comm == name))
            pids << pid;
    }
    return pids;
}

} // namespace bench
