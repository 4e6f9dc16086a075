#pragma once

// Timing shared by the benchmarks: the best of a few runs counts, because
// single runs on a shared machine vary.

#include <QElapsedTimer>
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
