// The table map with 500 boxes and 1,000 joins (two foreign keys per table
// in an SQLite database, added by AddAll), shown offscreen:
// - drawing every join (target: 100 ms or less);
// - one scroll step, against the same step on a map with the same boxes
//   and no joins, the two alternating round by round (aim: at most 1.3
//   times);
// - the memory a join holds: the map with joins less the map with the same
//   boxes only, per join (target: 2 KB or less).

#include "bench/BenchTiming.h"
#include "bench/support/LiveBytes.h"
#include "designer/ucTableMap.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "session_state/modMain.h"
#include "tests/designer/TableMapDriver.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTables = 500;
constexpr int kRounds = bench::kMinRounds;

// One run in milliseconds; with paint, the repaint the run causes counts too.
double runMs(const std::function<void()> &run, bool withPaint)
{
    QApplication::processEvents();
    return bench::timeMs([&] {
        run();
        if (withPaint)
            QApplication::processEvents();
    });
}

// The median of a few runs.
double medianMs(const std::function<void()> &run, bool withPaint)
{
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i)
        ms.push_back(runMs(run, withPaint));
    return bench::median(ms);
}

void makeDatabase(const QString &file)
{
    modMain::OpenConnection(QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file));
    modMain::gConn->BeginTrans();
    for (int i = 0; i < kTables; ++i)
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE T%1 (id INTEGER PRIMARY KEY, a INTEGER REFERENCES "
                                               "T%2(id), b INTEGER REFERENCES T%3(id), c VARCHAR(10))")
                                    .arg(i)
                                    .arg((i + 1) % kTables)
                                    .arg((i + 2) % kTables));
    modMain::gConn->CommitTrans();
}

// Scrolls one small step right and back again.
void scrollStep(ucTableMap &map)
{
    QScrollBar *bar = map.horizontalBar();
    bar->setValue(bar->value() + bar->singleStep());
    bar->setValue(bar->value() - bar->singleStep());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    modSkin::SetSkin(0);
    QTemporaryDir dir;
    makeDatabase(dir.filePath(QStringLiteral("map.db")));

    long long before = LiveBytes();
    ucTableMap plain;
    plain.resize(1200, 800);
    plain.show();
    for (int i = 0; i < kTables; ++i)
        plain.AddTable(QStringLiteral("T%1").arg(i));
    QApplication::processEvents();
    const long long plainBytes = LiveBytes() - before;

    before = LiveBytes();
    ucTableMap joined;
    joined.resize(1200, 800);
    joined.show();
    joined.AddAll();
    QApplication::processEvents();
    const long long joinedBytes = LiveBytes() - before;
    const int joins = joined.joins().Count();

    // A box far to the right gives both maps a horizontal range to scroll.
    for (ucTableMap *map : {&plain, &joined}) {
        map->moveBox(1, 30000, 0);
        map->resize(map->width() + 1, map->height());
        QApplication::processEvents();
    }
    const double draw = medianMs([&] { TableMapDriver(joined).DrawJoins(-1); }, false);
    const double drawPainted = medianMs([&] { TableMapDriver(joined).DrawJoins(-1); }, true);
    const bench::Ratios steps = bench::alternateMeasured(
        kRounds, [&] { return runMs([&] { scrollStep(joined); }, true); },
        [&] { return runMs([&] { scrollStep(plain); }, true); });
    const double perJoin = joins > 0 ? double(joinedBytes - plainBytes) / joins : 0;

    std::printf("%d boxes, %d joins\n", kTables, joins);
    std::printf("%-52s %8.1f ms (median)  aim <= 100 ms  %s\n", "DrawJoins, all joins", draw,
                draw <= 100 ? "holds" : "DOES NOT HOLD");
    std::printf("%-52s %8.1f ms (median, reported)\n", "DrawJoins and the repaint", drawPainted);
    const bool stepHolds = steps.reportTimes("one scroll step (and back) vs the map without joins", 1.3, "no joins");
    std::printf("%-52s %8.0f bytes  aim <= 2048  %s\n", "memory per join", perJoin,
                perJoin <= 2048 ? "holds" : "DOES NOT HOLD");
    return joins == 2 * kTables && draw <= 100 && stepHolds && perJoin <= 2048 ? 0 : 1;
}
