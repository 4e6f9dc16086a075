// The import of a delimited file and the table transfer, timed through the
// whole program (dialog, recordset server, one transaction) against the
// floors a user would reach for instead, measured in the same run: the
// command-line loaders (sqlite3 .import, psql \copy, and their pipes for the
// transfer). Beside them runs the fastest ODBC loop (a prepared multi-row
// INSERT of a thousand rows bound to typed buffers, one transaction), to
// show what the drivers allow. Each run is a process of its own, so peak
// memory is per run; the program's runs also report the server's peak and
// the longest stall of the event loop. Round by round every side of a
// comparison runs once, each round starting with the next side; each side's
// line gives its median, and the program's min / median / max of its
// per-round ratio to the floor, with the aim. The rows hold whole numbers,
// texts, a double, a date, a timestamp (every fourth with a fraction of a
// second) and a decimal. The benchmark fails when an aim does not hold or
// the window stalls longer than 100 ms in a run of the program.
// QW_BENCH_LINES sets the file's lines
// (default 1,000,000); the import into SQLite also runs at a quarter of
// them, to show memory flat in the count.
// The import's preview runs on files of a few very long lines beside a
// small file: its time and memory stay those of the small file. An import
// of a file with one field of 600 MB refuses that line by itself, timed
// against reading the file to its end (wc -l), its memory held to a small
// multiple of the block bound. The benchmark exits non-zero when an aim it
// names does not hold.

#include "../road/ProcessRun.h"
#include "bench/BenchTiming.h"
#include "OdbcLoops.h"
#include "TransferRuns.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

constexpr qint64 kDefaultLines = 1000000;
constexpr int kRounds = 5;
// The program's aims against the command-line floors.
constexpr double kAimIntoSqlite = 1.5;
constexpr double kAimIntoPostgres = 3.5;
constexpr double kAimTransferIntoPostgres = 4.0;
constexpr double kAimTransferIntoSqlite = 3.0;
// The longest the window may wait on the event loop during a run.
constexpr long kLongestStallMs = 100;
// The import that refuses a line of 600 MB: within this many times the
// time of reading the file to its end (the line's first 64 MiB are held in
// fresh memory before it can be refused, which costs a page fault every
// 4 KiB), and with the program's peak memory within four blocks of rows
// (transfer::kBytesPerBlock, 64 MiB).
constexpr qint64 kHugeFieldBytes = qint64(600) * 1000 * 1000;
constexpr double kAimHugeField = 6.0;
constexpr long kHugeFieldPeakKiB = 4L * 64 * 1024;
const QString kCreate = QStringLiteral(
    "CREATE TABLE bench (id INTEGER, name VARCHAR(40), amount DOUBLE PRECISION, qty INTEGER, note VARCHAR(40), "
    "day DATE, stamp TIMESTAMP, price NUMERIC(12,2))");

struct Figures {
    qint64 rows = 0;
    double seconds = 0;
    long ownKiB = 0;
    long serverKiB = 0;
    long stallMs = -1;
    bool failed = false;
};

QString sqliteCs(const QString &db)
{
    return QStringLiteral("Driver=SQLite3;Database=%1;").arg(db);
}

QString postgresCs()
{
    if (qEnvironmentVariable("QW_PG_HOST").isEmpty())
        return {};
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
        .arg(qEnvironmentVariable("QW_PG_HOST"), qEnvironmentVariable("QW_PG_PORT"),
             qEnvironmentVariable("QW_PG_DATABASE"), qEnvironmentVariable("QW_PG_USER"),
             qEnvironmentVariable("QW_PG_PASSWORD"));
}

QStringList psqlArguments()
{
    return {QStringLiteral("-h"), qEnvironmentVariable("QW_PG_HOST"), QStringLiteral("-p"),
            qEnvironmentVariable("QW_PG_PORT"), QStringLiteral("-U"), qEnvironmentVariable("QW_PG_USER"),
            QStringLiteral("-d"), qEnvironmentVariable("QW_PG_DATABASE"), QStringLiteral("-q")};
}

QString psqlLine()
{
    return QStringLiteral("psql ") + psqlArguments().join(QLatin1Char(' '));
}

void writeCsv(const QString &path, qint64 lines)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("id,name,amount,qty,note,day,stamp,price\n");
    QByteArray chunk;
    const QDate firstDay(2000, 1, 1);
    const QDateTime firstStamp(firstDay, QTime(0, 0), Qt::UTC);
    for (qint64 i = 1; i <= lines; ++i) {
        const QDateTime stamp = firstStamp.addSecs(i * 61);
        chunk += QByteArray::number(i) + ",name " + QByteArray::number(i) + ',' + QByteArray::number(i * 1.25) + ','
            + QByteArray::number(i % 1000) + ',' + (i % 7 == 0 ? QByteArray() : "note " + QByteArray::number(i % 100))
            + ',' + firstDay.addDays(i % 9000).toString(Qt::ISODate).toLatin1() + ','
            + stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + (i % 4 == 0 ? ".5" : "") + ','
            + QByteArray::number(i % 100000 / 100) + '.' + QByteArray::number(i % 100 + 100).mid(1) + '\n';
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
}

// A fresh, empty bench table.
bool freshSqlite(const QString &sqlite3, const QString &db)
{
    QFile::remove(db);
    return runProcess(sqlite3, {db, kCreate}).exitCode == 0;
}
bool freshPostgres(const QString &psql)
{
    return runProcess(psql, psqlArguments() << QStringLiteral("-c")
                                            << QStringLiteral("DROP TABLE IF EXISTS bench; ") + kCreate)
               .exitCode
        == 0;
}

Figures timed(const QString &program, const QStringList &arguments)
{
    const ProcessRun run = runProcess(program, arguments, true);
    // The loaders' own peaks are left out: a shell's figure shows the
    // largest of the processes it waited for, not the loader's.
    Figures f;
    f.seconds = run.seconds;
    f.failed = run.exitCode != 0;
    return f;
}

// A run of this program in one of its child modes.
Figures self(const QString &program, const QStringList &arguments)
{
    const ProcessRun run = runProcess(program, arguments);
    const QStringList parts = run.output.trimmed().split(QLatin1Char(' '));
    Figures f;
    if (run.exitCode != 0 || parts.size() < 5) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))));
        f.failed = true;
        return f;
    }
    f.rows = parts[0].toLongLong();
    f.seconds = parts[1].toDouble();
    f.serverKiB = parts[2].toLong();
    f.stallMs = parts[3].toLong();
    f.ownKiB = parts[4].toLong();
    return f;
}

void line(const char *what, const Figures &f)
{
    if (f.failed) {
        std::printf("  %-34s failed\n", what);
        return;
    }
    std::printf("  %-34s %8.2f s", what, f.seconds);
    // The ODBC loops run inside the benchmark itself: no peak of their own.
    if (f.ownKiB > 0)
        std::printf("  %7ld KiB", f.ownKiB);
    if (f.serverKiB > 0)
        std::printf("  server %7ld KiB", f.serverKiB);
    if (f.stallMs >= 0)
        std::printf("  stall %4ld ms", f.stallMs);
    if (f.rows > 0)
        std::printf("  (%lld rows)", static_cast<long long>(f.rows));
    std::printf("\n");
    std::fflush(stdout);
}

Figures odbcFloor(const std::function<qint64()> &loop)
{
    Figures f;
    QElapsedTimer clock;
    clock.start();
    try {
        f.rows = loop();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ODBC loop: %s\n", e.what());
        f.failed = true;
    }
    f.seconds = clock.nsecsElapsed() / 1e9;
    return f;
}

// One side of a comparison: what makes its table fresh, and its run.
struct Side {
    const char *what;
    std::function<void()> fresh;
    std::function<Figures()> run;
};

// Runs the sides in turn, round by round, each round starting one side
// later; prints each side's median run and the program's (the last side)
// ratios to the floor (the first). False when a run failed, the aim does
// not hold or the program's window stalled too long. The program's median
// run goes to programMedian when given.
bool compare(const std::vector<Side> &sides, double aim, Figures *programMedian = nullptr)
{
    std::vector<std::vector<Figures>> runs(sides.size());
    bench::Ratios ratios;
    bool failed = false;
    for (int round = 0; round < kRounds && !failed; ++round) {
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t i = (size_t(round) + k) % sides.size();
            sides[i].fresh();
            runs[i].push_back(sides[i].run());
            failed = failed || runs[i].back().failed;
        }
        if (!failed)
            ratios.add(runs.back().back().seconds, runs.front().back().seconds);
    }
    long longestStall = 0;
    for (const Figures &f : runs.back())
        longestStall = qMax(longestStall, f.stallMs);
    for (size_t i = 0; i < sides.size(); ++i) {
        std::vector<Figures> sorted = runs[i];
        std::sort(sorted.begin(), sorted.end(), [](const Figures &a, const Figures &b) {
            return a.failed != b.failed ? b.failed : a.seconds < b.seconds;
        });
        line(sides[i].what, sorted.at(sorted.size() / 2));
        if (programMedian && i + 1 == sides.size())
            *programMedian = sorted.at(sorted.size() / 2);
    }
    if (failed)
        return false;
    const bool holds = ratios.report((QByteArrayLiteral("  the program / ") + sides.front().what).constData(), aim);
    std::printf("  longest stall of the window: %ld ms (aim <= %ld) %s\n", longestStall, kLongestStallMs,
                longestStall <= kLongestStallMs ? "holds" : "DOES NOT HOLD");
    return holds && longestStall <= kLongestStallMs;
}

// A file of a header and lines of one long text field each.
void writeLongLines(const QString &path, int lines, qint64 bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("id,body\n");
    // Written a block at a time: a child process starts with this one's
    // peak memory, which must stay small.
    const QByteArray block(1 << 20, 'x');
    for (int i = 1; i <= lines; ++i) {
        f.write(QByteArray::number(i) + ',');
        for (qint64 left = bytes; left > 0; left -= block.size())
            f.write(block.constData(), qMin<qint64>(left, block.size()));
        f.write("\n");
    }
}

bool previews(const QString &program, QTemporaryDir &dir)
{
    std::printf("Import preview of very long lines\n");
    const struct {
        const char *what;
        int lines;
        qint64 bytes;
    } files[] = {{"10 lines of 100 bytes", 10, 100}, {"3 lines of 30 MB", 3, 30LL << 20}, {"1 line of 100 MB", 1, 100LL << 20}};
    bool failed = false;
    for (const auto &file : files) {
        const QString path = dir.filePath(QStringLiteral("preview.csv"));
        writeLongLines(path, file.lines, file.bytes);
        const Figures f = self(program, {QStringLiteral("preview"), path});
        failed = failed || f.failed;
        line(file.what, f);
        QFile::remove(path);
    }
    return !failed;
}

// The import of a file whose second line holds one field of 600 MB: the
// line is refused by itself, quickly and without the program holding it.
bool hugeField(const QString &program, const QString &sqlite3, QTemporaryDir &dir)
{
    const QString csv = dir.filePath(QStringLiteral("huge.csv"));
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        f.write("id,name,amount,qty,note\n1,");
        const QByteArray block(1 << 20, 'x');
        for (qint64 left = kHugeFieldBytes; left > 0; left -= block.size())
            f.write(block.constData(), qMin<qint64>(left, block.size()));
        f.write(",1,1,x\n2,two,2,2,y\n");
    }
    const QString db = dir.filePath(QStringLiteral("huge.db"));
    std::printf("Import of a line with a field of %lld bytes, refused by itself\n",
                static_cast<long long>(kHugeFieldBytes));
    Figures median;
    bool held = compare({{"wc -l", [] {}, [&] { return timed(QStringLiteral("wc"), {QStringLiteral("-l"), csv}); }},
                         {"the program", [&] { freshSqlite(sqlite3, db); },
                          [&] {
                              return self(program, {QStringLiteral("import-refusing"), sqliteCs(db), csv});
                          }}},
                        kAimHugeField, &median);
    const bool small = median.ownKiB > 0 && median.ownKiB <= kHugeFieldPeakKiB;
    std::printf("  %-52s %ld KiB  aim <= %ld KiB  %s\n", "the program's peak memory", median.ownKiB,
                kHugeFieldPeakKiB, small ? "holds" : "DOES NOT HOLD");
    held = held && small && median.rows == 1;
    QFile::remove(csv);
    return held;
}

int orchestrate(const QString &program)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    const QString pg = postgresCs();
    if (sqlite3.isEmpty()) {
        std::fprintf(stderr, "sqlite3 is not installed\n");
        return 1;
    }
    qputenv("PGPASSWORD", qgetenv("QW_PG_PASSWORD"));
    const qint64 lines = qEnvironmentVariableIsSet("QW_BENCH_LINES") ? qEnvironmentVariable("QW_BENCH_LINES").toLongLong()
                                                                     : kDefaultLines;
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("QW_BENCH_PREVIEW_ONLY"))
        return previews(program, dir) ? 0 : 1;
    bool previewsFailed = !previews(program, dir);
    const QString csv = dir.filePath(QStringLiteral("bench.csv"));
    const QString quarterCsv = dir.filePath(QStringLiteral("quarter.csv"));
    writeCsv(csv, lines);
    writeCsv(quarterCsv, lines / 4);
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    const QString copyDb = dir.filePath(QStringLiteral("copy.db"));
    bool failed = previewsFailed;
    const auto freshLite = [&](const QString &file) { return [&, file] { freshSqlite(sqlite3, file); }; };
    const auto freshPg = [&] { freshPostgres(psql); };

    std::printf("Import of %lld lines x 8 columns (%lld bytes), %d rounds\n", static_cast<long long>(lines),
                static_cast<long long>(QFile(csv).size()), kRounds);
    std::printf(" into SQLite\n");
    failed |= !compare(
        {{"sqlite3 .import", freshLite(db),
          [&] {
              return timed(sqlite3, {db, QStringLiteral("-cmd"), QStringLiteral(".mode csv"),
                                     QStringLiteral(".import --skip 1 ") + csv + QStringLiteral(" bench")});
          }},
         {"fastest ODBC loop", freshLite(db), [&] { return odbcFloor([&] { return insertCsvRows(sqliteCs(db), csv); }); }},
         {"the program", freshLite(db), [&] { return self(program, {QStringLiteral("import"), sqliteCs(db), csv}); }}},
        kAimIntoSqlite);
    freshSqlite(sqlite3, copyDb);
    const Figures quarter = self(program, {QStringLiteral("import"), sqliteCs(copyDb), quarterCsv});
    failed |= quarter.failed;
    line("the program, a quarter of the lines", quarter);

    failed |= !hugeField(program, sqlite3, dir);

    if (pg.isEmpty() || psql.isEmpty()) {
        std::printf(" no PostgreSQL server: run through scripts/bench.sh for the rest\n");
        return failed ? 1 : 0;
    }
    std::printf(" into PostgreSQL\n");
    failed |= !compare(
        {{"psql \\copy", freshPg,
          [&] {
              return timed(psql, psqlArguments() << QStringLiteral("-c")
                                                 << QStringLiteral("\\copy bench FROM '%1' CSV HEADER").arg(csv));
          }},
         {"fastest ODBC loop", freshPg, [&] { return odbcFloor([&] { return insertCsvRows(pg, csv); }); }},
         {"the program", freshPg, [&] { return self(program, {QStringLiteral("import"), pg, csv}); }}},
        kAimIntoPostgres);

    // The bench tables now hold the same rows on both sides.
    std::printf("Transfer of the %lld rows\n SQLite to PostgreSQL\n", static_cast<long long>(lines));
    const QString sh = QStringLiteral("/bin/sh");
    failed |= !compare(
        {{"sqlite3 | psql \\copy", freshPg,
          [&] {
              return timed(sh, {QStringLiteral("-c"),
                                QStringLiteral("%1 -csv %2 'SELECT * FROM bench' | %3 -c '\\copy bench FROM STDIN CSV'")
                                    .arg(sqlite3, db, psqlLine())});
          }},
         {"fastest ODBC loop", freshPg, [&] { return odbcFloor([&] { return copyRows(sqliteCs(db), pg); }); }},
         {"the program (export)", freshPg,
          [&] { return self(program, {QStringLiteral("transfer"), sqliteCs(db), pg, QStringLiteral("export")}); }}},
        kAimTransferIntoPostgres);

    std::printf(" PostgreSQL to SQLite\n");
    failed |= !compare(
        {{"psql \\copy | sqlite3 .import", freshLite(copyDb),
          [&] {
              return timed(sh, {QStringLiteral("-c"),
                                QStringLiteral("%1 -c '\\copy bench TO STDOUT CSV' | %2 %3 -cmd '.mode csv' '.import "
                                               "/dev/stdin bench'")
                                    .arg(psqlLine(), sqlite3, copyDb)});
          }},
         {"fastest ODBC loop", freshLite(copyDb), [&] { return odbcFloor([&] { return copyRows(pg, sqliteCs(copyDb)); }); }},
         {"the program (import)", freshLite(copyDb),
          [&] { return self(program, {QStringLiteral("transfer"), sqliteCs(copyDb), pg, QStringLiteral("import")}); }}},
        kAimTransferIntoSqlite);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("import") || mode == QLatin1String("import-refusing") || mode == QLatin1String("transfer")
        || mode == QLatin1String("preview")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        if (mode == QLatin1String("preview") && argc == 3)
            return previewRun(QString::fromLocal8Bit(argv[2]));
        if (mode.startsWith(QLatin1String("import")) && argc == 4)
            return importRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             mode == QLatin1String("import-refusing"));
        if (argc == 5)
            return transferRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QString::fromLocal8Bit(argv[4]) == QLatin1String("import"));
        return 2;
    }
    QCoreApplication app(argc, argv);
    return orchestrate(QCoreApplication::applicationFilePath());
}
