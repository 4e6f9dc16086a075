// Speed of the diagram's "Add All Tables" and of the relationships window on
// a generated schema of 500 tables and 1,000 foreign keys, on SQLite and on
// PostgreSQL, through the recordset server, against baselines measured in
// the same run:
// - adding all tables to the map: at most 2 times the baseline (on
//   PostgreSQL one catalogue query for every foreign key in psql; on both,
//   one column probe per table through the server) plus 1.5 ms per box;
// - loading one table's relationships: 100 ms or less on PostgreSQL
//   (reported on SQLite).

#include "bench/support/BenchStart.h"
#include "designer/frmLink.h"
#include "designer/ucTableMap.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/ado/OdbcSession.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "session_state/modMain.h"

#include "bench/BenchTiming.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kTables = 500;
constexpr int kRepeats = 3;
constexpr double kAddAllFactor = 2.0;
constexpr double kPerBoxMs = 1.5;
constexpr double kOneTableMs = 100;

bool g_over = false;

struct Backend {
    QString name;
    QString connectionString;
    QString schema; // PostgreSQL: the schema the generated tables live in
};

QString tableName(int i) { return QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')); }

// Two keys a table: to the next table and to the seventh after it, round the ring.
void generateSchema(const Backend &b)
{
    ado::Connection c(std::make_unique<ado::OdbcSession>());
    c.Open(b.connectionString);
    const bool pg = !b.schema.isEmpty();
    const QString prefix = pg ? b.schema + QLatin1Char('.') : QString();
    if (pg) {
        c.Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(b.schema));
        c.Execute(QStringLiteral("CREATE SCHEMA %1").arg(b.schema));
    }
    c.BeginTrans();
    for (int i = 0; i < kTables; ++i) {
        const QString a = tableName((i + 1) % kTables), z = tableName((i + 7) % kTables);
        // SQLite takes a key to a table made later; PostgreSQL gets its keys below.
        const QString keys = pg ? QString()
                                : QStringLiteral(" REFERENCES %1 (id)").arg(a) + QStringLiteral(", b INTEGER REFERENCES %1 (id)").arg(z);
        c.Execute(QStringLiteral("CREATE TABLE %1%2 (id INTEGER PRIMARY KEY, name VARCHAR(40), a INTEGER%3%4)")
                      .arg(prefix, tableName(i), keys, pg ? QStringLiteral(", b INTEGER") : QString()));
    }
    if (pg)
        for (int i = 0; i < kTables; ++i)
            c.Execute(QStringLiteral("ALTER TABLE %1%2 ADD FOREIGN KEY (a) REFERENCES %1%3 (id), "
                                     "ADD FOREIGN KEY (b) REFERENCES %1%4 (id)")
                          .arg(prefix, tableName(i), tableName((i + 1) % kTables), tableName((i + 7) % kTables)));
    c.CommitTrans();
}

qint64 psqlQuery(const QString &sql)
{
    return bench::bestOf(kRepeats, [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QW_PG_PASSWORD"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-At"), QStringLiteral("-h"), qEnvironmentVariable("QW_PG_HOST"), QStringLiteral("-p"),
                 qEnvironmentVariable("QW_PG_PORT"), QStringLiteral("-U"), qEnvironmentVariable("QW_PG_USER"),
                 QStringLiteral("-d"), qEnvironmentVariable("QW_PG_DATABASE"), QStringLiteral("-c"), sql});
        p.waitForFinished(60000);
    });
}

void run(const Backend &b)
{
    std::printf("-- %s: %d tables, %d foreign keys, through the server\n", qPrintable(b.name), kTables, 2 * kTables);
    generateSchema(b);
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(b.connectionString);
    if (!b.schema.isEmpty())
        modMain::gConn->Execute(QStringLiteral("SET search_path TO %1").arg(b.schema));

    // Baseline: one column probe per table through the server, and on
    // PostgreSQL the catalogue query that answers every key.
    const qint64 probes = bench::bestOf(kRepeats, [] {
        for (int i = 0; i < kTables; ++i)
            modMain::gConn->Execute(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(tableName(i)));
    });
    const qint64 catalogue =
        b.schema.isEmpty() ? 0
                           : psqlQuery(QStringLiteral("SELECT conrelid::regclass, confrelid::regclass, conkey, confkey "
                                                      "FROM pg_constraint WHERE contype = 'f'"));
    if (!b.schema.isEmpty()) {
        // The whole foreign-key rowset in one catalogue query, against the
        // same rows read table by table (a catalogue restriction keeps that way).
        const QVariant none;
        const QVariant db = modMain::gConn->Execute(QStringLiteral("SELECT current_database()"))->Fields()[0].Value();
        int rows = 0;
        const qint64 atOnce = bench::bestOf(kRepeats, [&] {
            rows = modMain::gConn->OpenSchema(27, {none, none, none, none, b.schema, none})->RecordCount();
        });
        const qint64 oneByOne = bench::bestOf(1, [&] {
            modMain::gConn->OpenSchema(27, {none, none, none, db, b.schema, none})->RecordCount();
        });
        std::printf("%-40s %7lld ms  table by table %lld ms (%d rows, reported)\n",
                    qPrintable(b.name + QStringLiteral(" foreign-key rowset")), (long long)atOnce, (long long)oneByOne,
                    rows);
    }
    int boxes = 0;
    int joins = 0;
    const qint64 addAll = bench::bestOf(kRepeats, [&] {
        ucTableMap map;
        map.resize(1200, 800);
        map.AddAll();
        boxes = map.highestBoxIndex();
        joins = map.joins().Count();
    });
    const double target = kAddAllFactor * double(probes + catalogue) + kPerBoxMs * boxes;
    const bool addOk = addAll <= target;
    g_over = g_over || !addOk;
    std::printf("%-40s %7lld ms  baseline %lld ms (probes %lld + catalogue %lld), %d boxes, %d joins  "
                "(target <= %.0f ms) %s\n",
                qPrintable(b.name + QStringLiteral(" add all tables")), (long long)addAll,
                (long long)(probes + catalogue), (long long)probes, (long long)catalogue, boxes, joins, target,
                addOk ? "ok" : "OVER");

    frmLink links;
    int rows = 0;
    const qint64 one = bench::bestOf(kRepeats, [&] {
        links.LoadTable(tableName(kTables / 2));
        rows = links.mfgPK->Rows() + links.mfgFK->Rows() - 2;
    });
    if (b.schema.isEmpty()) {
        std::printf("%-40s %7lld ms  (%d key rows, reported)\n", qPrintable(b.name + QStringLiteral(" one table's relationships")),
                    (long long)one, rows);
    } else {
        const bool ok = one <= kOneTableMs;
        g_over = g_over || !ok;
        std::printf("%-40s %7lld ms  (%d key rows, target <= %.0f ms) %s\n",
                    qPrintable(b.name + QStringLiteral(" one table's relationships")), (long long)one, rows, kOneTableMs,
                    ok ? "ok" : "OVER");
        modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(b.schema));
    }
    modMain::gConn.reset();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::useRecordsetServer();
    modSkin::SetSkin(0);
    QTemporaryDir dir;
    run({QStringLiteral("sqlite"), QStringLiteral("Driver=SQLite3;Database=%1/schema.db;").arg(dir.path()), QString()});
    if (!qEnvironmentVariableIsEmpty("QW_PG_HOST")) {
        run({QStringLiteral("postgres"),
               QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
                   .arg(qEnvironmentVariable("QW_PG_HOST"), qEnvironmentVariable("QW_PG_PORT"),
                        qEnvironmentVariable("QW_PG_DATABASE"), qEnvironmentVariable("QW_PG_USER"),
                        qEnvironmentVariable("QW_PG_PASSWORD")),
               QStringLiteral("qw_bench_diagram")});
    } else {
        std::printf("-- postgres: no server (run through scripts/bench.sh)\n");
    }
    return g_over ? 1 : 0;
}
