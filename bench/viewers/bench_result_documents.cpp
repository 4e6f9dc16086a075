// Speed of the result window's documents against baselines measured in the
// same run, on 1,000,000 rows x 8 columns of SQLite (whole numbers, texts,
// doubles, a date, a timestamp and a decimal):
// - the comma-separated export from the statement: within 2x `sqlite3 -csv`
//   writing the same rows, with the memory it adds flat (it streams), and
//   so from the result window;
// - the HTML export from the statement: within 2.5x `sqlite3 -html`;
// - copying every cell of a result, from the statement: within 4x
//   `sqlite3 -csv`, the text a user would paste instead;
// - saving 10,000 changed rows of the table editor: within 4x the same
//   UPDATE statements prepared once and run in one transaction through
//   SQLite's own library; into PostgreSQL within 1.5x the rows copied into
//   a temporary table and one UPDATE ... FROM it, in one transaction
//   through libpq;
// - a report written as PDF: within 1.2x a plain QPainter loop laying out
//   and drawing the same pages (100,000 rows), and printed from its preview
//   with the event loop never waiting over 100 ms;
// - a 1,000,000-point line chart: within 3x a polyline through each pixel
//   column's lowest and highest point.
// The exports' sessions in process, so both sides take the same path.
// Round by round the two sides of a comparison run one after the other; each
// line gives both medians and min / median / max of the per-round ratio.

#include "platform/ado/Connection.h"
#include "platform/controls/Chart.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/Report.h"
#include "platform/controls/ReportPreview.h"
#include "platform/runtime/DialogScript.h"
#include "viewers/GridExport.h"
#include "viewers/RecordsetGridSource.h"
#include "viewers/ReportPrinting.h"
#include "viewers/modMFG_PnF.h"

#include "bench/BenchTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

constexpr int kRows = 1000000;
constexpr int kChangedRows = 10000;
constexpr int kReportRows = 100000;
constexpr int kChartPoints = 1000000;

// The statement every export runs.
const QString kDocumentsSql = QStringLiteral("SELECT id, name, amount, city, n, day, stamp, price FROM r");

using bench::alternate;
// Rounds of each comparison, the two sides one after the other.
constexpr int kRounds = bench::kMinRounds;

// The command-line client writing the same result, as a step of a round.
std::function<void()> runSqlite(const QString &db, const QString &mode, const QString &sql, const QString &out)
{
    return [=] {
        QProcess p;
        p.setStandardOutputFile(out);
        p.start(QStringLiteral("sqlite3"), {mode, db, sql});
        p.waitForFinished(-1);
    };
}

constexpr qint64 kLongestStallMs = 100;

void reportLongestWait(const char *during, qint64 longestGap)
{
    bench::reportLimit(qPrintable(QStringLiteral("longest event-loop wait during %1").arg(QLatin1String(during))),
                       double(longestGap), double(kLongestStallMs), "ms");
}

// The export as a result window runs it (the event loop turning between
// slices, the progress shown), against `sqlite3 -csv`, the two sides
// alternating round by round: min / median / max of the per-round ratio,
// and the longest the event loop waited meanwhile (a timer due every 10 ms).
void benchWindowExport(ado::Connection &conn, const QString &sql, const QString &csv, const std::function<void()> &cli)
{
    constexpr double kAim = 2.0;
    QWidget window;
    qint64 longestGap = 0;
    const auto exported = [&] {
        // The statement runs here in this process, where the program runs it
        // in its recordset server: the wait is the export's own, after it.
        ctl::HFlexGrid grid;
        grid.SetDataSource(std::make_shared<RecordsetGridSource>(conn.Execute(sql)));
        QElapsedTimer sinceTick;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        probe.start(10);
        sinceTick.start();
        GridExport::ExportFile(window, csv, [&](QIODevice &out, const GridExport::Progress &progress) {
            GridExport::WriteCsv(grid, out, progress);
        });
        longestGap = std::max(longestGap, sinceTick.elapsed());
    };
    alternate(kRounds, exported, cli).reportTimes("statement to CSV in the window vs sqlite3 -csv", kAim, "sqlite3");
    reportLongestWait("the window's export", longestGap);
}

// The table every document is made from, in docs.db under dir.
void createTable(ado::Connection &conn, const QString &dir)
{
    conn.Open(QStringLiteral("Driver=SQLite3;Database=%1/docs.db;").arg(dir));
    conn.Execute(QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, name TEXT, amount REAL, city TEXT, n INTEGER, "
                                "day DATE, stamp TIMESTAMP, price NUMERIC(12,2))"));
    // Dates and timestamps as SQLite keeps them, as text; every fourth
    // timestamp with a fraction of a second.
    conn.Execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                "INSERT INTO r SELECT i, 'name \"' || i || '\"', i * 1.25, 'city ' || (i % 97), i % 1000, "
                                "date('2000-01-01', '+' || (i % 9000) || ' days'), "
                                "CASE WHEN i % 4 = 0 THEN strftime('%Y-%m-%d %H:%M:%f', 946684800 + i * 61, 'unixepoch') "
                                "ELSE datetime(946684800 + i * 61, 'unixepoch') END, "
                                "round(i * 0.37, 2) FROM s")
                     .arg(kRows));
}

void benchHtml(ado::Connection &conn, const QString &dir, const QString &sql)
{
    const QString html = dir + QStringLiteral("/out.htm");
    alternate(
        kRounds,
        [&] {
            ctl::HFlexGrid fresh;
            fresh.SetDataSource(std::make_shared<RecordsetGridSource>(conn.Execute(sql)));
            GridExport::SaveFileWith(html, [&](QIODevice &out) { GridExport::WriteHtml(fresh, QString(), sql, out); });
        },
        runSqlite(dir + QStringLiteral("/docs.db"), QStringLiteral("-html"), sql, dir + QStringLiteral("/cli.htm")))
        .reportTimes("statement to HTML, 1,000,000 x 8 vs sqlite3 -html", 2.5, "sqlite3");
}

void benchExports(const QString &dir)
{
    const QString db = dir + QStringLiteral("/docs.db");
    ado::Connection conn;
    createTable(conn, dir);
    const QString sql = kDocumentsSql;
    ado::RecordsetPtr rs = conn.Execute(sql);
    ctl::HFlexGrid grid;
    grid.SetDataSource(std::make_shared<RecordsetGridSource>(rs));

    const QString csv = dir + QStringLiteral("/out.csv");
    // As `sqlite3 -csv` works: from the statement, the result read in full.
    const auto statementToCsv = [&] {
        ctl::HFlexGrid fresh;
        fresh.SetDataSource(std::make_shared<RecordsetGridSource>(conn.Execute(sql)));
        GridExport::SaveFileWith(csv, [&](QIODevice &out) { GridExport::WriteCsv(fresh, out); });
    };
    // The export's own peak: earlier steps (the result, the grid) set higher ones.
    bench::resetPeakResident();
    const long before = bench::statusKiB("VmRSS");
    GridExport::SaveFileWith(csv, [&](QIODevice &out) { GridExport::WriteCsv(grid, out); });
    const long grown = bench::statusKiB("VmHWM") - before;
    std::printf("CSV export: peak memory grew by %ld kB for a %lld-byte file\n", grown,
                (long long)QFile(csv).size());
    const auto cliCsv = runSqlite(db, QStringLiteral("-csv"), sql, dir + QStringLiteral("/cli.csv"));
    alternate(kRounds, statementToCsv, cliCsv).reportTimes("statement to CSV, 1,000,000 x 8 vs sqlite3 -csv", 2.0, "sqlite3");
    benchWindowExport(conn, sql, csv, cliCsv);

    benchHtml(conn, dir, sql);

    // Every cell selected and copied as text, from the statement as well.
    qint64 copied = 0;
    const auto copy = [&] {
        ctl::HFlexGrid fresh;
        fresh.SetDataSource(std::make_shared<RecordsetGridSource>(conn.Execute(sql)));
        fresh.SetRow(1);
        fresh.SetCol(1);
        fresh.SetRowSel(fresh.Rows() - 1);
        fresh.SetColSel(fresh.Cols() - 1);
        copied = modMFG_PnF::GridSelectionToText(fresh).size();
    };
    alternate(kRounds, copy, cliCsv).reportTimes("copying 1,000,000 x 8 cells vs sqlite3 -csv", 4.0, "sqlite3");
    std::printf("(copied %lld characters)\n", (long long)copied);
}

// The program's side of a save: the table editor's recordset reads the
// rows and the user's 10,000 edits are made, untimed; the save of them all
// in one transaction is timed.
double timedSave(ado::Connection &conn, const QString &table)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT id, name, n, day FROM %1").arg(table), conn, ado::adOpenDynamic,
            ado::adLockBatchOptimistic);
    for (; !rs.Eof(); rs.MoveNext()) {
        rs.Fields().Item(1).setValue(QStringLiteral("v") + rs.Fields().Item(0).Value().toString());
        rs.Update();
    }
    return bench::timeMs([&] { rs.UpdateBatchAllOrNothing(); });
}

// Whether every row holds its new name, read through conn.
void verifySaved(ado::Connection &conn, const QString &table, const char *side)
{
    const ado::RecordsetPtr count =
        conn.Execute(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE name = 'v' || CAST(id AS VARCHAR(20))").arg(table));
    const int changed = count->Fields().Item(0).Value().toInt();
    if (changed != kChangedRows)
        qFatal("save: %s changed %d rows of %d", side, changed, kChangedRows);
}

const char kSaveTable[] = "qw_bench_save";

// Saving the table editor's changes against the same UPDATE statements,
// each with the check the save makes (the row still holds what was read),
// in one transaction: on SQLite prepared once and run through SQLite's own
// library, apart from the program; on PostgreSQL through libpq, on a
// connection opened before the timing as the program's session is, the
// rows copied into a temporary table and one UPDATE ... FROM it (BEGIN,
// COPY, the UPDATE, COMMIT): 10,000 statements of one row each are no
// floor for a save in blocks. Before each side,
// untimed, the table is put back to the names it started with; each side
// then writes the same 10,000 rows in every round, and after each every row
// must hold its new name.
void benchSave(const QString &dir)
{
    const QString file = dir + QStringLiteral("/save.db");
    sqlite3 *db = nullptr;
    const auto check = [&](int rc, int expected) {
        if (rc != expected)
            qFatal("save floor: %s", sqlite3_errmsg(db));
    };
    check(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const auto guard = qScopeGuard([&] { sqlite3_close(db); });
    // The program's session may still be reading when the floor writes.
    sqlite3_busy_timeout(db, 10000);
    const auto exec = [&](const char *sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK); };
    // A date in every row, read and carried by the save as the rest.
    const QString create = QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), n INTEGER, day DATE)")
                               .arg(QLatin1String(kSaveTable));
    exec(qPrintable(create + QStringLiteral(";WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE "
                                            "i < %1) INSERT INTO %2 SELECT i, 'n' || i, i, date('2000-01-01', '+' || i || "
                                            "' days') FROM s")
                                 .arg(kChangedRows)
                                 .arg(QLatin1String(kSaveTable))));
    const QByteArray reset = QByteArrayLiteral("UPDATE ") + kSaveTable + " SET name = 'n' || id";

    ado::Connection conn;
    conn.Open(QStringLiteral("Driver=SQLite3;Database=%1;").arg(file));
    const QString table = QString::fromLatin1(kSaveTable);
    const auto saved = [&] {
        exec(reset.constData());
        const double ms = timedSave(conn, table);
        verifySaved(conn, table, "the save");
        return ms;
    };
    sqlite3_stmt *update = nullptr;
    check(sqlite3_prepare_v2(db, (QByteArrayLiteral("UPDATE ") + kSaveTable + " SET name = ?1 WHERE id = ?2 AND name = ?3")
                                     .constData(),
                             -1, &update, nullptr),
          SQLITE_OK);
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(update); });
    const auto plain = [&] {
        exec(reset.constData());
        const double ms = bench::timeMs([&] {
            exec("BEGIN");
            for (int id = 1; id <= kChangedRows; ++id) {
                const QByteArray name = "v" + QByteArray::number(id), old = "n" + QByteArray::number(id);
                sqlite3_bind_text(update, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(update, 2, id);
                sqlite3_bind_text(update, 3, old.constData(), int(old.size()), SQLITE_TRANSIENT);
                check(sqlite3_step(update), SQLITE_DONE);
                if (sqlite3_changes(db) != 1)
                    qFatal("save floor: row %d not found", id);
                sqlite3_reset(update);
            }
            exec("COMMIT");
        });
        verifySaved(conn, table, "the floor");
        return ms;
    };
    bench::alternateMeasured(kRounds, saved, plain)
        .reportTimes("SQLite: saving 10,000 changed rows vs UPDATEs through libsqlite3", 4.0, "sqlite3");
    conn.Close();

    if (qEnvironmentVariable("QW_PG_HOST").isEmpty()) {
        std::printf("no PostgreSQL server: run through scripts/bench.sh for the save into PostgreSQL\n");
        return;
    }
    ado::Connection pg;
    pg.Open(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
                .arg(qEnvironmentVariable("QW_PG_HOST"), qEnvironmentVariable("QW_PG_PORT"),
                     qEnvironmentVariable("QW_PG_DATABASE"), qEnvironmentVariable("QW_PG_USER"),
                     qEnvironmentVariable("QW_PG_PASSWORD")));
    pg.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    pg.Execute(create);
    pg.Execute(QStringLiteral("INSERT INTO %1 SELECT i, 'n' || i, i, DATE '2000-01-01' + i FROM generate_series(1, %2) i")
                   .arg(table)
                   .arg(kChangedRows));
    pg.Execute(QStringLiteral("VACUUM ANALYZE ") + table);
    // One statement of every row's VALUES, as a user who knows SQL writes it
    // for psql (shown for information below): the same rows, each updated
    // only where it still holds its old name.
    QByteArray statement = QStringLiteral("UPDATE %1 AS t SET name = v.name FROM (VALUES ").arg(table).toLatin1();
    for (int id = 1; id <= kChangedRows; ++id)
        statement += QStringLiteral("%1(%2, 'v%2', 'n%2')").arg(id > 1 ? QStringLiteral(", ") : QString()).arg(id).toLatin1();
    // With its semicolon, as psql sends it from a file.
    statement += ") AS v(id, name, old) WHERE t.id = v.id AND t.name = v.old;";

    const auto pgSaved = [&] {
        pg.Execute(QString::fromLatin1(reset));
        const double ms = timedSave(pg, table);
        verifySaved(pg, table, "the save");
        return ms;
    };
    // The floor: that statement in one transaction through libpq, on a
    // connection opened before the timing as the program's session is.
    const QByteArray host = qgetenv("QW_PG_HOST"), port = qgetenv("QW_PG_PORT"), database = qgetenv("QW_PG_DATABASE"),
                     user = qgetenv("QW_PG_USER"), password = qgetenv("QW_PG_PASSWORD");
    const char *const keywords[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char *const values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                                  password.constData(), nullptr};
    PGconn *libpq = PQconnectdbParams(keywords, values, 0);
    const auto disconnect = qScopeGuard([&] { PQfinish(libpq); });
    if (PQstatus(libpq) != CONNECTION_OK)
        qFatal("save floor: %s", PQerrorMessage(libpq));
    const auto run = [&](const char *sql) {
        PGresult *result = PQexec(libpq, sql);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            qFatal("save floor: %s: %s", sql, PQerrorMessage(libpq));
    };
    // The fastest way a user who knows PostgreSQL has for many rows: the
    // rows copied into a temporary table (COPY ... FROM STDIN), then one
    // UPDATE ... FROM it, in one transaction; the statement of all rows'
    // VALUES above costs the server more to parse and plan than the rows.
    QByteArray copied;
    for (int id = 1; id <= kChangedRows; ++id)
        copied += QByteArray::number(id) + "\tv" + QByteArray::number(id) + "\tn" + QByteArray::number(id) + '\n';
    const QByteArray fromCopy = QStringLiteral("UPDATE %1 AS t SET name = v.name FROM qw_bench_save_rows AS v "
                                               "WHERE t.id = v.id AND t.name = v.old")
                                    .arg(table)
                                    .toLatin1();
    const auto copyRows = [&] {
        PGresult *started = PQexec(libpq, "COPY qw_bench_save_rows FROM STDIN");
        const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
        PQclear(started);
        if (!copying || PQputCopyData(libpq, copied.constData(), int(copied.size())) != 1
            || PQputCopyEnd(libpq, nullptr) != 1)
            qFatal("save floor: COPY: %s", PQerrorMessage(libpq));
        bool ok = true;
        while (PGresult *result = PQgetResult(libpq)) {
            ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        if (!ok)
            qFatal("save floor: COPY: %s", PQerrorMessage(libpq));
    };
    const auto floor = [&] {
        pg.Execute(QString::fromLatin1(reset));
        const double ms = bench::timeMs([&] {
            run("BEGIN");
            run("CREATE TEMPORARY TABLE qw_bench_save_rows (id integer, name text, old text) ON COMMIT DROP");
            copyRows();
            run(fromCopy.constData());
            run("COMMIT");
        });
        verifySaved(pg, table, "the floor");
        return ms;
    };
    bench::alternateMeasured(kRounds, pgSaved, floor)
        .reportTimes("PostgreSQL: saving 10,000 changed rows vs COPY and one UPDATE through libpq", 1.5, "libpq");

    // For information only, not a floor: the same statement through a psql
    // process (psql -1 -f), whose time holds the process's start and login.
    const QString statements = dir + QStringLiteral("/save.sql");
    {
        QFile out(statements);
        if (!out.open(QIODevice::WriteOnly) || out.write(statement + '\n') != statement.size() + 1)
            qFatal("save floor: cannot write %s", qPrintable(statements));
    }
    std::vector<double> psqlMs;
    for (int round = 0; round < kRounds; ++round) {
        pg.Execute(QString::fromLatin1(reset));
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), QString::fromLocal8Bit(password));
        p.setProcessEnvironment(environment);
        p.setStandardOutputFile(QProcess::nullDevice());
        psqlMs.push_back(bench::timeMs([&] {
            p.start(QStringLiteral("psql"),
                    {QStringLiteral("-h"), QString::fromLocal8Bit(host), QStringLiteral("-p"), QString::fromLocal8Bit(port),
                     QStringLiteral("-U"), QString::fromLocal8Bit(user), QStringLiteral("-d"),
                     QString::fromLocal8Bit(database), QStringLiteral("-q"), QStringLiteral("-v"),
                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-1"), QStringLiteral("-f"), statements});
            p.waitForFinished(-1);
        }));
        if (p.exitCode() != 0)
            qFatal("save: psql failed: %s", p.readAllStandardError().constData());
        verifySaved(pg, table, "psql");
    }
    std::printf("(for information: one UPDATE ... FROM (VALUES ...) of every row through psql -1 -f, process start and "
                "login included: %.2f ms, median of %d runs)\n",
                bench::median(psqlMs), kRounds);
    pg.Execute(QStringLiteral("DROP TABLE ") + table);
}

// The report against a QPainter loop that lays out the same pages itself,
// the fastest way it can: the title on the first page; on every page the
// bold captions on light grey, the rows with a rule under each, and the
// footer ("Report generated by ...", the page number, "of", the page
// count). Each text goes to its baseline, left at the cell's inset and
// centred in its height, with no layout pass; each column is clipped once
// a page, as a text wider than its cell is cut at the cell's edge. Both
// read the cells from the same open result.
void benchReport(const QString &dir)
{
    const QString cs = QStringLiteral("Driver=SQLite3;Database=%1/docs.db;").arg(dir);
    ado::Connection conn;
    conn.Open(cs);
    ado::RecordsetPtr rs = conn.Execute(QStringLiteral("SELECT id, name, amount, city, n FROM r WHERE id <= %1").arg(kReportRows));
    auto report_ = viewers::NewColumnReport();
    auto source = std::make_shared<viewers::RecordsetReportSource>(rs);
    report_->SetDataSource(source);
    QVector<viewers::ReportColumn> columns;
    const QStringList names{"id", "name", "amount", "city", "n"};
    for (int i = 0; i < names.size(); ++i)
        columns.append({names[i], i * 1400, 1400});
    const QString title = QStringLiteral("SQL: bench");
    viewers::FitColumns(*report_, columns, title);
    // The pages the report prints on: those of the writer's own page size.
    const QPageLayout layout = report_->pageLayout(QPdfWriter(dir + QStringLiteral("/size.pdf")).pageLayout().pageSize());
    const int pages = report_->PageCount(layout);
    const auto engine = [&] {
        QPdfWriter pdf(dir + QStringLiteral("/report.pdf"));
        report_->Print(pdf);
    };
    // The report's design, in twips: section heights, the report width, a
    // text's inset within its cell, the column width.
    constexpr int kHeader = 765, kPageHeader = 231, kCaption = 210, kDetail = 225, kPageFooter = 285,
                  kReportFooter = 318, kWidth = 8928, kInset = 30, kColumn = 1400;
    const int content = int(layout.paintRect(QPageLayout::Inch).height() * 1440);
    const qint64 rows = source->rowCount();
    const int perPage = (content - kPageHeader - kPageFooter) / kDetail;
    const int firstPage = (content - kPageHeader - kPageFooter - kHeader) / kDetail;
    int rawPages = 1;
    qint64 lastRows = std::min<qint64>(rows, firstPage);
    if (rows > firstPage) {
        rawPages += int((rows - firstPage + perPage - 1) / perPage);
        lastRows = rows - firstPage - qint64(rawPages - 2) * perPage;
    }
    if (kPageHeader + kPageFooter + (rawPages == 1 ? kHeader : 0) + lastRows * kDetail + kReportFooter > content)
        ++rawPages;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(165);
    QFont bold = font;
    bold.setBold(true);
    // One page, the painter scaled to twips.
    const auto paintPage = [&](QPainter &painter, int page) {
        const QFontMetricsF plainMetrics(font, painter.device()), boldMetrics(bold, painter.device());
        // A text at its baseline, centred in a cell of the given height.
        const auto text = [&](qreal left, qreal top, qreal height, const QString &s, const QFontMetricsF &m) {
            painter.drawText(QPointF(left + kInset, top + (height - m.height()) / 2 + m.ascent()), s);
        };
        const auto clipTo = [&](qreal left, qreal width) {
            painter.setClipRect(QRectF(left + kInset, 0, width - 2 * kInset, content));
        };
        int top = 0;
        if (page == 1) {
            painter.setPen(QColor(0x00, 0x00, 0x80));
            painter.setFont(bold);
            clipTo(0, kWidth);
            text(0, 144, 240, title, boldMetrics);
            top = kHeader;
        }
        const qint64 first = page == 1 ? 0 : firstPage + qint64(page - 2) * perPage;
        const qint64 last = std::min(rows, first + (page == 1 ? firstPage : perPage));
        const int rowsTop = top + kPageHeader;
        painter.setPen(Qt::black);
        for (int c = 0; c < names.size(); ++c) {
            const int left = c * kColumn;
            painter.setClipping(false);
            painter.fillRect(QRectF(left, top, kColumn, kCaption), QColor(0xE0, 0xE0, 0xE0));
            clipTo(left, kColumn);
            painter.setFont(bold);
            text(left, top, kCaption, names[c], boldMetrics);
            painter.setFont(font);
            for (qint64 r = first; r < last; ++r)
                text(left, rowsTop + (r - first) * kDetail, kDetail, source->text(r, c), plainMetrics);
        }
        painter.setClipping(false);
        QVector<QLineF> rules;
        for (qint64 r = first; r < last; ++r) {
            const qreal y = rowsTop + (r - first + 1) * kDetail;
            rules.append(QLineF(0, y, kWidth, y));
        }
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLines(rules);
        painter.setPen(Qt::black);
        const int footer = content - kPageFooter;
        text(0, footer, 285, QStringLiteral("Report generated by Quarrywell\u00ae"), plainMetrics);
        text(6192, footer, 240, QString::number(page), plainMetrics);
        text(7632, footer, 285, QStringLiteral("of"), plainMetrics);
        text(8208, footer, 240, QString::number(rawPages), plainMetrics);
    };
    const auto raw = [&] {
        QPdfWriter pdf(dir + QStringLiteral("/raw.pdf"));
        pdf.setPageLayout(layout);
        QPainter painter(&pdf);
        painter.scale(pdf.logicalDpiX() / 1440.0, pdf.logicalDpiY() / 1440.0);
        for (int page = 1; page <= rawPages; ++page) {
            if (page > 1)
                pdf.newPage();
            paintPage(painter, page);
        }
    };
    // The same pages: the first, the second and the last, drawn by both at
    // 150 dots an inch, pixel for pixel.
    bool samePages = rawPages == pages;
    for (int page : {1, 2, pages}) {
        QImage drawn[2];
        for (QImage &image : drawn) {
            image = QImage(layout.paintRectPixels(150).size(), QImage::Format_RGB32);
            image.fill(Qt::white);
        }
        QPainter byReport(&drawn[0]);
        report_->PaintPage(byReport, page, layout, 150, 150);
        QPainter byFloor(&drawn[1]);
        byFloor.scale(150 / 1440.0, 150 / 1440.0);
        paintPage(byFloor, page);
        byReport.end();
        byFloor.end();
        samePages = samePages && drawn[0] == drawn[1];
    }
    std::printf("report of %d rows: %d pages, the floor's %d\n", kReportRows, pages, rawPages);
    bench::reportSameWork("report: pages 1, 2 and the last drawn alike", samePages);
    alternate(kRounds, engine, raw).reportTimes("report to PDF vs a QPainter loop, the same pages", 1.2);

    // Printed from the preview as the user prints it, with a timer due
    // every 10 ms: the longest the event loop waited meanwhile.
    ctl::ReportPreview preview(report_);
    rt::DialogScript script;
    script.answerPrint(dir + QStringLiteral("/preview.pdf"));
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    probe.start(10);
    sinceTick.start();
    preview.PrintReport();
    reportLongestWait("the preview's printing", std::max(longestGap, sinceTick.elapsed()));
}

void benchChart()
{
    ctl::Chart chart;
    chart.resize(1000, 600);
    chart.show();
    chart.SetColumnCount(1);
    chart.SetRowCount(kChartPoints);
    chart.SetColumn(1);
    QVector<double> values(kChartPoints);
    for (int r = 1; r <= kChartPoints; ++r) {
        values[r - 1] = double((qint64(r) * 7919) % 1000);
        chart.SetRow(r);
        chart.SetData(QString::number(values[r - 1]));
    }
    chart.SetChartType(ctl::Chart::Line2D);
    const auto drawn = [&] {
        chart.Repaint();
        chart.Picture();
    };
    // What a plotting loop that knows its pixels draws: each pixel column's
    // lowest and highest point, joined in one polyline.
    const auto polyline = [&] {
        QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        const int width = image.width();
        const double yScale = image.height() / 1000.0;
        QPolygonF line;
        line.reserve(2 * width);
        int i = 0;
        for (int x = 0; x < width; ++x) {
            const int end = int(qint64(x + 1) * kChartPoints / width);
            if (i >= end)
                continue;
            double low = values[i], high = values[i];
            for (; i < end; ++i) {
                low = std::min(low, values[i]);
                high = std::max(high, values[i]);
            }
            line.append(QPointF(x, low * yScale));
            line.append(QPointF(x, high * yScale));
        }
        painter.drawPolyline(line);
    };
    alternate(kRounds, drawn, polyline).reportTimes("1,000,000-point line chart vs a min/max polyline", 3.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // QW_BENCH_PART=chart measures the chart alone, =html the HTML export
    // alone, =report the report alone, =save the table editor's save alone.
    if (qEnvironmentVariable("QW_BENCH_PART") == QLatin1String("save")) {
        benchSave(dir.path());
        return bench::exitStatus();
    }
    if (qEnvironmentVariable("QW_BENCH_PART") == QLatin1String("chart")) {
        benchChart();
        return bench::exitStatus();
    }
    if (qEnvironmentVariable("QW_BENCH_PART") == QLatin1String("html")) {
        ado::Connection conn;
        createTable(conn, dir.path());
        benchHtml(conn, dir.path(), kDocumentsSql);
        return bench::exitStatus();
    }
    if (qEnvironmentVariable("QW_BENCH_PART") == QLatin1String("report")) {
        ado::Connection conn;
        createTable(conn, dir.path());
        benchReport(dir.path());
        return bench::exitStatus();
    }
    benchExports(dir.path());
    // QW_BENCH_PART=exports measures the exports alone.
    if (qEnvironmentVariable("QW_BENCH_PART") == QLatin1String("exports"))
        return bench::exitStatus();
    benchSave(dir.path());
    benchReport(dir.path());
    benchChart();
    return bench::exitStatus();
}
