// The graph's shortest path: the documented cases, removed nodes, zero
// weights, range errors, and a comparison with a literal dense-matrix form
// of the search on random small graphs.

#include "designer/Graph.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"

#include <QRandomGenerator>
#include <vector>

namespace {

struct Result {
    QString path;
    double weight = 0;
};

Result search(Graph &g, int from, int to)
{
    Result r;
    int events = 0;
    auto c = QObject::connect(&g, &Graph::PathCalculated, [&](const QString &p, double w) {
        r.path = p;
        r.weight = w;
        ++events;
    });
    g.Find_Shortest_Path(from, to);
    QObject::disconnect(c);
    if (events != 1)
        qFatal("PathCalculated raised %d times", events);
    return r;
}

// The path finder's grid: w x h cells, eight neighbours per point.
void linkGrid(Graph &g, int w, int h)
{
    const double diag = 1.4142135623731;
    auto n = [w](int x, int y) { return y * (w + 1) + x; };
    g.Resize_Graph((w + 1) * (h + 1));
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) {
            if (y + 1 <= h)
                g.Set_Edge_Weigth(n(x, y), n(x, y + 1), 1), g.Set_Edge_Weigth(n(x, y + 1), n(x, y), 1);
            if (x + 1 <= w)
                g.Set_Edge_Weigth(n(x, y), n(x + 1, y), 1), g.Set_Edge_Weigth(n(x + 1, y), n(x, y), 1);
            if (x + 1 <= w && y + 1 <= h) {
                g.Set_Edge_Weigth(n(x, y), n(x + 1, y + 1), diag);
                g.Set_Edge_Weigth(n(x + 1, y + 1), n(x, y), diag);
                g.Set_Edge_Weigth(n(x + 1, y), n(x, y + 1), diag);
                g.Set_Edge_Weigth(n(x, y + 1), n(x + 1, y), diag);
            }
        }
}

// The search exactly as the matrix form does it: a full weight matrix, a
// linear list of removed nodes, every pass scanning every node. Its one
// change: a node whose distance is 0 (not the start) counts as unreached.
struct ReferenceGraph {
    int nodeCount = 0;
    std::vector<std::vector<double>> weights;
    std::vector<int> deleted{-1};

    void resize(int n)
    {
        nodeCount = n;
        weights.assign(size_t(n) + 1, std::vector<double>(size_t(n) + 1, -1));
        deleted = {-1};
    }
    bool isDeleted(int node) const
    {
        for (int d : deleted)
            if (d == node)
                return true;
        return false;
    }
    double edge(int a, int b) const
    {
        if (isDeleted(a) || isDeleted(b))
            return -1;
        if (a < 0 || b < 0 || a > nodeCount || b > nodeCount)
            return -1;
        return weights[size_t(a)][size_t(b)];
    }
    Result find(int start, int end) const
    {
        const size_t n = size_t(nodeCount) + 1;
        std::vector<double> dist(n);
        std::vector<int> prev(n);
        std::vector<bool> visited(n);
        for (int i = 0; i <= nodeCount; ++i) {
            const double w = edge(start, i);
            visited[size_t(i)] = i == start;
            dist[size_t(i)] = i == start ? 0 : w;
            prev[size_t(i)] = w > 0 ? start : -1;
        }
        long long passes = 0;
        while (passes < (long long)nodeCount * nodeCount && !visited[size_t(end)]) {
            ++passes;
            int u = -1;
            double best = 0;
            for (int i = 0; i <= nodeCount; ++i)
                if (!visited[size_t(i)] && dist[size_t(i)] > 0 && (u == -1 || dist[size_t(i)] <= best)) {
                    u = i;
                    best = dist[size_t(i)];
                }
            if (u == -1)
                continue;
            visited[size_t(u)] = true;
            for (int j = 0; j <= nodeCount; ++j) {
                if (visited[size_t(j)])
                    continue;
                const double w = edge(u, j);
                if (w > 0) {
                    const double alt = dist[size_t(u)] + w;
                    if (dist[size_t(j)] <= 0 || alt < dist[size_t(j)]) {
                        dist[size_t(j)] = alt;
                        prev[size_t(j)] = u;
                    }
                }
            }
        }
        if (prev[size_t(end)] == -1)
            return {QString(), -1};
        QString path = QString::number(end);
        for (int node = end; node != start;) {
            node = prev[size_t(node)];
            path = QString::number(node) + QLatin1Char('\\') + path;
        }
        return {path, dist[size_t(end)]};
    }
};

} // namespace

class TestGraph : public QObject {
    Q_OBJECT

private slots:
    void documented_paths_data()
    {
        QTest::addColumn<int>("case_");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("weight");
        QTest::newRow("two nodes") << 0 << "0\\1" << 1.0;
        QTest::newRow("3 x 3 grid corner to corner") << 1 << "0\\4\\8" << 2.8284271247462;
        QTest::newRow("equal routes: the higher node wins") << 2 << "0\\3\\2" << 2.0;
        QTest::newRow("node 0 as the end") << 3 << "8\\4\\0" << 2.8284271247462;
    }
    void documented_paths()
    {
        QFETCH(int, case_);
        QFETCH(QString, path);
        QFETCH(double, weight);
        Graph g;
        Result r;
        if (case_ == 0) {
            g.Resize_Graph(1);
            g.Set_Edge_Weigth(0, 1, 1);
            g.Set_Edge_Weigth(1, 0, 1);
            r = search(g, 0, 1);
        } else if (case_ == 2) {
            g.Resize_Graph(3);
            for (auto [a, b] : {std::pair{0, 1}, {0, 3}, {1, 2}, {3, 2}}) {
                g.Set_Edge_Weigth(a, b, 1);
                g.Set_Edge_Weigth(b, a, 1);
            }
            r = search(g, 0, 2);
        } else {
            linkGrid(g, 2, 2);
            QCOMPARE(g.GetNodeCount(), 9);
            r = case_ == 1 ? search(g, 0, 8) : search(g, 8, 0);
        }
        QCOMPARE(r.path, path);
        QVERIFY(qAbs(r.weight - weight) < 1e-9);
    }

    void removed_node_is_avoided_until_reset()
    {
        Graph g;
        linkGrid(g, 2, 2);
        g.DeleteNode(4);
        g.DeleteNode(4);
        const Result around = search(g, 0, 8);
        QVERIFY(!around.path.split('\\').contains("4"));
        QVERIFY(around.weight > 2.83);
        QVERIFY(qAbs(around.weight - (2 + 1.4142135623731)) < 1e-9);
        QCOMPARE(g.GetEdgeWeight(0, 4), -1.0);
        g.ResetDeletedNodes();
        QCOMPARE(search(g, 0, 8).path, QStringLiteral("0\\4\\8"));
        // A removed start or end makes the end unreachable.
        g.DeleteNode(8);
        const Result none = search(g, 0, 8);
        QCOMPARE(none.path, QString());
        QCOMPARE(none.weight, -1.0);
    }

    void zero_weight_is_no_edge_yet_the_node_stays_reachable()
    {
        Graph g;
        g.Resize_Graph(2);
        g.Set_Edge_Weigth(0, 2, 0);
        QCOMPARE(search(g, 0, 2).path, QString());
        // Another route reaches node 2 although its direct edge read 0.
        g.Set_Edge_Weigth(0, 1, 1);
        g.Set_Edge_Weigth(1, 2, 1);
        const Result r = search(g, 0, 2);
        QCOMPARE(r.path, QStringLiteral("0\\1\\2"));
        QCOMPARE(r.weight, 2.0);
    }

    void unreachable_and_out_of_range()
    {
        Graph g;
        g.Resize_Graph(3);
        g.Set_Edge_Weigth(0, 1, 1);
        // The start itself, without an edge to itself, is not a path.
        QCOMPARE(search(g, 0, 0).path, QString());
        QCOMPARE(search(g, 0, 3).weight, -1.0);
        // A start outside the graph has no edges.
        QCOMPARE(search(g, 7, 1).path, QString());
        for (auto call : std::initializer_list<std::function<void()>>{
                 [&] { g.Set_Edge_Weigth(0, 4, 1); }, [&] { g.Set_Edge_Weigth(-1, 0, 1); },
                 [&] { g.Find_Shortest_Path(0, 4); }}) {
            try {
                call();
                QFAIL("no error for a node outside the graph");
            } catch (const rt::Error &e) {
                QCOMPARE(e.Number(), rt::ErrorNumber::SubscriptOutOfRange);
            }
        }
        // Resizing without keeping clears edges and removed nodes.
        g.DeleteNode(1);
        g.Resize_Graph(3);
        QVERIFY(!g.IsNodeDeleted(1));
        QCOMPARE(g.GetEdgeWeight(0, 1), -1.0);
        // Keeping them holds the edges that still fit.
        g.Set_Edge_Weigth(0, 1, 2);
        g.Set_Edge_Weigth(0, 3, 2);
        g.Resize_Graph(2, true);
        QCOMPARE(g.GetEdgeWeight(0, 1), 2.0);
        g.Resize_Graph(3, true);
        QCOMPARE(g.GetEdgeWeight(0, 3), -1.0);
    }

    void large_grid_corner_to_corner()
    {
        // Far beyond what a full weight matrix could hold.
        Graph g;
        linkGrid(g, 300, 300);
        const Result r = search(g, 0, 301 * 301 - 1);
        QCOMPARE(r.path.count('\\'), 300);
        QVERIFY(qAbs(r.weight - 300 * 1.4142135623731) < 1e-6);
    }

    void agrees_with_the_matrix_form_on_random_graphs()
    {
        QRandomGenerator rnd(20261212);
        const double weights[] = {-1, 0, 1, 1, 2, 1.4142135623731, 0.5, 3};
        for (int round = 0; round < 200; ++round) {
            const int n = 1 + int(rnd.bounded(9));
            Graph g;
            ReferenceGraph ref;
            g.Resize_Graph(n);
            ref.resize(n);
            const int edges = int(rnd.bounded(n * n * 2 + 1));
            for (int e = 0; e < edges; ++e) {
                const int a = int(rnd.bounded(n + 1)), b = int(rnd.bounded(n + 1));
                const double w = weights[rnd.bounded(8)];
                g.Set_Edge_Weigth(a, b, w);
                ref.weights[size_t(a)][size_t(b)] = w;
            }
            if (rnd.bounded(3) == 0) {
                const int d = int(rnd.bounded(n + 1));
                g.DeleteNode(d);
                ref.deleted.push_back(d);
            }
            const int from = int(rnd.bounded(n + 1)), to = int(rnd.bounded(n + 1));
            const Result want = ref.find(from, to);
            const Result got = search(g, from, to);
            QCOMPARE(got.path, want.path);
            QCOMPARE(got.weight, want.weight);
        }
    }
};

QW_TEST_MAIN(TestGraph)
#include "tst_graph.moc"
