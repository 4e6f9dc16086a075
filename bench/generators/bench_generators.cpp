// The two generators that run over a big schema, read through the recordset
// server as the program does, on SQLite and (when a server is given)
// PostgreSQL:
// - Data Definition: the CREATE TABLE script of 1,000 tables;
// - Insert Script: the program code that builds an INSERT into a wide table.
// Each is measured against a plain loop that reads the same columns and
// writes the same text into one string, in the same run (aim: the generator
// within 2x the loop), at two row counts of the data behind them (1,000 and
// 100,000 rows in all), to show that their memory does not follow the rows.
// Each measurement runs in a child process of its own, so that its peak
// memory (and the recordset server's) can be read apart from the others.

#include "bench/BenchTiming.h"
#include "bench/support/BenchStart.h"
#include "sql_text/modSQLMaipulationFieldTypes.h"
#include "editor/modSQLMaipulation_Script.h"
#include "sql_text/modSQLMaipulation.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTables = 1000;
constexpr int kWideColumns = 200;
constexpr int kRowCounts[] = {1000, 100000};
// One insert script takes a few milliseconds: it runs more often, so that
// a busy moment of the machine does not decide its median.
constexpr int kDdlRuns = 5;
constexpr int kInsertRuns = 21;
constexpr double kAim = 2.0;
// Peak memory that moves by less than this between the two row counts is
// flat: the rest is the noise of a process's heap.
constexpr double kFlatMiB = 4.0;
const QString kCrLf = QStringLiteral("\r\n");

// Rounds: each spawns both sides once, in an order that turns.
constexpr int kRounds = bench::kMinRounds;

struct Backend {
    QString name;
    QString connectionString;
    QString prefix;      // the generated tables' names start with it
    QString rowSource;   // "%1": the row count; yields the column i
};

QString tableName(const Backend &b, int i)
{
    return b.prefix + QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
}

QString wideName(const Backend &b) { return b.prefix + QStringLiteral("wide"); }

QStringList tableNames(const Backend &b)
{
    QStringList names;
    for (int i = 0; i < kTables; ++i)
        names << tableName(b, i);
    return names;
}

// 1,000 tables sharing `rows` rows, and a wide table holding them all.
void makeData(const Backend &b, int rows)
{
    ado::Connection c;
    c.Open(b.connectionString);
    for (int i = 0; i < kTables; ++i)
        c.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + tableName(b, i));
    c.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + wideName(b));
    c.BeginTrans();
    const QString each = b.rowSource.arg(rows / kTables);
    for (int i = 0; i < kTables; ++i) {
        c.Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, name VARCHAR(40), price DECIMAL(10,2), "
                                 "added DATE, note TEXT)")
                      .arg(tableName(b, i)));
        c.Execute(QStringLiteral("INSERT INTO %1 (id, name) SELECT i, 'name ' || i FROM %2").arg(tableName(b, i), each));
    }
    QStringList columns{QStringLiteral("id INTEGER")};
    for (int i = 1; i < kWideColumns; ++i)
        columns << QStringLiteral("c%1 %2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 2 ? "VARCHAR(40)" : "INTEGER");
    c.Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(wideName(b), columns.join(QStringLiteral(", "))));
    c.Execute(QStringLiteral("INSERT INTO %1 (id, c001) SELECT i, 'name ' || i FROM %2")
                  .arg(wideName(b), b.rowSource.arg(rows)));
    c.CommitTrans();
}

void dropData(const Backend &b)
{
    ado::Connection c;
    c.Open(b.connectionString);
    for (int i = 0; i < kTables; ++i)
        c.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + tableName(b, i));
    c.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + wideName(b));
}

// --- The two generators, as the main window's commands run them ---

QString dataDefinition(const QStringList &tables) { return modSQLMaipulation::ScriptCreateTables(tables); }

QString insertScript(const QString &table)
{
    ado::Recordset probe;
    probe.Open(QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteName(table) + QStringLiteral(" WHERE 1=0"),
               *modMain::gConn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    QStringList fields;
    for (int i = 0; i < probe.Fields().Count(); ++i)
        fields << probe.Fields()[i].Name();
    return modSQLMaipulation::InsertScript(table, fields);
}

// --- The plain loops: the same reads, every piece appended to one string ---

// The generator writes each column with the type the database declares:
// the same two reads a table (the probe, then the declared types), appended
// piece by piece.
QString plainDataDefinition(const QStringList &tables, const Backend &b)
{
    const bool sqlite = b.name == QLatin1String("SQLite");
    const QString declared =
        sqlite ? QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid")
               : QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                                "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped "
                                "ORDER BY a.attnum");
    QString out;
    for (const QString &table : tables) {
        const QString quoted = modSQLMaipulation::QuoteName(table);
        modMain::gConn->Execute(QStringLiteral("SELECT * FROM ") + quoted + QStringLiteral(" WHERE 1=0"), nullptr,
                                ado::adExecuteNoScan);
        out += kCrLf;
        out += kCrLf;
        out += QStringLiteral("CREATE TABLE ");
        out += quoted;
        out += QStringLiteral(" (");
        out += kCrLf;
        const QVariant name = sqlite ? QVariant(table) : QVariant(quoted);
        for (ado::RecordsetPtr rs = modMain::gConn->Execute(declared, {name}, nullptr, ado::adExecuteNoScan);
             !rs->Eof(); rs->MoveNext()) {
            out += QLatin1Char('\t');
            out += modSQLMaipulation::QuoteName(rs->Fields()[0].Value().toString());
            const QString type = rs->Fields()[1].Value().toString();
            if (!type.isEmpty()) {
                out += QLatin1Char(' ');
                out += type;
            }
            out += QLatin1Char(',');
            out += kCrLf;
        }
        out.chop(3);
        out += QLatin1Char(')');
    }
    return out;
}

QString plainInsertScript(const QString &table)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteName(table) + QStringLiteral(" WHERE 1=0"),
            *modMain::gConn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    const int count = rs.Fields().Count();
    QString out = QStringLiteral("strSQL = \"INSERT INTO ") + table + QStringLiteral("\" _") + kCrLf;
    for (int i = 0; i < count; ++i) {
        out += i == 0 ? QStringLiteral("& \"(") : QStringLiteral("& \", ");
        out += rs.Fields()[i].Name();
        out += QStringLiteral("\" _");
        out += kCrLf;
    }
    out += QStringLiteral("& \")\" _");
    out += kCrLf;
    for (int i = 0; i < count; ++i) {
        out += i == 0 ? QStringLiteral("& \"VALUES(") : QStringLiteral("& \", ");
        out += QStringLiteral("'\" & txt");
        out += rs.Fields()[i].Name();
        out += QStringLiteral(".text & \"'\" _");
        out += kCrLf;
    }
    out += QStringLiteral("& \")\"");
    return out;
}

// The child: one side of one generator, run a few times; prints the median
// seconds, the text's length and hash, and the peak memory of this process
// and of the recordset server, in KiB.
int measure(const QString &generator, const QString &side, const Backend &b)
{
    ipc::UseRecordsetServer();
    modSQLMaipulation::LoadFieldTypes();
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(b.connectionString);
    const QStringList tables = tableNames(b);
    const bool plain = side == QLatin1String("plain");
    const auto run = [&]() -> QString {
        if (generator == QLatin1String("ddl"))
            return plain ? plainDataDefinition(tables, b) : dataDefinition(tables);
        return plain ? plainInsertScript(wideName(b)) : insertScript(wideName(b));
    };
    std::vector<double> times;
    qsizetype length = 0;
    size_t hash = 0;
    const int runs = generator == QLatin1String("ddl") ? kDdlRuns : kInsertRuns;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString text = run();
        times.push_back(clock.nsecsElapsed() / 1e9);
        length = text.size();
        hash = qHash(text);
    }
    const QList<qint64> servers = bench::childProcesses("halyard");
    const long server = servers.isEmpty() ? 0 : bench::statusKiB("VmHWM", servers.first());
    std::printf("%.6f %lld %zu %ld %ld\n", bench::median(times), static_cast<long long>(length), hash,
                bench::statusKiB("VmHWM"), server);
    modMain::gConn.reset();
    return 0;
}

struct Result {
    double seconds = 0;
    long long length = 0;
    QString hash;
    double selfMiB = 0;
    double serverMiB = 0;
};

Result spawn(const QString &generator, const QString &side, int backendIndex)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), generator, side, QString::number(backendIndex)});
    child.waitForFinished(-1);
    const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    Result r;
    if (child.exitCode() != 0 || parts.size() != 5)
        return r;
    r.seconds = parts[0].toDouble();
    r.length = parts[1].toLongLong();
    r.hash = parts[2];
    r.selfMiB = parts[3].toDouble() / 1024;
    r.serverMiB = parts[4].toDouble() / 1024;
    return r;
}

QList<Backend> backends(const QString &dir)
{
    const QString counter = QStringLiteral("(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                           "%1) SELECT i FROM n) AS r");
    QList<Backend> list{{QStringLiteral("SQLite"), QStringLiteral("Driver=SQLite3;Database=%1/gen.db;").arg(dir),
                         QString(), counter}};
    if (!qEnvironmentVariable("QW_PG_PORT").isEmpty())
        list.append({QStringLiteral("PostgreSQL"),
                     QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Uid=%3;Pwd=%4;Database=%5;CommLog=0;")
                         .arg(qEnvironmentVariable("QW_PG_HOST"), qEnvironmentVariable("QW_PG_PORT"),
                              qEnvironmentVariable("QW_PG_USER"), qEnvironmentVariable("QW_PG_PASSWORD"),
                              qEnvironmentVariable("QW_PG_DATABASE")),
                     QStringLiteral("qwgen_"), QStringLiteral("generate_series(1, %1) AS r(i)")});
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::useBuiltServer();
    const QStringList args = app.arguments();
    // The children find the SQLite file through the parent's folder.
    const QString dir = qEnvironmentVariable("QW_GEN_BENCH_DIR");
    if (args.value(1) == QLatin1String("--measure"))
        return measure(args.value(2), args.value(3), backends(dir).value(args.value(4).toInt()));

    QTemporaryDir temp;
    qputenv("QW_GEN_BENCH_DIR", temp.path().toLocal8Bit());
    const QList<Backend> all = backends(temp.path());
    bool over = false;
    std::printf("%-10s %-16s %7s %9s %9s %18s %10s %10s %10s\n", "backend", "generator", "rows", "gen s", "loop s",
                "ratio min/med/max", "gen MiB", "loop MiB", "server MiB");
    for (int bi = 0; bi < all.size(); ++bi) {
        const Backend &b = all[bi];
        QHash<QString, Result> firstCount;
        for (const int rows : kRowCounts) {
            try {
                makeData(b, rows);
            } catch (const rt::Error &e) {
                std::fprintf(stderr, "%s: the data could not be made: %s\n", qPrintable(b.name),
                             qPrintable(e.Description()));
                return 1;
            }
            for (const QString generator : {QStringLiteral("ddl"), QStringLiteral("insert")}) {
                // Each side in a child of its own, the two alternating.
                bench::Ratios ratios;
                std::vector<double> genMiB, loopMiB, serverMiB;
                Result gen, loop;
                for (int round = 0; round < kRounds; ++round) {
                    if (round % 2) {
                        loop = spawn(generator, QStringLiteral("plain"), bi);
                        gen = spawn(generator, QStringLiteral("generator"), bi);
                    } else {
                        gen = spawn(generator, QStringLiteral("generator"), bi);
                        loop = spawn(generator, QStringLiteral("plain"), bi);
                    }
                    if (gen.length == 0 || gen.hash != loop.hash || gen.length != loop.length) {
                        std::fprintf(stderr, "%s %s: the generator's text differs from the loop's\n",
                                     qPrintable(b.name), qPrintable(generator));
                        return 1;
                    }
                    ratios.add(gen.seconds, loop.seconds);
                    genMiB.push_back(gen.selfMiB);
                    loopMiB.push_back(loop.selfMiB);
                    serverMiB.push_back(gen.serverMiB);
                }
                gen.seconds = ratios.measuredMedian();
                loop.seconds = ratios.baselineMedian();
                gen.selfMiB = bench::median(genMiB);
                loop.selfMiB = bench::median(loopMiB);
                gen.serverMiB = bench::median(serverMiB);
                over = over || !ratios.holds(kAim);
                const QString label = generator == QLatin1String("ddl")
                                          ? QStringLiteral("DDL %1 tables").arg(kTables)
                                          : QStringLiteral("insert %1 cols").arg(kWideColumns);
                std::printf("%-10s %-16s %7d %9.4f %9.4f %5.2f/%5.2f/%5.2f %10.1f %10.1f %10.1f  %lld chars  %s\n",
                            qPrintable(b.name), qPrintable(label), rows, gen.seconds, loop.seconds, ratios.min(),
                            ratios.median(), ratios.max(), gen.selfMiB, loop.selfMiB, gen.serverMiB, gen.length,
                            ratios.holds(kAim) ? "holds" : "DOES NOT HOLD");
                if (firstCount.contains(generator)) {
                    const Result &small = firstCount[generator];
                    const double growth = std::max(gen.selfMiB - small.selfMiB, gen.serverMiB - small.serverMiB);
                    const bool flat = growth < kFlatMiB;
                    over = over || !flat;
                    std::printf("%-10s %-16s memory from %d to %d rows: %+.1f MiB (%s)\n", qPrintable(b.name),
                                qPrintable(label), kRowCounts[0], rows, growth, flat ? "flat" : "GROWS");
                } else {
                    firstCount.insert(generator, gen);
                }
            }
        }
        if (!b.prefix.isEmpty())
            dropData(b);
    }
    std::printf("aim: the generator within %.1fx the plain loop (median of %d alternated rounds of per-round ratios, "
                "each side's time the median of its runs in a child); memory flat within %.0f MiB (medians)\n",
                kAim, kRounds, kFlatMiB);
    return over ? 1 : 0;
}
