#pragma once

// Timing shared by the benchmarks: the best of a few runs counts, because
// single runs on a shared machine vary.

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>

namespace bench {

// The shortest of `repeats` runs, in milliseconds.
inline qint64 bestOf(int repeats, const std::function<void()> &run)
{
    qint64 best = -1;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        const qint64 ms = t.elapsed();
        if (best < 0 || ms < best)
            best = ms;
    }
    return best;
}

// The same with the run first and three runs unless told.
inline qint64 bestOf(const std::function<void()> &run, int repeats = 3)
{
    return bestOf(repeats, run);
}

// One line of a benchmark's table: the measured time against its baseline
// and the ratio aimed at.
inline void report(const char *what, qint64 measured, qint64 baseline, double target)
{
    const double ratio = baseline > 0 ? double(measured) / double(baseline) : 0.0;
    std::printf("%-46s %7lld ms  baseline %7lld ms  ratio %.2f  (target <= %.1f) %s\n", what, (long long)measured,
                (long long)baseline, ratio, target, ratio <= target ? "ok" : "OVER");
    std::fflush(stdout);
}

} // namespace bench

#include <algorithm>
#include <vector>

namespace bench {

// The ratios of a benchmark's rounds, each round timing both sides one
// after the other: reported as min / median / max, with the aim, which holds
// when the median is within it.
class Ratios {
public:
    void add(double measured, double baseline)
    {
        if (baseline <= 0)
            return;
        m_ratios.push_back(measured / baseline);
        m_measured.push_back(measured);
        m_baseline.push_back(baseline);
    }
    // The median of each side's own figures.
    double measuredMedian() const { return middle(m_measured); }
    double baselineMedian() const { return middle(m_baseline); }
    bool empty() const { return m_ratios.empty(); }
    double min() const { return empty() ? 0 : *std::min_element(m_ratios.begin(), m_ratios.end()); }
    double max() const { return empty() ? 0 : *std::max_element(m_ratios.begin(), m_ratios.end()); }
    double median() const { return middle(m_ratios); }
    bool holds(double aim) const { return !empty() && median() <= aim; }

    // One line: "what  ratio min / median / max  (aim <= a) holds".
    void report(const char *what, double aim) const
    {
        std::printf("%-46s ratio %.2f / %.2f / %.2f (min / median / max of %d rounds)  aim <= %.2f  %s\n", what,
                    min(), median(), max(), int(m_ratios.size()), aim, holds(aim) ? "holds" : "does not hold");
        std::fflush(stdout);
    }

    // The same with each side's median time in milliseconds first.
    void reportTimes(const char *what, double aim) const
    {
        std::printf("%-46s %8.0f ms  baseline %8.0f ms (medians)\n", what, measuredMedian(), baselineMedian());
        report("", aim);
    }

private:
    static double middle(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }

    std::vector<double> m_ratios;
    std::vector<double> m_measured;
    std::vector<double> m_baseline;
};

// Times the measured work and its baseline one after the other, round by
// round, so that both meet the same load; the per-round ratios in ms.
inline Ratios alternate(int rounds, const std::function<void()> &measured, const std::function<void()> &baseline)
{
    Ratios ratios;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        measured();
        const double m = t.nsecsElapsed() / 1e6;
        t.restart();
        baseline();
        ratios.add(m, t.nsecsElapsed() / 1e6);
    }
    return ratios;
}

} // namespace bench

namespace bench {

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
inline long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Sets this process's peak resident memory back to what it holds now, so
// that the peak read after a step is that step's own, not an earlier one's.
inline void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace bench
