#pragma once

// Timing shared by the benchmarks: the best of a few runs counts, because
// single runs on a shared machine vary.

#include <QElapsedTimer>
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

} // namespace bench
