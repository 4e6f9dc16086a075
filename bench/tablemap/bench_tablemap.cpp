// The table map with 500 boxes and 1,000 joins (two foreign keys per table
// in an SQLite database, added by AddAll), shown offscreen:
// - drawing every join (target: 100 ms or less);
// - one scroll step, against the same step on a map with the same boxes
//   and no joins (target: at most 1.3 times the baseline);
// - the memory a join holds: the map with joins less the map with the same
//   boxes only, per join (target: 2 KB or less).

#include "bench/support/LiveBytes.h"
#include "designer/ucTableMap.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "session_state/modMain.h"
#include "tests/designer/TableMapDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTables = 500;
constexpr int kRepeats = 5;

// The best of a few runs; with paint, the repaint the run causes counts too.
qint64 bestOfUs(const std::function<void()> &run, bool withPaint)
{
    qint64 best = -1;
    for (int i = 0; i < kRepeats; ++i) {
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        run();
        if (withPaint)
            QApplication::processEvents();
        const qint64 us = t.nsecsElapsed() / 1000;
        if (best < 0 || us < best)
            best = us;
    }
    return best;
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
    const qint64 draw = bestOfUs([&] { TableMapDriver(joined).DrawJoins(-1); }, false);
    const qint64 drawPainted = bestOfUs([&] { TableMapDriver(joined).DrawJoins(-1); }, true);
    const qint64 step = bestOfUs([&] { scrollStep(joined); }, true);
    const qint64 baseStep = bestOfUs([&] { scrollStep(plain); }, true);
    const double perJoin = joins > 0 ? double(joinedBytes - plainBytes) / joins : 0;
    const double ratio = baseStep > 0 ? double(step) / double(baseStep) : 0;

    std::printf("%d boxes, %d joins\n", kTables, joins);
    std::printf("%-34s %8.1f ms  (target <= 100 ms) %s\n", "DrawJoins, all joins", draw / 1000.0,
                draw <= 100000 ? "ok" : "OVER");
    std::printf("%-34s %8.1f ms\n", "DrawJoins and the repaint", drawPainted / 1000.0);
    std::printf("%-34s %8.1f ms  baseline %8.1f ms  ratio %.2f (target <= 1.3) %s\n", "one scroll step (and back)",
                step / 1000.0, baseStep / 1000.0, ratio, ratio <= 1.3 ? "ok" : "OVER");
    std::printf("%-34s %8.0f bytes (target <= 2048) %s\n", "memory per join", perJoin,
                perJoin <= 2048 ? "ok" : "OVER");
    return joins == 2 * kTables && draw <= 100000 && ratio <= 1.3 && perJoin <= 2048 ? 0 : 1;
}
