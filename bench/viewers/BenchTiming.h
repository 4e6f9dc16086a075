#pragma once

// Timing helpers of the result viewers' benchmarks.

#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace benchtiming {

// The best of a few runs counts: single runs on a shared machine vary.
constexpr int kRepeats = 3;

inline qint64 bestOf(const std::function<void()> &run, int repeats = kRepeats)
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

inline void report(const char *what, qint64 measured, qint64 baseline, double target)
{
    const double ratio = baseline > 0 ? double(measured) / double(baseline) : 0.0;
    std::printf("%-46s %7lld ms  baseline %7lld ms  ratio %.2f  (target <= %.1f) %s\n", what, (long long)measured,
                (long long)baseline, ratio, target, ratio <= target ? "ok" : "OVER");
    std::fflush(stdout);
}

} // namespace benchtiming
