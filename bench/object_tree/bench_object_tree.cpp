// The schema structure loader and the SQL editor's object tree on a
// generated schema of 1,000 tables (five columns each, a primary key, a
// foreign-key chain) and 50 views, on SQLite and PostgreSQL, through the
// recordset server:
// - the tables' load of the structure loader against a bare loop that reads
//   the same tables rowset and sends the same zero-row probes, measured
//   round by round in the same run (target: at most 1.3 times the loop);
// - the object tree's first load (a new editor window loading its four
//   folders), reported against the bare loop over tables and views.

#include "bench/support/BenchStart.h"
#include "editor/frmSQL.h"
#include "sql_text/modDataShape.h"
#include "sql_text/modSQLMaipulation.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTables = 1000;
constexpr int kViews = 50;
// Rounds of every measurement; the median counts, as a shared machine varies.
constexpr int kRounds = 5;
constexpr double kLoaderTarget = 1.3;

QString tableName(int i)
{
    return QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
}

struct Figures {
    QVector<double> ms;
    double median() const
    {
        QVector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0.0 : sorted.at(sorted.size() / 2);
    }
    void measure(const std::function<void()> &run)
    {
        QElapsedTimer clock;
        clock.start();
        run();
        ms.append(double(clock.nsecsElapsed()) / 1e6);
    }
};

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

// What the loader does without a tree: the tables rowset once, then one
// zero-row probe per table, its column names read.
long long bareProbeLoop(const QStringList &types)
{
    long long columns = 0;
    modMain::gConn->setCursorLocation(ado::adUseServer);
    const ado::RecordsetPtr rec = modMain::gConn->OpenSchema(int(ado::SchemaKind::Tables));
    for (const QString &type : types) {
        if (!rec->Bof())
            rec->MoveFirst();
        for (; !rec->Eof(); rec->MoveNext()) {
            if (rec->Fields()[QStringLiteral("TABLE_TYPE")].Value().toString() != type)
                continue;
            const QString schema = rec->Fields()[QStringLiteral("TABLE_SCHEMA")].Value().toString();
            if (schema == QLatin1String("pg_catalog") || schema == QLatin1String("information_schema"))
                continue;
            const QString name = rec->Fields()[QStringLiteral("TABLE_NAME")].Value().toString();
            const ado::RecordsetPtr probe = modDataShape::OpenRecordset(
                QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteName(name) + QStringLiteral(" where 0=1"));
            if (!probe)
                continue;
            QStringList names;
            for (int i = 0; i < probe->Fields().Count(); ++i)
                names << probe->Fields()[i].Name();
            columns += names.size();
            probe->Close();
        }
    }
    modMain::gConn->setCursorLocation(ado::adUseClient);
    return columns;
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

    Figures loop, loader, treeLoop, tree;
    for (int round = 0; round < kRounds; ++round) {
        long long probed = 0, loaded = 0;
        loop.measure([&] { probed = bareProbeLoop({QStringLiteral("TABLE")}); });
        loader.measure([&] {
            QTreeWidget structure;
            auto *tables = new QTreeWidgetItem(&structure, {QStringLiteral("Tables")});
            modMain::LoadStructure(&structure, tables, QStringLiteral("TABLE"), 0, -1, 0);
            for (int i = 0; i < tables->childCount(); ++i)
                loaded += tables->child(i)->childCount();
        });
        if (probed != loaded || probed < kTables * 5)
            qFatal("%s: the loop read %lld columns, the loader %lld", backend, probed, loaded);
        treeLoop.measure([&] { bareProbeLoop({QStringLiteral("TABLE"), QStringLiteral("VIEW")}); });
        tree.measure([&] {
            frmSQL editor;
            editor.Form_Load();
            if (editor.tv->topLevelItemCount() != 5 || editor.tv->topLevelItem(0)->childCount() != kTables + 1)
                qFatal("%s: the tree holds %d tables", backend, editor.tv->topLevelItem(0)->childCount() - 1);
        });
    }
    const double ratio = loop.median() > 0 ? loader.median() / loop.median() : 0.0;
    std::printf("%-10s LoadStructure (%d tables)  %8.1f ms  bare probe loop %8.1f ms  ratio %.2f  (target <= %.1f) %s\n",
                backend, kTables, loader.median(), loop.median(), ratio, kLoaderTarget,
                ratio <= kLoaderTarget ? "ok" : "OVER");
    std::printf("%-10s object tree first load      %8.1f ms  bare probe loop over tables and views %8.1f ms  "
                "ratio %.2f\n",
                backend, tree.median(), treeLoop.median(), treeLoop.median() > 0 ? tree.median() / treeLoop.median() : 0.0);
    std::fflush(stdout);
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
        return 0;
    }
    run("PostgreSQL",
        QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;CommLog=0;")
            .arg(host, qEnvironmentVariable("QW_PG_PORT"), qEnvironmentVariable("QW_PG_DATABASE"),
                 qEnvironmentVariable("QW_PG_USER"), qEnvironmentVariable("QW_PG_PASSWORD")),
        true);
    return 0;
}
