// The road of one query, timed: SELECT * on a 100,000-row and a 1,000,000-row
// SQLite table through the whole program (editor, recordset server, result
// window's grid visibly painted with its rows), beside baselines in the same
// run: a plain ODBC loop fetching into bound buffers (the floor of the whole
// result), the same loop's first row array shown in a plain table view (the
// floor of the first rows on screen) and the sqlite3 command-line client
// writing the rows to /dev/null. The road is timed twice: to its first rows
// painted, and to the result complete (count and log written). Each round
// runs every mode in turn, each run a process of its own, so that peak memory
// is per run; the ratios are per round. The road also reports the longest
// stall of the program's event loop from the query's start to the complete
// result. A grid that never shows its rows (no visible area) fails the run:
// no time is reported for it.

#include "OdbcFloor.h"
#include "ProcessRun.h"
#include "RoadRun.h"
#include "bench/BenchTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = bench::kMinRounds;
// The road's aim against the floor.
constexpr double kAimRatio = 1.5;
// The first rows' aim against their floor. The aim is 1.5x a general
// desktop SQLite browser, which showed the first rows of this table in
// 0.175-0.279 s where this floor takes about 0.06 s: 1.5x the browser is
// above 4x the floor, and 3x keeps the aim on the safe side.
constexpr double kFirstAimRatio = 3.0;
// The longest the event loop may stall while the result arrives.
constexpr double kStallAimMs = 100;
const QString kQuery = QStringLiteral("SELECT * FROM big");

QString connectionString(const QString &db)
{
    return QStringLiteral("Driver=SQLite3;Database=%1;").arg(db);
}

// The floors read with the driver's step mode, as the program's sessions
// do: rows come from SQLite as they are fetched, not after the driver has
// read the whole result.
QString floorConnectionString(const QString &db)
{
    return connectionString(db) + QStringLiteral("StepAPI=1;");
}

bool makeTable(const QString &sqlite3, const QString &db, qint64 rows)
{
    const QString script = QStringLiteral(
        "CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT, amount REAL, created TEXT, note TEXT);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
        "INSERT INTO big SELECT x, 'name ' || x, x * 1.25, date('2020-01-01', '+' || (x % 1000) || ' days'), "
        "CASE WHEN x % 7 = 0 THEN NULL ELSE 'note ' || (x % 100) END FROM c;")
                               .arg(rows);
    return runProcess(sqlite3, {db, script}).exitCode == 0;
}

// The figures of one mode: every run's, then summed up.
struct Figures {
    std::vector<double> first, complete, peaks, server, stalls;
    qint64 rows = 0;
    bool failed = false;

    double firstSeconds() const { return bench::median(first); }
    double seconds() const { return bench::median(complete); }
    long peakKiB() const { return long(bench::median(peaks)); }
    long serverPeakKiB() const { return long(bench::median(server)); }
    // The worst stall of any run.
    double stallMs() const { return stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end()); }
};

// One run of a mode of this program; the child prints
// "rows firstSeconds completeSeconds serverPeakKiB stallMs [ownPeakKiB]" on
// its last line.
void runSelf(const QString &self, const QStringList &args, Figures &f)
{
    const ProcessRun run = runProcess(self, args);
    const QStringList lines = run.output.trimmed().split(QLatin1Char('\n'));
    const QStringList parts = lines.isEmpty() ? QStringList() : lines.last().split(QLatin1Char(' '));
    if (run.exitCode != 0 || parts.size() < 5) {
        std::fprintf(stderr, "run failed: %s\n%s\n", qPrintable(args.join(' ')), qPrintable(run.output));
        f.failed = true;
        return;
    }
    f.rows = parts.at(0).toLongLong();
    f.first.push_back(parts.at(1).toDouble());
    f.complete.push_back(parts.at(2).toDouble());
    // The road reports its own peak: the wait's figure would include
    // the server it started and reaped.
    f.peaks.push_back(parts.size() >= 6 ? parts.at(5).toDouble() : run.peakKiB);
    f.server.push_back(parts.at(3).toDouble());
    f.stalls.push_back(parts.at(4).toDouble());
}

void runCli(const QString &sqlite3, const QString &db, Figures &f)
{
    const ProcessRun run = runProcess(sqlite3, {db, kQuery}, true);
    if (run.exitCode != 0) {
        f.failed = true;
        return;
    }
    f.first.push_back(run.seconds);
    f.complete.push_back(run.seconds);
    f.peaks.push_back(run.peakKiB);
}

// Timed from the open connection to the released statement, as the road is
// timed from its open connection.
int floorMode(const QString &db)
{
    double seconds = 0;
    const qint64 rows = fetchIntoBoundBuffers(floorConnectionString(db), kQuery, &seconds);
    std::printf("%lld %.4f %.4f 0 0\n", static_cast<long long>(rows), seconds, seconds);
    return 0;
}

int driver(const QString &self)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::fprintf(stderr, "sqlite3 is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    QTextStream out(stdout);
    out << "rows      mode        first-s  complete-s  peak-MiB  server-peak-MiB  longest-stall-ms\n";
    out.flush();
    for (const qint64 rows : {qint64(100000), qint64(1000000)}) {
        const QString db = dir.filePath(QStringLiteral("big%1.db").arg(rows));
        if (!makeTable(sqlite3, db, rows)) {
            std::fprintf(stderr, "could not build the table\n");
            return 1;
        }
        // Round by round, each mode in turn, so that all meet the same load;
        // the road goes first every other round.
        Figures floor, firstFloor, cli, road;
        bench::Ratios complete, first;
        auto failed = [&] { return floor.failed || firstFloor.failed || cli.failed || road.failed; };
        for (int i = 0; i < kRuns && !failed(); ++i) {
            if (i % 2)
                runSelf(self, {QStringLiteral("road"), db}, road);
            runSelf(self, {QStringLiteral("floor"), db}, floor);
            runSelf(self, {QStringLiteral("firstfloor"), db}, firstFloor);
            runCli(sqlite3, db, cli);
            if (i % 2 == 0)
                runSelf(self, {QStringLiteral("road"), db}, road);
            if (!failed()) {
                complete.add(road.complete.back(), floor.complete.back());
                first.add(road.first.back(), firstFloor.first.back());
            }
        }
        if (failed()) {
            std::fprintf(stderr, "a run failed (above): no figures for %lld rows\n", static_cast<long long>(rows));
            return 1;
        }
        auto line = [&](const char *mode, const Figures &f, bool server) {
            out << QString::asprintf("%-9lld %-10s %8.3f  %10.3f  %8.1f  %15s  %16s\n", static_cast<long long>(rows),
                                     mode, f.firstSeconds(), f.seconds(), f.peakKiB() / 1024.0,
                                     server ? qPrintable(QString::number(f.serverPeakKiB() / 1024.0, 'f', 1)) : "-",
                                     server ? qPrintable(QString::number(f.stallMs(), 'f', 1)) : "-");
        };
        line("floor", floor, false);
        line("firstfloor", firstFloor, false);
        line("sqlite3", cli, false);
        line("road", road, true);
        out.flush();
        complete.report(qPrintable(QStringLiteral("%1 rows: complete road / floor").arg(rows)), kAimRatio);
        first.report(qPrintable(QStringLiteral("%1 rows: first rows road / first floor").arg(rows)), kFirstAimRatio);
        bench::reportLimit(qPrintable(QStringLiteral("%1 rows: the road's longest stall").arg(rows)), road.stallMs(),
                           kStallAimMs, "ms");
        if (road.rows != rows) {
            std::fprintf(stderr, "the road delivered %lld rows, expected %lld\n", static_cast<long long>(road.rows),
                         static_cast<long long>(rows));
            return 1;
        }
    }
    return bench::exitStatus();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "floor") == 0)
        return floorMode(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && qstrcmp(argv[1], "firstfloor") == 0)
        return firstRowsFloorMode(argc, argv, floorConnectionString(QString::fromLocal8Bit(argv[2])), kQuery);
    if (argc >= 3 && qstrcmp(argv[1], "road") == 0)
        return roadMode(argc, argv, connectionString(QString::fromLocal8Bit(argv[2])), kQuery);
    QCoreApplication app(argc, argv);
    return driver(QCoreApplication::applicationFilePath());
}
