// Speed of the diagram's "Add All Tables" and of the relationships window on
// a generated schema of 500 tables and 1,000 foreign keys, on SQLite and on
// PostgreSQL, through the recordset server, against floors measured in the
// same run, the two sides alternating round by round:
// - adding all tables to the map: at most 2 times a floor on the driver
//   alone (one catalogue query for every table's columns, one for every
//   foreign key) plus 1.5 ms per box;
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
#include "bench/support/RawOdbc.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kTables = 500;
constexpr int kRounds = bench::kMinRounds;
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

double medianMs(const std::function<void()> &run) { return bench::medianMs(kRounds, run); }

// The floor of Add All Tables, on the driver alone on a connection of its
// own, the fastest way the database offers: one catalogue query for every
// table's columns and one for every foreign key.
void driverFloor(bench::RawOdbc &odbc, const Backend &b)
{
    odbc.everyColumn(b.schema, false);
    if (!b.schema.isEmpty()) {
        odbc.rows(QStringLiteral("SELECT conrelid::regclass, confrelid::regclass, conkey, confkey FROM pg_constraint c "
                                 "JOIN pg_namespace n ON n.oid = c.connamespace WHERE c.contype = 'f' AND n.nspname = '%1'")
                      .arg(b.schema));
    } else {
        odbc.rows(QStringLiteral("SELECT m.name, k.* FROM sqlite_master m, pragma_foreign_key_list(m.name) k "
                                 "WHERE m.type = 'table'"));
    }
}

void run(const Backend &b)
{
    std::printf("-- %s: %d tables, %d foreign keys, through the server\n", qPrintable(b.name), kTables, 2 * kTables);
    generateSchema(b);
    modMain::gConn = std::make_shared<ado::Connection>();
    modMain::gConn->Open(b.connectionString);
    if (!b.schema.isEmpty())
        modMain::gConn->Execute(QStringLiteral("SET search_path TO %1").arg(b.schema));

    if (!b.schema.isEmpty()) {
        // The whole foreign-key rowset in one catalogue query, against the
        // same rows read table by table (a catalogue restriction keeps that
        // way): the reason the map asks for it whole.
        const QVariant none;
        const QVariant db = modMain::gConn->Execute(QStringLiteral("SELECT current_database()"))->Fields()[0].Value();
        int rows = 0;
        const double atOnce = medianMs([&] {
            rows = modMain::gConn->OpenSchema(27, {none, none, none, none, b.schema, none})->RecordCount();
        });
        const double oneByOne = medianMs([&] {
            modMain::gConn->OpenSchema(27, {none, none, none, db, b.schema, none})->RecordCount();
        });
        std::printf("%-40s %7.1f ms  table by table %.1f ms (%d rows, medians, reported)\n",
                    qPrintable(b.name + QStringLiteral(" foreign-key rowset")), atOnce, oneByOne, rows);
    }
    // Add All Tables against the floor with room for drawing each box: each
    // round's ratio is the map's time over the floor's plus kPerBoxMs /
    // kAddAllFactor a box, so that the aim reads "twice the floor, plus
    // kPerBoxMs a box".
    bench::RawOdbc odbc(b.connectionString);
    int boxes = 0;
    int joins = 0;
    const auto addAll = [&] {
        ucTableMap map;
        map.resize(1200, 800);
        map.AddAll();
        // What the boxes left for the event loop (their layouts), done before
        // the map counts as shown, as the user's event loop does it.
        QCoreApplication::sendPostedEvents();
        boxes = map.highestBoxIndex();
        joins = map.joins().Count();
    };
    addAll();
    const double boxAllowanceMs = kPerBoxMs / kAddAllFactor * boxes;
    bench::Ratios ratios = bench::alternateMeasured(
        kRounds, [&] { return bench::timeMs(addAll); },
        [&] { return bench::timeMs([&] { driverFloor(odbc, b); }) + boxAllowanceMs; });
    std::printf("%s: %d boxes, %d joins; the floor below holds %.0f ms for drawing them\n", qPrintable(b.name), boxes,
                joins, boxAllowanceMs);
    g_over = !ratios.reportTimes(qPrintable(b.name + QStringLiteral(" add all tables vs driver floor")), kAddAllFactor)
             || g_over;

    frmLink links;
    int rows = 0;
    const double one = medianMs([&] {
        links.LoadTable(tableName(kTables / 2));
        rows = links.mfgPK->Rows() + links.mfgFK->Rows() - 2;
    });
    if (b.schema.isEmpty()) {
        std::printf("%-40s %7.1f ms  (%d key rows, median, reported)\n",
                    qPrintable(b.name + QStringLiteral(" one table's relationships")), one, rows);
    } else {
        const bool ok = one <= kOneTableMs;
        g_over = g_over || !ok;
        std::printf("%-40s %7.1f ms  (%d key rows, median, aim <= %.0f ms) %s\n",
                    qPrintable(b.name + QStringLiteral(" one table's relationships")), one, rows, kOneTableMs,
                    ok ? "holds" : "DOES NOT HOLD");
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
