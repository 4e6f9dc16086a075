// The road of one query, timed: SELECT * on a 100,000-row and a 1,000,000-row
// SQLite table through the whole program (editor, recordset server, result
// window shown with sized columns), beside two baselines in the same run: a
// plain ODBC loop fetching into bound buffers (the floor) and the sqlite3
// command-line client writing the rows to /dev/null. Each figure is the
// median of a few runs, each run a process of its own, so that peak memory
// is per run. The road also reports the longest stall of the program's
// event loop while the query runs and its result is delivered.

#include "OdbcFloor.h"
#include "ProcessRun.h"
#include "RoadRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;
const QString kQuery = QStringLiteral("SELECT * FROM big");

QString connectionString(const QString &db)
{
    return QStringLiteral("Driver=SQLite3;Database=%1;").arg(db);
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

struct Figures {
    double seconds = 0;
    long peakKiB = 0;
    long serverPeakKiB = 0;
    double stallMs = 0;
    qint64 rows = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs one mode of this program kRuns times; the child prints
// "rows seconds serverPeakKiB stallMs [ownPeakKiB]" on its last line.
Figures measure(const QString &self, const QStringList &args)
{
    std::vector<double> secs, peaks, server, stalls;
    Figures f;
    for (int i = 0; i < kRuns; ++i) {
        const ProcessRun run = runProcess(self, args);
        const QStringList lines = run.output.trimmed().split(QLatin1Char('\n'));
        const QStringList parts = lines.isEmpty() ? QStringList() : lines.last().split(QLatin1Char(' '));
        if (run.exitCode != 0 || parts.size() < 4) {
            std::fprintf(stderr, "run failed: %s\n%s\n", qPrintable(args.join(' ')), qPrintable(run.output));
            continue;
        }
        f.rows = parts.at(0).toLongLong();
        secs.push_back(parts.at(1).toDouble());
        // The road reports its own peak: the wait's figure would include
        // the server it started and reaped.
        peaks.push_back(parts.size() >= 5 ? parts.at(4).toDouble() : run.peakKiB);
        server.push_back(parts.at(2).toDouble());
        stalls.push_back(parts.at(3).toDouble());
    }
    f.seconds = median(secs);
    f.peakKiB = long(median(peaks));
    f.serverPeakKiB = long(median(server));
    f.stallMs = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
    return f;
}

Figures measureCli(const QString &sqlite3, const QString &db)
{
    std::vector<double> secs, peaks;
    for (int i = 0; i < kRuns; ++i) {
        const ProcessRun run = runProcess(sqlite3, {db, kQuery}, true);
        secs.push_back(run.seconds);
        peaks.push_back(run.peakKiB);
    }
    Figures f;
    f.seconds = median(secs);
    f.peakKiB = long(median(peaks));
    return f;
}

int floorMode(const QString &db)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 rows = fetchIntoBoundBuffers(connectionString(db), kQuery);
    std::printf("%lld %.4f 0 0\n", static_cast<long long>(rows), clock.nsecsElapsed() / 1e9);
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
    out << "rows      mode     seconds  ratio-to-floor  peak-MiB  server-peak-MiB  longest-stall-ms\n";
    for (const qint64 rows : {qint64(100000), qint64(1000000)}) {
        const QString db = dir.filePath(QStringLiteral("big%1.db").arg(rows));
        if (!makeTable(sqlite3, db, rows)) {
            std::fprintf(stderr, "could not build the table\n");
            return 1;
        }
        const Figures floor = measure(self, {QStringLiteral("floor"), db});
        const Figures cli = measureCli(sqlite3, db);
        const Figures road = measure(self, {QStringLiteral("road"), db});
        auto line = [&](const char *mode, const Figures &f, bool server) {
            out << QString::asprintf("%-9lld %-8s %7.3f  %14.2f  %8.1f  %15s  %16s\n", static_cast<long long>(rows),
                                     mode, f.seconds, floor.seconds > 0 ? f.seconds / floor.seconds : 0.0,
                                     f.peakKiB / 1024.0,
                                     server ? qPrintable(QString::number(f.serverPeakKiB / 1024.0, 'f', 1)) : "-",
                                     server ? qPrintable(QString::number(f.stallMs, 'f', 1)) : "-");
        };
        line("floor", floor, false);
        line("sqlite3", cli, false);
        line("road", road, true);
        if (road.rows != rows)
            out << "road delivered " << road.rows << " rows, expected " << rows << "\n";
        out.flush();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "floor") == 0)
        return floorMode(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && qstrcmp(argv[1], "road") == 0)
        return roadMode(argc, argv, connectionString(QString::fromLocal8Bit(argv[2])), kQuery);
    QCoreApplication app(argc, argv);
    return driver(QCoreApplication::applicationFilePath());
}
