// The routing graph on a 100 x 100 grid (10,201 nodes, eight edges each):
// setting every edge and finding the corner-to-corner path, against a
// textbook heap-based shortest path over adjacency lists built and searched
// in the same process, the two alternating round by round. Aims: at most 3
// times the textbook's time (min / median / max of the per-round ratio) and
// 2 times its memory (bytes allocated and still held after the search).

#include "designer/Graph.h"

#include "bench/BenchTiming.h"
#include "bench/support/LiveBytes.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <queue>
#include <vector>

namespace {

constexpr int kSide = 100;
constexpr double kDiagonal = 1.4142135623731;
// A search takes milliseconds: more rounds, so that a busy moment of the
// machine does not decide the median.
constexpr int kRounds = 21;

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    long long baseBytes = 0, graphBytes = 0;
    double baseWeight = 0, graphWeight = -1;
    const auto textbook = [&] {
        const long long before = LiveBytes();
        Textbook t;
        baseWeight = t.run();
        baseBytes = LiveBytes() - before;
    };
    const auto graph = [&] {
        const long long before = LiveBytes();
        Graph g;
        QObject::connect(&g, &Graph::PathCalculated, [&](const QString &, double w) { graphWeight = w; });
        g.Resize_Graph((kSide + 1) * (kSide + 1));
        linkGrid([&](int a, int b, double w) { g.Set_Edge_Weigth(a, b, w); });
        g.Find_Shortest_Path(0, node(kSide, kSide));
        graphBytes = LiveBytes() - before;
    };
    const bench::Ratios time = bench::alternate(kRounds, graph, textbook);
    const double memoryRatio = double(graphBytes) / double(baseBytes);
    std::printf("grid %dx%d corner to corner: weight %.6f (textbook %.6f)\n", kSide, kSide, graphWeight, baseWeight);
    const bool timeHolds = time.reportTimes("time vs a textbook heap search", 3.0, "textbook");
    std::printf("%-52s %6lld KB  textbook %6lld KB  ratio %.2f  aim <= 2.00  %s\n", "memory held", graphBytes / 1024,
                baseBytes / 1024, memoryRatio, memoryRatio <= 2.0 ? "holds" : "DOES NOT HOLD");
    const bool ok = timeHolds && memoryRatio <= 2.0 && qAbs(graphWeight - baseWeight) < 1e-6;
    return ok ? 0 : 1;
}
