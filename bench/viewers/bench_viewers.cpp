// Speed of the result viewers against floors measured in the same run, the
// two sides alternating round by round:
// - relating a 1,000,000-row child to 100,000 parents through the shape
//   provider, against the same work on the driver alone: both statements
//   fetched in bound row arrays on a new connection, every value kept (the
//   keys as numbers, the texts in one block), and the children grouped by
//   their parent's key in a hash, each parent given its group (target: at
//   most 1.3 times the baseline);
// - the statistics of a 1,000,000-cell grid selection, against a plain loop
//   reading the same cells' text straight from their source, each read as a
//   number where it is one, the grid left out (target: at most 2.5 times).
// SQLite in a temporary folder, sessions in process, so that both sides of
// each comparison take the same path to the database (the driver's step
// mode, as the program's sessions read).

#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/shape/ShapeProvider.h"
#include "viewers/modMFG_PnF.h"

#include "bench/BenchTiming.h"
#include "bench/road/OdbcFloor.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kChildRows = 1000000;
constexpr int kParentRows = 100000;
// A 1,000 x 1,000 block of cells.
constexpr int kGridSide = 1000;
using bench::alternate;
using bench::kMinRounds;

// Numbers as cell text, computed, so the grid holds no per-cell storage.
class NumberSource : public ctl::HFlexGridSource {
public:
    int columnCount() const override { return kGridSide; }
    QString columnName(int column) const override { return QStringLiteral("c%1").arg(column); }
    qint64 rowCount() const override { return kGridSide; }
    QString text(qint64 row, int column) const override
    {
        return (row + column) % 7 == 0 ? QStringLiteral("n/a") : QString::number(double(row * 3 + column) / 4.0);
    }
};

void benchRelate(const QString &dir)
{
    const QString cs = QStringLiteral("Driver=SQLite3;Database=%1/bench.db;").arg(dir);
    ado::Connection setup;
    setup.Open(cs);
    setup.Execute(QStringLiteral("CREATE TABLE parent (id INTEGER, name TEXT)"));
    setup.Execute(QStringLiteral("CREATE TABLE child (pid INTEGER, v TEXT)"));
    setup.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                                 "INSERT INTO parent SELECT i, 'p' || i FROM n").arg(kParentRows));
    setup.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                                 "INSERT INTO child SELECT i % %2, 'c' || i FROM n").arg(kChildRows).arg(kParentRows));
    const QString parentSql = QStringLiteral("SELECT id, name FROM parent");
    const QString childSql = QStringLiteral("SELECT pid, v FROM child");

    // One level's rows as a plain program keeps them: the key column as
    // numbers (-1 for Null), the text column in one block with its offsets.
    struct Level {
        std::vector<qint64> keys;
        std::string texts;
        std::vector<size_t> ends;
    };
    const auto fetch = [&](const QString &sql, Level &level) {
        fetchIntoBoundBuffers(cs + QStringLiteral("StepAPI=1;"), sql, nullptr, [&](const BoundBlock &block) {
            const auto &cells = *block.cells;
            const auto &lengths = *block.lengths;
            for (qint64 r = 0; r < block.rows; ++r) {
                const char *key = cells[0].data() + r * block.cellBytes;
                qint64 k = -1;
                if (lengths[0][size_t(r)] >= 0)
                    std::from_chars(key, key + lengths[0][size_t(r)], k);
                level.keys.push_back(k);
                if (lengths[1][size_t(r)] > 0)
                    level.texts.append(cells[1].data() + r * block.cellBytes, size_t(lengths[1][size_t(r)]));
                level.ends.push_back(level.texts.size());
            }
            return true;
        });
    };
    qint64 related = 0;
    const auto plain = [&] {
        Level parents, children;
        fetch(parentSql, parents);
        fetch(childSql, children);
        // Children grouped by key in their order (a counting sort over the
        // groups), and each parent's group found.
        QHash<qint64, int> groupOfKey;
        std::vector<int> childGroup(children.keys.size());
        for (size_t i = 0; i < children.keys.size(); ++i) {
            const auto it = groupOfKey.constFind(children.keys[i]);
            childGroup[i] = it != groupOfKey.constEnd() ? it.value() : groupOfKey.insert(children.keys[i], int(groupOfKey.size())).value();
        }
        std::vector<size_t> start(size_t(groupOfKey.size()) + 1);
        for (const int g : childGroup)
            ++start[size_t(g) + 1];
        for (size_t g = 1; g < start.size(); ++g)
            start[g] += start[g - 1];
        std::vector<size_t> rows(childGroup.size());
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < childGroup.size(); ++i)
            rows[fill[size_t(childGroup[i])]++] = i;
        std::vector<int> parentGroup(parents.keys.size());
        for (size_t i = 0; i < parents.keys.size(); ++i)
            parentGroup[i] = groupOfKey.value(parents.keys[i], -1);
        related += qint64(rows.size()) + parentGroup.back();
    };
    const auto shaped = [&] {
        ado::Connection conn;
        conn.Open(shape::ShapeConnectionString(cs));
        ado::Recordset rec;
        rec.Open(QStringLiteral("SHAPE {%1} APPEND ({%2} RELATE id TO pid) AS kids").arg(parentSql, childSql), conn,
                 ado::adOpenStatic);
    };
    alternate(kMinRounds, shaped, plain).reportTimes("relate 1,000,000 children to 100,000 parents", 1.3);
    std::printf("(floor related %lld rows)\n", static_cast<long long>(related));
}

void benchStatistics()
{
    const auto source = std::make_shared<NumberSource>();
    ctl::HFlexGrid grid;
    grid.SetDataSource(source);
    grid.SetRow(1);
    grid.SetCol(1);
    grid.SetRowSel(kGridSide);
    grid.SetColSel(kGridSide);
    // The floor leaves the grid out: a plain loop over the same cells' text
    // straight from their source, each read as a number where it is one,
    // by the fastest reader the library has.
    double floorSum = 0;
    const auto read = [&] {
        for (qint64 r = 0; r < kGridSide; ++r) {
            for (int c = 0; c < kGridSide; ++c) {
                const QString text = source->text(r, c);
                char bytes[64];
                const qsizetype n = std::min<qsizetype>(text.size(), sizeof bytes);
                for (qsizetype i = 0; i < n; ++i)
                    bytes[i] = char(text[i].unicode());
                double value = 0;
                const auto [end, error] = std::from_chars(bytes, bytes + n, value);
                if (error == std::errc() && end == bytes + n)
                    floorSum += value;
            }
        }
    };
    double sink = 0;
    alternate(kMinRounds, [&] { sink += modMFG_PnF::GridSelectionSum(grid); }, read)
        .reportTimes("sum of a 1,000,000-cell selection", 2.5);
    alternate(kMinRounds, [&] { sink += double(modMFG_PnF::GridSelectionMax(grid).Row); }, read)
        .reportTimes("maximum of a 1,000,000-cell selection", 2.5);
    std::printf("(checksums %g, %g)\n", floorSum, sink);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    shape::RegisterShapeProvider();
    QTemporaryDir dir;
    benchRelate(dir.path());
    benchStatistics();
    return bench::exitStatus();
}
