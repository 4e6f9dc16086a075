// Speed of the schema lists on a generated schema of 1,000 tables (a key
// each, a foreign-key chain, an index each, 50 views), on SQLite and on
// PostgreSQL, against baselines measured in the same run:
// - one-table lists (fields, keys, foreign keys, indexes) through the
//   recordset server, read with the table as a restriction and filtered
//   (target: 50 ms or less each);
// - whole rowsets through the server against the same call on a session in
//   process (reported: both sides are the program's own reader, so it tells
//   the hop to the server, not the distance to a floor);
// - the fields and primary keys through the server against the fastest way
//   to get the same rows through the same driver: its catalogue functions
//   called on an open connection, every column bound and the rows fetched in
//   arrays and dropped (SQLColumns for every table; SQLTables for the base
//   tables, then SQLPrimaryKeys for each, as ODBC asks a table of it, the
//   columns bound once for all the tables), in turns with the server
//   (target: at most 1.2 times);
// - on PostgreSQL, each whole rowset through the server against the time
//   psql reports for one catalogue query over the same rows (aim: at most
//   3 times);
// - the list-grid window running a statement of 1,000,000 rows of 5 columns
//   and filling itself, against the driver fetching the same rows in bound
//   arrays and keeping every cell as text (target: at most 1.5 times), and
//   the bytes a row takes in the list (target: 150 or less).
//
// "lists" on the command line runs the schema lists alone, "grid" the list
// grid alone; QW_BENCH_LIST names one list to run ("fields", "primary keys",
// "foreign keys", "indexes"). `--profile <SQLite|PostgreSQL> <list>
// <reader|server|floor>` runs one side alone for a profiler (see profile()).

#include "platform/ado/Connection.h"
#include "platform/ado/OdbcSession.h"
#include "platform/controls/ListView.h"
#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/ServerLink.h"
#include "viewers/RecordsetGridSource.h"
#include "viewers/frmGrid.h"

#include "bench/BenchTiming.h"
#include "bench/road/OdbcFloor.h"
#include "bench/support/OdbcCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kTables = 1000;
constexpr int kViews = 50;
constexpr int kGridRows = 1000000;
// Rounds of a comparison (each runs both sides) and runs of a lone figure,
// whose median counts.
constexpr int kRepeats = bench::kMinRounds;
// Turns of the server and the in-process call for whole rowsets.
constexpr int kTurns = bench::kMinRounds;
// Turns of the server and the driver's own calls: more, as a few
// milliseconds of a busy machine move the ratio of a list this short.
constexpr int kFloorTurns = 11;
constexpr double kOneTableTargetMs = 50;
constexpr double kServerTarget = 1.2;
constexpr double kPsqlTarget = 3.0;
constexpr double kFillTarget = 1.5;
constexpr double kBytesPerRowTarget = 150;

double medianMs(const std::function<void()> &run) { return bench::medianMs(kRepeats, run); }

// What psql itself reports as a statement's time (its \timing): the query
// sent, run and its rows received, on a connection already open.
double psqlQueryMs(const QString &sql)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QW_PG_PASSWORD"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-At"), QStringLiteral("-h"), qEnvironmentVariable("QW_PG_HOST"), QStringLiteral("-p"),
             qEnvironmentVariable("QW_PG_PORT"), QStringLiteral("-U"), qEnvironmentVariable("QW_PG_USER"),
             QStringLiteral("-d"), qEnvironmentVariable("QW_PG_DATABASE"), QStringLiteral("-c"),
             QStringLiteral("\\timing on"), QStringLiteral("-c"), sql});
    p.waitForFinished(60000);
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->startsWith("Time: "))
            return it->mid(6).split(' ').value(0).toDouble();
    }
    throw std::runtime_error("psql gave no time: " + p.readAllStandardError().toStdString());
}
bool g_over = false;

// Resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

// Both medians and min / median / max of the per-round ratio.
void report(const QString &what, const bench::Ratios &ratios, double aim)
{
    g_over = g_over || !ratios.holds(aim);
    ratios.reportTimes(qPrintable(what), aim);
}

void reportLimit(const QString &what, double measured, double limit, const char *unit)
{
    const bool ok = measured <= limit;
    g_over = g_over || !ok;
    std::printf("%-52s %7.1f %s  aim <= %.0f  %s\n", qPrintable(what), measured, unit, limit,
                ok ? "holds" : "DOES NOT HOLD");
}

struct Backend {
    QString name;
    QString connectionString;
    QString schema; // PostgreSQL: the schema the generated tables live in
};

// Rows a floor fetches per driver call: of 256, 64, 32, 8 and 1, 8 and 32
// were the fastest (the bound buffers of fewer rows stay in the caches), 8
// by a little.
constexpr SQLULEN kFloorArrayRows = 8;

// Buffers bound to a statement for the results of one catalogue function:
// its columns are fixed by the function, so they are described and bound
// once for all its results on that statement (bindings outlive closing the
// cursor), and each result is fetched in row arrays, every column bound
// (integers as integers, the rest as narrow text), the values dropped.
class BoundResult {
public:
    explicit BoundResult(SQLHSTMT st) : m_st(st) {}
    ~BoundResult() { SQLFreeStmt(m_st, SQL_UNBIND); }

    // Fetches the rest of the current result and closes it; the rows.
    qint64 drain()
    {
        if (m_values.empty())
            bind();
        qint64 rows = 0;
        SQLRETURN rc;
        while (SQL_SUCCEEDED(rc = SQLFetchScroll(m_st, SQL_FETCH_NEXT, 0)))
            rows += qint64(m_fetched);
        bench::odbcCheck(rc, SQL_HANDLE_STMT, m_st);
        SQLFreeStmt(m_st, SQL_CLOSE);
        return rows;
    }

private:
    static constexpr SQLULEN ArrayRows = kFloorArrayRows;
    static constexpr SQLLEN TextBytes = 512;

    void bind()
    {
        SQLSMALLINT columns = 0;
        bench::odbcCheck(SQLNumResultCols(m_st, &columns), SQL_HANDLE_STMT, m_st);
        m_values.resize(size_t(columns));
        m_indicators.assign(size_t(columns), std::vector<SQLLEN>(ArrayRows));
        bench::odbcCheck(SQLSetStmtAttr(m_st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ArrayRows), 0),
                         SQL_HANDLE_STMT, m_st);
        bench::odbcCheck(SQLSetStmtAttr(m_st, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0), SQL_HANDLE_STMT, m_st);
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            SQLWCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            bench::odbcCheck(SQLDescribeColW(m_st, SQLUSMALLINT(c + 1), name, SQLSMALLINT(std::size(name)),
                                             &nameLength, &type, &size, &digits, &nullable),
                             SQL_HANDLE_STMT, m_st);
            const bool integer =
                type == SQL_INTEGER || type == SQL_SMALLINT || type == SQL_BIGINT || type == SQL_TINYINT;
            const SQLLEN width = integer ? SQLLEN(sizeof(SQLBIGINT)) : TextBytes;
            // Left unfilled: only the driver writes them.
            m_values[size_t(c)].reset(new char[size_t(width) * ArrayRows]);
            bench::odbcCheck(SQLBindCol(m_st, SQLUSMALLINT(c + 1), integer ? SQL_C_SBIGINT : SQL_C_CHAR,
                                        m_values[size_t(c)].get(), width, m_indicators[size_t(c)].data()),
                             SQL_HANDLE_STMT, m_st);
        }
    }

    SQLHSTMT m_st;
    std::vector<std::unique_ptr<char[]>> m_values;
    std::vector<std::vector<SQLLEN>> m_indicators;
    SQLULEN m_fetched = 0;
};

// The floor of the fields: one SQLColumns over every table.
qint64 rawFields(SQLHDBC dbc)
{
    SQLHSTMT st = SQL_NULL_HSTMT;
    bench::odbcCheck(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st), SQL_HANDLE_DBC, dbc);
    bench::odbcCheck(SQLColumnsW(st, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, st);
    const qint64 rows = BoundResult(st).drain();
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rows;
}

// The floor of the primary keys: the base tables, then each one's keys on
// the same statement.
qint64 rawPrimaryKeys(SQLHDBC dbc)
{
    SQLHSTMT st = SQL_NULL_HSTMT;
    bench::odbcCheck(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st), SQL_HANDLE_DBC, dbc);
    SQLWCHAR type[] = {u'T', u'A', u'B', u'L', u'E', 0};
    bench::odbcCheck(SQLTablesW(st, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS), SQL_HANDLE_STMT, st);
    // The names, bound row by row in arrays of them.
    struct Name {
        SQLWCHAR catalog[129], schema[129], table[129];
        SQLLEN catalogLength, schemaLength, tableLength;
    };
    std::vector<Name> tables, block(kFloorArrayRows);
    SQLULEN fetched = 0;
    const auto set = [&](SQLINTEGER attribute, SQLPOINTER value) {
        bench::odbcCheck(SQLSetStmtAttr(st, attribute, value, 0), SQL_HANDLE_STMT, st);
    };
    set(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(Name)));
    set(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kFloorArrayRows));
    set(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
    Name &first = block[0];
    bench::odbcCheck(SQLBindCol(st, 1, SQL_C_WCHAR, first.catalog, sizeof first.catalog, &first.catalogLength),
                     SQL_HANDLE_STMT, st);
    bench::odbcCheck(SQLBindCol(st, 2, SQL_C_WCHAR, first.schema, sizeof first.schema, &first.schemaLength),
                     SQL_HANDLE_STMT, st);
    bench::odbcCheck(SQLBindCol(st, 3, SQL_C_WCHAR, first.table, sizeof first.table, &first.tableLength),
                     SQL_HANDLE_STMT, st);
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetchScroll(st, SQL_FETCH_NEXT, 0)))
        tables.insert(tables.end(), block.begin(), block.begin() + qsizetype(fetched));
    bench::odbcCheck(rc, SQL_HANDLE_STMT, st);
    SQLFreeStmt(st, SQL_CLOSE);
    SQLFreeStmt(st, SQL_UNBIND);
    set(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN));
    qint64 rows = 0;
    {
        BoundResult keys(st);
        for (Name &t : tables) {
            const auto arg = [](SQLWCHAR *text, SQLLEN length) { return length == SQL_NULL_DATA ? nullptr : text; };
            bench::odbcCheck(SQLPrimaryKeysW(st, arg(t.catalog, t.catalogLength), SQL_NTS,
                                             arg(t.schema, t.schemaLength), SQL_NTS, t.table, SQL_NTS),
                             SQL_HANDLE_STMT, st);
            rows += keys.drain();
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rows;
}

QString tableName(int i) { return QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')); }

void generateSchema(const Backend &b)
{
    ado::Connection c(std::make_unique<ado::OdbcSession>());
    c.Open(b.connectionString);
    const QString prefix = b.schema.isEmpty() ? QString() : b.schema + QLatin1Char('.');
    if (!b.schema.isEmpty()) {
        c.Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(b.schema));
        c.Execute(QStringLiteral("CREATE SCHEMA %1").arg(b.schema));
    }
    c.BeginTrans();
    for (int i = 0; i < kTables; ++i) {
        const QString parent = i == 0 ? QString()
                                      : QStringLiteral(" REFERENCES %1%2 (id)").arg(prefix, tableName(i - 1));
        c.Execute(QStringLiteral("CREATE TABLE %1%2 (id INTEGER PRIMARY KEY, parent_id INTEGER%3, name VARCHAR(40), "
                                 "v INTEGER)")
                      .arg(prefix, tableName(i), parent));
        c.Execute(QStringLiteral("CREATE INDEX ix_%2_v ON %1%2 (v)").arg(prefix, tableName(i)));
    }
    for (int i = 0; i < kViews; ++i)
        c.Execute(QStringLiteral("CREATE VIEW %1v%2 AS SELECT * FROM %1%3").arg(prefix).arg(i).arg(tableName(i)));
    c.CommitTrans();
}

std::unique_ptr<ado::Connection> open(const Backend &b, bool inProcess)
{
    auto c = inProcess ? std::make_unique<ado::Connection>(std::make_unique<ado::OdbcSession>())
                       : std::make_unique<ado::Connection>(std::make_unique<ipc::RemoteSession>());
    c->Open(b.connectionString);
    return c;
}

struct ListKind {
    int schema;
    const char *name;
    int restriction; // where the table goes among the restrictions
    const char *filterField;
    const char *psql; // one catalogue query over the same rows ("%1": the schema)
    qint64 (*floor)(SQLHDBC); // the driver's own calls for the same rows, if measured
};

const ListKind kLists[] = {
    {4, "fields", 2, "Table_Name",
     "SELECT table_name, column_name, data_type FROM information_schema.columns WHERE table_schema = '%1'",
     rawFields},
    {28, "primary keys", 2, "Table_Name",
     "SELECT c.relname, a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid JOIN pg_namespace n ON "
     "n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY(i.indkey) WHERE "
     "i.indisprimary AND n.nspname = '%1'",
     rawPrimaryKeys},
    {27, "foreign keys", 5, "FK_TABLE_NAME",
     "SELECT conrelid::regclass, confrelid::regclass, conname FROM pg_constraint c JOIN pg_namespace n ON n.oid = "
     "c.connamespace WHERE c.contype = 'f' AND n.nspname = '%1'",
     nullptr},
    {12, "indexes", 4, "Table_Name",
     // Each index's columns straight from the catalogue: pg_indexes writes
     // every definition out as text, which the index list does not need.
     "SELECT c.relname, ic.relname, i.indisunique, a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
     "JOIN pg_class ic ON ic.oid = i.indexrelid CROSS JOIN LATERAL unnest(i.indkey) AS u(att) LEFT JOIN "
     "pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = u.att WHERE c.relnamespace = '%1'::regnamespace",
     nullptr},
};

void benchLists(const Backend &b)
{
    std::printf("-- %s: %d tables, %d views\n", qPrintable(b.name), kTables, kViews);
    auto remote = open(b, false);
    auto local = open(b, true);
    ado::OdbcSession rawSession;
    rawSession.open(b.connectionString);
    const QString middle = tableName(kTables / 2);

    // QW_BENCH_LIST names the one list to measure ("fields", "primary keys", ...).
    const QString only = qEnvironmentVariable("QW_BENCH_LIST");
    for (const ListKind &kind : kLists) {
        if (!only.isEmpty() && only != QLatin1String(kind.name))
            continue;
        const QString what = QStringLiteral("%1 %2").arg(b.name, QString::fromLatin1(kind.name));
        qint64 rows = 0;
        const double one = medianMs([&] {
            QVector<QVariant> restrictions(kind.restriction + 1);
            restrictions[kind.restriction] = middle;
            auto rs = remote->OpenSchema(kind.schema, restrictions);
            rs->setFilter(QStringLiteral("%1='%2'").arg(QString::fromLatin1(kind.filterField), middle));
            rows = rs->RecordCount();
        });
        reportLimit(QStringLiteral("%1, one table (%2 rows)").arg(what).arg(rows), double(one), kOneTableTargetMs, "ms");

        qint64 wholeRows = 0;
        // The two sides take turns, so that a busy moment of the machine
        // falls on both alike.
        const bench::Ratios whole = bench::alternate(
            kTurns, [&] { wholeRows = remote->OpenSchema(kind.schema)->RecordCount(); },
            [&] { local->OpenSchema(kind.schema)->RecordCount(); });
        // Both sides run the program's own reader: this tells the cost of
        // the hop to the server, not the distance to a floor, so it holds no aim.
        std::printf("%-52s %9.2f ms  in process %9.2f ms (medians)\n%-52s ratio %.2f / %.2f / %.2f (min / median / max "
                    "of %d rounds)  reported: the hop to the server\n",
                    qPrintable(QStringLiteral("%1, whole rowset (%2 rows) through the server").arg(what).arg(wholeRows)),
                    whole.measuredMedian(), whole.baselineMedian(), "", whole.min(), whole.median(), whole.max(),
                    whole.rounds());
        // On PostgreSQL the primary keys come from one catalogue query: the
        // driver's call for each table is no floor of that; psql's query is.
        const bool oneQuery = !b.schema.isEmpty() && kind.schema == 28;
        if (kind.floor && !oneQuery) {
            qint64 floorRows = 0;
            const bench::Ratios raw = bench::alternate(
                kFloorTurns, [&] { remote->OpenSchema(kind.schema)->RecordCount(); },
                [&] { floorRows = kind.floor(rawSession.handle()); });
            report(QStringLiteral("%1, whole rowset vs the driver's calls (%2 rows)").arg(what).arg(floorRows), raw,
                   kServerTarget);
        }

        if (!b.schema.isEmpty()) {
            // The list through the server, on its open connection, against
            // the time psql reports for one catalogue query over the same rows.
            const QString sql = QString::fromLatin1(kind.psql).arg(b.schema);
            const bench::Ratios psql = bench::alternateMeasured(
                kTurns, [&] { return bench::timeMs([&] { remote->OpenSchema(kind.schema)->RecordCount(); }); },
                [&] { return psqlQueryMs(sql); });
            report(QStringLiteral("%1, whole rowset vs one psql query").arg(what), psql, kPsqlTarget);
        }
    }
    if (!b.schema.isEmpty())
        local->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(b.schema));
}

void benchGridFill(const QString &dir)
{
    const QString cs = QStringLiteral("Driver=SQLite3;Database=%1/grid.db;").arg(dir);
    ado::Connection c(std::make_unique<ado::OdbcSession>());
    c.Open(cs);
    c.Execute(QStringLiteral("CREATE TABLE g (id INTEGER, name TEXT, amount REAL, code TEXT, note TEXT)"));
    c.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                             "INSERT INTO g SELECT i, 'name ' || i, i / 4.0, 'C' || (i % 97), "
                             "CASE WHEN i % 5 = 0 THEN NULL ELSE 'n' || (i % 1000) END FROM n")
                  .arg(kGridRows));
    const QString sql = QStringLiteral("SELECT id, name, amount, code, note FROM g");

    // The floor: the same statement on a new connection, its rows fetched
    // through the driver in bound row arrays and every cell kept as text in
    // one flat list, as a plain program filling a table would.
    std::vector<QString> cells;
    const auto floor = [&] {
        cells.clear();
        cells.reserve(size_t(kGridRows) * 5);
        // In the driver's step mode, as the program's sessions read.
        fetchIntoBoundBuffers(cs + QStringLiteral("StepAPI=1;"), sql, nullptr, [&](const BoundBlock &block) {
            for (qint64 r = 0; r < block.rows; ++r) {
                for (size_t col = 0; col < block.cells->size(); ++col) {
                    const long length = (*block.lengths)[col][size_t(r)];
                    cells.push_back(length < 0 ? QString()
                                               : QString::fromUtf8((*block.cells)[col].data() + r * block.cellBytes,
                                                                   qsizetype(length)));
                }
            }
            return true;
        });
    };
    qint64 bytes = 0;
    qint64 resident = 0;
    // The window as the user waits for it: the statement on a new connection
    // and the list filled from its result.
    const auto fill = [&] {
        const qint64 before = residentBytes();
        ado::Connection conn(std::make_unique<ado::OdbcSession>());
        conn.Open(cs);
        frmGrid grid;
        grid.Halyd_RecordsetOpened(conn.Execute(sql));
        if (grid.lvResults->ListItemCount() != kGridRows)
            std::printf("the list holds %d rows\n", grid.lvResults->ListItemCount());
        bytes = grid.lvResults->listModel()->storageBytes();
        resident = std::max(resident, residentBytes() - before); // the first run: later ones reuse freed pages
    };
    report(QStringLiteral("list grid fill, %1 rows x 5 vs a driver fetch to text").arg(kGridRows),
           bench::alternate(kRepeats, fill, floor), kFillTarget);
    cells = {};
    reportLimit(QStringLiteral("list grid bytes a row"), double(bytes) / kGridRows, kBytesPerRowTarget, "bytes");
    std::printf("%-52s %7.1f bytes (reported: the list and its view)\n", "list grid resident growth a row",
                double(resident) / kGridRows);

    auto rec = c.Execute(sql);

    // Outside the timing: every cell the list shows is the text of its value.
    frmGrid grid;
    rec->MoveFirst();
    grid.Halyd_RecordsetOpened(rec);
    qint64 differing = grid.lvResults->ListItemCount() == kGridRows ? 0 : 1;
    rec->MoveFirst();
    ado::FieldCollection &fields = rec->Fields();
    for (int item = 1; !rec->Eof() && item <= grid.lvResults->ListItemCount(); ++item, rec->MoveNext()) {
        for (int i = 0; i < fields.Count(); ++i) {
            const QString shown = i == 0 ? grid.lvResults->ItemText(item) : grid.lvResults->SubItem(item, i);
            differing += shown != RecordsetGridSource::valueText(fields.Item(i).Value());
        }
    }
    std::printf("%-52s %7lld\n", "list grid cells unlike their values", static_cast<long long>(differing));
    g_over = g_over || differing > 0;
}

// One side of a list comparison run alone, for a profiler: `--profile
// <SQLite|PostgreSQL> <list> <reader|server|floor>` runs the in-process
// reader, the server's or the driver's calls a few times in profileRun,
// which callgrind can be told to count alone (--toggle-collect='*profileRun*').
Q_NEVER_INLINE void profileRun(const std::function<void()> &run) { run(); }

int profile(const Backend &b, const QString &list, const QString &side)
{
    const ListKind *kind = nullptr;
    for (const ListKind &k : kLists) {
        if (list == QLatin1String(k.name))
            kind = &k;
    }
    if (!kind || (side == QLatin1String("floor") && !kind->floor)) {
        std::printf("no such list or floor: %s %s\n", qPrintable(list), qPrintable(side));
        return 2;
    }
    generateSchema(b);
    auto local = open(b, side != QLatin1String("server"));
    ado::OdbcSession rawSession;
    rawSession.open(b.connectionString);
    qint64 rows = 0;
    const std::function<void()> run = side == QLatin1String("floor")
        ? std::function<void()>([&] { rows = kind->floor(rawSession.handle()); })
        : std::function<void()>([&] { rows = local->OpenSchema(kind->schema)->RecordCount(); });
    run(); // the driver's and the reader's first-call costs stay out
    // QW_BENCH_RUNS runs (3 unless told), timed; their median is printed.
    const int runs =
        qEnvironmentVariableIsSet("QW_BENCH_RUNS") ? qMax(1, qEnvironmentVariableIntValue("QW_BENCH_RUNS")) : kRepeats;
    // Wall time and this process's processor time (the in-process reader's
    // and the floor's whole work, whatever else the machine runs).
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    std::vector<double> ms, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpuStart = cpuMs();
        profileRun(run);
        cpu.push_back(cpuMs() - cpuStart);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%s %s %s: %lld rows, medians of %d runs: %.2f ms, processor %.2f ms\n", qPrintable(b.name),
                qPrintable(list), qPrintable(side), (long long)rows, int(ms.size()), ms[ms.size() / 2],
                cpu[cpu.size() / 2]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString bin = qEnvironmentVariable("QW_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    ipc::ServerLink::setProgram(bin + QStringLiteral("/halyard"));

    QList<Backend> backends{{QStringLiteral("SQLite"),
                             QStringLiteral("Driver=SQLite3;Database=%1/schema.db;").arg(dir.path()), QString()}};
    if (!qEnvironmentVariable("QW_PG_PORT").isEmpty())
        backends.append({QStringLiteral("PostgreSQL"),
                         QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Uid=%3;Pwd=%4;Database=%5;CommLog=0;")
                             .arg(qEnvironmentVariable("QW_PG_HOST"), qEnvironmentVariable("QW_PG_PORT"),
                                  qEnvironmentVariable("QW_PG_USER"), qEnvironmentVariable("QW_PG_PASSWORD"),
                                  qEnvironmentVariable("QW_PG_DATABASE")),
                         QStringLiteral("qw_bench_schema")});
    // "grid" on the command line runs the list-grid part alone, "lists" the
    // schema lists alone.
    const QStringList args = app.arguments();
    const bool gridOnly = args.contains(QStringLiteral("grid"));
    const bool listsOnly = args.contains(QStringLiteral("lists"));
    try {
        const qsizetype at = args.indexOf(QStringLiteral("--profile"));
        if (at > 0 && at + 3 < args.size()) {
            for (const Backend &b : backends) {
                if (b.name == args[at + 1])
                    return profile(b, args[at + 2], args[at + 3]);
            }
            std::printf("no such database: %s\n", qPrintable(args[at + 1]));
            return 2;
        }
        for (const Backend &b : gridOnly ? QList<Backend>() : backends) {
            generateSchema(b);
            benchLists(b);
        }
        if (!listsOnly)
            benchGridFill(dir.path());
    } catch (const std::exception &e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return g_over ? 1 : 0;
}
