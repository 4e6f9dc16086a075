// The schema structure loader and the SQL editor's object tree on a
// generated schema of 1,000 tables (five columns each, a primary key, a
// foreign-key chain) and 50 views, on SQLite and PostgreSQL, through the
// recordset server:
// - the tables' load of the structure loader against a floor written on the
//   driver alone, on its own connection: one catalogue query naming every
//   table's columns, the fastest way the database offers (aim: at most 1.3
//   times);
// - the object tree's first load (a new editor window loading its four
//   folders) against the same floor over tables and views (aim: 1.5 times).
// The two sides alternate round by round.

#include "bench/BenchTiming.h"
#include "bench/support/BenchStart.h"
#include "bench/support/RawOdbc.h"
#include "editor/frmSQL.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTables = 1000;
constexpr int kViews = 50;
constexpr int kRounds = bench::kMinRounds;
constexpr double kLoaderTarget = 1.3;
// The tree reads views and four folders where the floor reads tables and
// views: a little more room than the loader alone.
constexpr double kTreeTarget = 1.5;

QString tableName(int i)
{
    return QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The tables of the generated schema, one statement each, then the views.
QStringList schemaStatements(bool pg)
{
    QStringList sql;
    for (int i = 0; i < kTables; ++i) {
        const QString parent = i > 0 ? QStringLiteral(" REFERENCES %1(id)").arg(tableName(i - 1)) : QString();
        sql << QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), "
                              "created DATE, parent_id INTEGER%2)")
                   .arg(tableName(i), parent);
    }
    for (int i = 0; i < kViews; ++i)
        sql << QStringLiteral("CREATE VIEW v%1 AS SELECT id, name FROM %2").arg(i).arg(tableName(i));
    if (pg)
        sql.prepend(QStringLiteral("SET search_path TO qw_bench_tree"));
    return sql;
}

void run(const char *backend, const QString &connection, bool pg)
{
    if (!modMain::OpenConnection(connection))
        qFatal("%s: cannot connect", backend);
    if (pg) {
        modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS qw_bench_tree CASCADE"));
        modMain::gConn->Execute(QStringLiteral("CREATE SCHEMA qw_bench_tree"));
    }
    modMain::gConn->BeginTrans();
    for (const QString &sql : schemaStatements(pg))
        modMain::gConn->Execute(sql);
    modMain::gConn->CommitTrans();

    bench::RawOdbc odbc(connection);
    long long probed = 0, loaded = 0;
    const bench::Ratios loader = bench::alternate(
        kRounds,
        [&] {
            QTreeWidget structure;
            auto *tables = new QTreeWidgetItem(&structure, {QStringLiteral("Tables")});
            modMain::LoadStructure(&structure, tables, QStringLiteral("TABLE"), 0, -1, 0);
            loaded = 0;
            for (int i = 0; i < tables->childCount(); ++i)
                loaded += tables->child(i)->childCount();
        },
        [&] { probed = odbc.everyColumn(pg ? QStringLiteral("qw_bench_tree") : QString(), false); });
    if (probed != loaded || probed < kTables * 5)
        qFatal("%s: the floor read %lld columns, the loader %lld", backend, probed, loaded);
    const bench::Ratios tree = bench::alternate(
        kRounds,
        [&] {
            frmSQL editor;
            editor.Form_Load();
            if (editor.tv->topLevelItemCount() != 5 || editor.tv->topLevelItem(0)->childCount() != kTables + 1)
                qFatal("%s: the tree holds %d tables", backend, editor.tv->topLevelItem(0)->childCount() - 1);
        },
        [&] { odbc.everyColumn(pg ? QStringLiteral("qw_bench_tree") : QString(), true); });
    loader.reportTimes(qPrintable(QStringLiteral("%1 LoadStructure (%2 tables) vs one catalogue query").arg(backend).arg(kTables)),
                       kLoaderTarget);
    tree.reportTimes(qPrintable(QStringLiteral("%1 object tree first load vs one catalogue query").arg(backend)),
                     kTreeTarget);
    if (pg)
        modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS qw_bench_tree CASCADE"));
    modMain::gConn.reset();
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    bench::useRecordsetServer();
    QTemporaryDir dir;
    run("SQLite", QStringLiteral("Driver=SQLite3;Database=%1/tree.db;").arg(dir.path()), false);

    const QString host = qEnvironmentVariable("QW_PG_HOST");
    if (host.isEmpty()) {
        std::printf("PostgreSQL: no server (run through scripts/bench.sh)\n");
        return bench::exitStatus();
    }
    run("PostgreSQL",
        QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;CommLog=0;")
            .arg(host, qEnvironmentVariable("QW_PG_PORT"), qEnvironmentVariable("QW_PG_DATABASE"),
                 qEnvironmentVariable("QW_PG_USER"), qEnvironmentVariable("QW_PG_PASSWORD")),
        true);
    return bench::exitStatus();
}
