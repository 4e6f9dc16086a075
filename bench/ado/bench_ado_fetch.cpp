// Fetching a 1,000,000-row, 5-column table into a Recordset, on SQLite and
// PostgreSQL, against two baselines in the same run: plain ODBC loops that
// fetch row arrays into bound buffers and drop them, the text bound once as
// narrow and once as wide characters, and on SQLite once more narrow with the
// driver stepping through the result instead of copying it whole first (the
// fastest of them is the floor for any layer over ODBC), and the sqlite3 and
// psql clients writing the rows to /dev/null. Each measurement runs in a
// child process of its own, so that its peak memory can be read apart from
// the others, and times the same work on both sides: connecting, running,
// fetching, freeing the statement and disconnecting. Round by round every
// side runs once. The floor is the loop fastest over the rounds; the report
// is min / median / max of the Recordset's time over the floor's time of the
// same round.

#include "bench/BenchTiming.h"
#include "platform/ado/Connection.h"
#include "platform/ado/OdbcSession.h"
#include "platform/runtime/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sql.h>
#include <sqlext.h>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int Rows = 1000000;
// Rounds: each runs every side once.
constexpr int Repeats = 5;
// The Recordset's aim against the floor.
constexpr double AimRatio = 1.25;
// Rows per driver call in the floor loop.
constexpr SQLULEN FloorArrayRows = 1024;
const char *const TableName = "bench_fetch";

// Peak resident memory of this process, in bytes.
qint64 peakMemory()
{
    return qint64(bench::statusKiB("VmHWM")) * 1024;
}

// How a raw loop binds the two text columns: as UTF-8 (narrow) or as UTF-16
// (wide) characters. Drivers differ in which one is cheaper, so both are run
// and the faster one is the floor.
enum class TextBinding { Narrow, Wide };

// The SQLite driver's option that steps through a result as it is fetched,
// where by default it copies the whole result at execution.
QString stepping(const QString &connectionString)
{
    return connectionString + QStringLiteral("StepAPI=1;");
}

// The SQLite driver copying the whole result first: sessions open it
// stepping unless the string says otherwise.
QString copying(const QString &connectionString)
{
    if (!connectionString.contains(QLatin1String("SQLite3"), Qt::CaseInsensitive))
        return connectionString;
    return connectionString + QStringLiteral("StepAPI=0;");
}

// A floor: bound row arrays, values dropped.
qint64 floorFetch(const QString &connectionString, TextBinding binding)
{
    ado::OdbcSession session;
    session.open(connectionString);
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, session.handle(), &st);
    const QString sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(TableName));
    if (!SQL_SUCCEEDED(SQLExecDirectW(st, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(sql.utf16())), SQL_NTS)))
        qFatal("floor: the statement failed");
    const bool narrow = binding == TextBinding::Narrow;
    const SQLSMALLINT textType = narrow ? SQL_C_CHAR : SQL_C_WCHAR;
    const SQLLEN unit = narrow ? 1 : SQLLEN(sizeof(SQLWCHAR));
    std::vector<SQLBIGINT> id(FloorArrayRows), qty(FloorArrayRows);
    std::vector<double> amount(FloorArrayRows);
    std::vector<char> name(FloorArrayRows * 33 * unit), code(FloorArrayRows * 17 * unit);
    std::vector<SQLLEN> ind(FloorArrayRows * 5);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(FloorArrayRows), 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLBindCol(st, 1, SQL_C_SBIGINT, id.data(), sizeof(SQLBIGINT), ind.data());
    SQLBindCol(st, 2, textType, name.data(), 33 * unit, ind.data() + FloorArrayRows);
    SQLBindCol(st, 3, SQL_C_DOUBLE, amount.data(), sizeof(double), ind.data() + 2 * FloorArrayRows);
    SQLBindCol(st, 4, textType, code.data(), 17 * unit, ind.data() + 3 * FloorArrayRows);
    SQLBindCol(st, 5, SQL_C_SBIGINT, qty.data(), sizeof(SQLBIGINT), ind.data() + 4 * FloorArrayRows);
    qint64 rows = 0;
    while (SQL_SUCCEEDED(SQLFetchScroll(st, SQL_FETCH_NEXT, 0)))
        rows += qint64(fetched);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rows;
}

qint64 recordsetFetch(const QString &connectionString, qint64 *storedBytes)
{
    ado::Connection conn;
    conn.Open(connectionString);
    ado::RecordsetPtr rs = conn.Execute(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(TableName)));
    *storedBytes = rs->storedBytes();
    return rs->RecordCount();
}

// Child mode: one measurement, printed as "milliseconds rows peak stored".
int runChild(const QString &mode, const QString &connectionString)
{
    QElapsedTimer timer;
    timer.start();
    qint64 stored = 0;
    qint64 rows = 0;
    if (mode == QLatin1String("narrow"))
        rows = floorFetch(copying(connectionString), TextBinding::Narrow);
    else if (mode == QLatin1String("stepping"))
        rows = floorFetch(stepping(connectionString), TextBinding::Narrow);
    else if (mode == QLatin1String("wide"))
        rows = floorFetch(copying(connectionString), TextBinding::Wide);
    else
        rows = recordsetFetch(connectionString, &stored);
    std::printf("%lld %lld %lld %lld\n", (long long)timer.elapsed(), (long long)rows, (long long)peakMemory(),
                (long long)stored);
    return rows == Rows ? 0 : 1;
}

struct Result {
    std::vector<qint64> ms; // one a round
    qint64 peak = 0;
    qint64 stored = 0;
    qint64 median() const
    {
        return ms.empty() ? std::numeric_limits<qint64>::max()
                          : qint64(bench::median(std::vector<double>(ms.begin(), ms.end())));
    }
};

// One run of a child measurement, added to result.
void runChildOnce(const QString &mode, const QString &connectionString, Result &result)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, connectionString});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || parts.size() != 4)
        qFatal("%s run failed: %s", qPrintable(mode), child.readAllStandardError().constData());
    result.ms.push_back(parts[0].toLongLong());
    result.peak = parts[2].toLongLong();
    result.stored = parts[3].toLongLong();
}

struct Measured {
    Result narrow, wide, step, recordset;
    std::vector<const Result *> loops() const
    {
        std::vector<const Result *> out{&narrow, &wide};
        if (!step.ms.empty())
            out.push_back(&step);
        return out;
    }
    // The floor: the loop fastest over the rounds.
    const Result &floor() const
    {
        const Result *fastest = &narrow;
        for (const Result *loop : loops())
            if (loop->median() < fastest->median())
                fastest = loop;
        return *fastest;
    }
    const char *floorName() const
    {
        const Result &f = floor();
        return &f == &narrow ? "narrow" : &f == &wide ? "wide" : "narrow, stepping";
    }
    // Round by round, the Recordset against the floor's run of the same
    // round: one floor for every round, so that the figures are of one thing.
    bench::Ratios ratios() const
    {
        bench::Ratios out;
        const Result &f = floor();
        for (size_t i = 0; i < recordset.ms.size() && i < f.ms.size(); ++i)
            out.add(double(recordset.ms[i]), double(f.ms[i]));
        return out;
    }
};

// The raw loops and the recordset, run in turn round by round so that all
// meet the same load; withStepping adds the SQLite driver's stepping loop.
Measured measureFloorAndRecordset(const QString &connectionString, bool withStepping)
{
    Measured m;
    for (int i = 0; i < std::max(Repeats, bench::kMinRounds); ++i) {
        // The Recordset goes first every other round.
        if (i % 2)
            runChildOnce(QStringLiteral("recordset"), connectionString, m.recordset);
        runChildOnce(QStringLiteral("narrow"), connectionString, m.narrow);
        runChildOnce(QStringLiteral("wide"), connectionString, m.wide);
        if (withStepping)
            runChildOnce(QStringLiteral("stepping"), connectionString, m.step);
        if (i % 2 == 0)
            runChildOnce(QStringLiteral("recordset"), connectionString, m.recordset);
    }
    return m;
}

qint64 measureCommand(const QString &program, const QStringList &arguments, const QStringList &environment = {})
{
    Result times;
    for (int i = 0; i < Repeats; ++i) {
        QProcess child;
        child.setStandardOutputFile(QProcess::nullDevice());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : environment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        child.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        child.start(program, arguments);
        child.waitForFinished(-1);
        if (child.exitCode() != 0)
            qFatal("%s failed: %s", qPrintable(program), child.readAllStandardError().constData());
        times.ms.push_back(timer.elapsed());
    }
    return times.median();
}

// Bytes of the values themselves in one row: the text as UTF-8, the two
// integers at 4 bytes and the double at 8.
double dataBytesPerRow(ado::Connection &conn)
{
    ado::RecordsetPtr rs = conn.Execute(QStringLiteral("SELECT AVG(LENGTH(name) + LENGTH(code)) FROM %1").arg(QLatin1String(TableName)));
    return rs->Fields().Item(0).Value().toDouble() + 4 + 8 + 4;
}

void report(const char *backend, const Measured &m, qint64 client, double dataPerRow)
{
    const Result &floor = m.floor();
    const Result &recordset = m.recordset;
    std::printf("%-10s raw loops, median ms: narrow text %lld, wide text %lld", backend, (long long)m.narrow.median(),
                (long long)m.wide.median());
    if (!m.step.ms.empty())
        std::printf(", narrow stepping %lld", (long long)m.step.median());
    std::printf("; the floor is the %s one\n", m.floorName());
    const double peakPerRow = double(recordset.peak - floor.peak) / Rows;
    const double storedPerRow = double(recordset.stored) / Rows;
    std::printf("%-10s floor %6lld ms | Recordset %6lld ms | client %6lld ms (floor %.2fx client), medians\n", backend,
                (long long)floor.median(), (long long)recordset.median(), (long long)client,
                double(floor.median()) / client);
    m.ratios().report(
        qPrintable(QStringLiteral("%1 Recordset / floor (%2)").arg(QLatin1String(backend), QLatin1String(m.floorName()))),
        AimRatio);
    std::printf("%-10s rows kept in %.1f bytes/row (values %.1f, overhead %.1f); peak memory %.1f bytes/row above the floor's\n",
                backend, storedPerRow, dataPerRow, storedPerRow - dataPerRow, peakPerRow);
}

void run(const QString &dir)
{
    // SQLite: a file made by the command-line client.
    const QString file = dir + QStringLiteral("/bench.db");
    const QString create = QStringLiteral(
        "CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(32), amount DOUBLE, code VARCHAR(16), qty INTEGER);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
        "INSERT INTO %1 SELECT i, 'name number ' || i, i * 0.25, 'C' || (i % 997), i % 1000 FROM n;")
                               .arg(QLatin1String(TableName))
                               .arg(Rows);
    if (QProcess::execute(QStringLiteral("sqlite3"), {file, create}) != 0)
        qFatal("cannot create the SQLite table");
    const QString sqlite = QStringLiteral("Driver=SQLite3;Database=%1;").arg(file);
    {
        ado::Connection conn;
        conn.Open(sqlite);
        const double data = dataBytesPerRow(conn);
        const Measured m = measureFloorAndRecordset(sqlite, true);
        const qint64 client = measureCommand(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(TableName))});
        report("SQLite", m, client, data);
    }

    const QString host = qEnvironmentVariable("QW_PG_HOST");
    if (host.isEmpty()) {
        std::printf("PostgreSQL: no server (run through scripts/bench.sh)\n");
        return;
    }
    const QString port = qEnvironmentVariable("QW_PG_PORT");
    const QString user = qEnvironmentVariable("QW_PG_USER");
    const QString password = qEnvironmentVariable("QW_PG_PASSWORD");
    const QString database = qEnvironmentVariable("QW_PG_DATABASE");
    const QString pg = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;CommLog=0;")
                           .arg(host, port, database, user, password);
    ado::Connection conn;
    conn.Open(pg);
    conn.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(TableName)));
    conn.Execute(QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, name varchar(32), amount double precision, "
                                "code varchar(16), qty integer)")
                     .arg(QLatin1String(TableName)));
    conn.Execute(QStringLiteral("INSERT INTO %1 SELECT i, 'name number ' || i, i * 0.25, 'C' || (i % 997), i % 1000 "
                                "FROM generate_series(1, %2) AS i")
                     .arg(QLatin1String(TableName))
                     .arg(Rows));
    const double data = dataBytesPerRow(conn);
    const Measured m = measureFloorAndRecordset(pg, false);
    const qint64 client = measureCommand(
        QStringLiteral("psql"),
        // Unaligned, like the sqlite3 client's list mode: aligned output makes
        // psql hold and pad every row first, which measures its formatting.
        {QStringLiteral("-A"), QStringLiteral("-h"), host, QStringLiteral("-p"), port, QStringLiteral("-U"), user,
         QStringLiteral("-d"), database, QStringLiteral("-c"), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(TableName))},
        {QStringLiteral("PGPASSWORD=") + password});
    report("PostgreSQL", m, client, data);
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(TableName)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("--child"))
            return runChild(args[2], args[3]);
        QTemporaryDir dir;
        run(dir.path());
    } catch (const rt::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return bench::exitStatus();
}
