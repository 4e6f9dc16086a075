// The routing graph on a 100 x 100 grid (10,201 nodes, eight edges each):
// setting every edge and finding the corner-to-corner path, against a
// textbook heap-based shortest path over adjacency lists built and searched
// in the same process. Targets: at most 3 times the baseline's time and 2
// times its memory (bytes allocated and still held after the search).

#include "designer/Graph.h"

#include "bench/support/LiveBytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <queue>
#include <vector>

namespace {

constexpr int kSide = 100;
constexpr double kDiagonal = 1.4142135623731;
constexpr int kRepeats = 3;

int node(int x, int y)
{
    return y * (kSide + 1) + x;
}

// Every point's eight neighbours, as the path finder links them.
template <typename Link>
void linkGrid(Link link)
{
    for (int y = 0; y <= kSide; ++y)
        for (int x = 0; x <= kSide; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx <= kSide && ny <= kSide)
                        link(node(x, y), node(nx, ny), dx && dy ? kDiagonal : 1.0);
                }
}

struct Textbook {
    std::vector<std::vector<std::pair<int, double>>> adj;
    double run()
    {
        const int n = (kSide + 1) * (kSide + 1);
        adj.assign(size_t(n), {});
        linkGrid([&](int a, int b, double w) { adj[size_t(a)].push_back({b, w}); });
        std::vector<double> dist(size_t(n), 1e300);
        std::vector<int> prev(size_t(n), -1);
        using Item = std::pair<double, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
        dist[0] = 0;
        q.push({0, 0});
        const int end = n - 1;
        while (!q.empty()) {
            const auto [d, u] = q.top();
            q.pop();
            if (d > dist[size_t(u)])
                continue;
            if (u == end)
                break;
            for (const auto &[v, w] : adj[size_t(u)])
                if (d + w < dist[size_t(v)]) {
                    dist[size_t(v)] = d + w;
                    prev[size_t(v)] = u;
                    q.push({d + w, v});
                }
        }
        return dist[size_t(end)];
    }
};

struct Measured {
    qint64 us = 0;
    long long bytes = 0;
    double weight = 0;
};

Measured measure(const std::function<double(long long &)> &run)
{
    Measured best;
    for (int i = 0; i < kRepeats; ++i) {
        long long held = 0;
        QElapsedTimer t;
        t.start();
        const double weight = run(held);
        const qint64 us = t.nsecsElapsed() / 1000;
        if (i == 0 || us < best.us)
            best.us = us;
        best.bytes = held;
        best.weight = weight;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Measured base = measure([](long long &held) {
        const long long before = LiveBytes();
        Textbook t;
        const double w = t.run();
        held = LiveBytes() - before;
        return w;
    });
    const Measured graph = measure([](long long &held) {
        const long long before = LiveBytes();
        Graph g;
        double weight = -1;
        QObject::connect(&g, &Graph::PathCalculated, [&](const QString &, double w) { weight = w; });
        g.Resize_Graph((kSide + 1) * (kSide + 1));
        linkGrid([&](int a, int b, double w) { g.Set_Edge_Weigth(a, b, w); });
        g.Find_Shortest_Path(0, node(kSide, kSide));
        held = LiveBytes() - before;
        return weight;
    });
    const double timeRatio = base.us > 0 ? double(graph.us) / double(base.us) : double(graph.us);
    const double memoryRatio = double(graph.bytes) / double(base.bytes);
    std::printf("grid %dx%d corner to corner: weight %.6f (baseline %.6f)\n", kSide, kSide, graph.weight,
                base.weight);
    std::printf("%-30s %6lld us  baseline %6lld us  ratio %.2f (target <= 3.0) %s\n", "time", (long long)graph.us,
                (long long)base.us, timeRatio, timeRatio <= 3.0 ? "ok" : "OVER");
    std::printf("%-30s %6lld KB  baseline %6lld KB  ratio %.2f (target <= 2.0) %s\n", "memory held",
                graph.bytes / 1024, base.bytes / 1024, memoryRatio, memoryRatio <= 2.0 ? "ok" : "OVER");
    const bool ok = timeRatio <= 3.0 && memoryRatio <= 2.0 && qAbs(graph.weight - base.weight) < 1e-6;
    return ok ? 0 : 1;
}
