// Speed of the result window's documents against baselines measured in the
// same run, on 1,000,000 rows x 5 columns of SQLite:
// - the comma-separated export: within 4x `sqlite3 -csv` writing the same
//   rows and within 1.4x one pass reading the same cells' text, with the
//   memory it adds flat (it streams);
// - the HTML export: within 2.5x `sqlite3 -html`;
// - copying a selection: within 1.5x exporting the same cells;
// - saving 10,000 changed rows of the table editor: within 1.5x the same
//   UPDATE statements run in one transaction;
// - a report written as PDF: within 1.2x a plain QPainter loop drawing the
//   same texts on the same pages (100,000 rows), and printed from its
//   preview with the event loop never waiting over 100 ms;
// - a 1,000,000-point line chart: within 3x drawing a plain polyline of
//   the points.
// Sessions in process, so both sides of a comparison take the same path.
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
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRows = 1000000;
constexpr int kChangedRows = 10000;
constexpr int kReportRows = 100000;
constexpr int kChartPoints = 1000000;

using bench::alternate;
// Rounds of each comparison, the two sides one after the other.
constexpr int kRounds = 3;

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
    std::printf("longest event-loop wait during %s: %lld ms (aim <= %lld) %s\n", during, (long long)longestGap,
                (long long)kLongestStallMs, longestGap <= kLongestStallMs ? "holds" : "does not hold");
    std::fflush(stdout);
}

// The export as a result window runs it (the event loop turning between
// slices, the progress shown), against `sqlite3 -csv`, the two sides
// alternating round by round: min / median / max of the per-round ratio,
// and the longest the event loop waited meanwhile (a timer due every 10 ms).
void benchWindowExport(const ctl::HFlexGrid &grid, const QString &csv, const std::function<void()> &cli)
{
    constexpr int kWindowRounds = 5;
    constexpr double kAim = 4.0;
    QWidget window;
    bench::Ratios ratios;
    qint64 longestGap = 0;
    for (int round = 0; round < kWindowRounds; ++round) {
        QElapsedTimer sinceTick, t;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        probe.start(10);
        sinceTick.start();
        t.start();
        GridExport::ExportFile(window, csv, [&](QIODevice &out, const GridExport::Progress &progress) {
            GridExport::WriteCsv(grid, out, progress);
        });
        const qint64 exported = t.elapsed();
        longestGap = std::max(longestGap, sinceTick.elapsed());
        probe.stop();
        t.restart();
        cli();
        ratios.add(double(exported), double(t.elapsed()));
    }
    ratios.reportTimes("CSV export in the window vs sqlite3 -csv", kAim);
    reportLongestWait("the window's export", longestGap);
}

// The table every document is made from, in docs.db under dir.
void createTable(ado::Connection &conn, const QString &dir)
{
    conn.Open(QStringLiteral("Driver=SQLite3;Database=%1/docs.db;").arg(dir));
    conn.Execute(QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, name TEXT, amount REAL, city TEXT, n INTEGER)"));
    conn.Execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                "INSERT INTO r SELECT i, 'name \"' || i || '\"', i * 1.25, 'city ' || (i % 97), i % 1000 FROM s")
                     .arg(kRows));
}

void benchExports(const QString &dir)
{
    const QString db = dir + QStringLiteral("/docs.db");
    ado::Connection conn;
    createTable(conn, dir);
    const QString sql = QStringLiteral("SELECT id, name, amount, city, n FROM r");
    ado::RecordsetPtr rs = conn.Execute(sql);
    ctl::HFlexGrid grid;
    grid.SetDataSource(std::make_shared<RecordsetGridSource>(rs));

    qint64 chars = 0;
    const auto read = [&] {
        for (int r = 0; r < grid.Rows(); ++r)
            for (int c = 1; c < grid.Cols(); ++c)
                chars += grid.TextMatrix(r, c).size();
    };
    const QString csv = dir + QStringLiteral("/out.csv");
    const auto exportCsv = [&] {
        GridExport::SaveFileWith(csv, [&](QIODevice &out) { GridExport::WriteCsv(grid, out); });
    };
    // The export's own peak: earlier steps (the result, the grid) set higher ones.
    bench::resetPeakResident();
    const long before = bench::statusKiB("VmRSS");
    exportCsv();
    const long grown = bench::statusKiB("VmHWM") - before;
    alternate(kRounds, exportCsv, runSqlite(db, QStringLiteral("-csv"), sql, dir + QStringLiteral("/cli.csv")))
        .reportTimes("CSV export of 1,000,000 x 5 vs sqlite3 -csv", 4.0);
    benchWindowExport(grid, csv, runSqlite(db, QStringLiteral("-csv"), sql, dir + QStringLiteral("/cli.csv")));
    alternate(kRounds, exportCsv, read).reportTimes("CSV export vs reading the same cells' text", 1.4);
    std::printf("CSV export: peak memory grew by %ld kB for a %lld-byte file\n", grown,
                (long long)QFile(csv).size());

    const QString html = dir + QStringLiteral("/out.htm");
    alternate(
        kRounds,
        [&] { GridExport::SaveFileWith(html, [&](QIODevice &out) { GridExport::WriteHtml(grid, QString(), sql, out); }); },
        runSqlite(db, QStringLiteral("-html"), sql, dir + QStringLiteral("/cli.htm")))
        .reportTimes("HTML export of 1,000,000 x 5 vs sqlite3 -html", 2.5);

    grid.SetRow(1);
    grid.SetCol(1);
    grid.SetRowSel(grid.Rows() - 1);
    grid.SetColSel(grid.Cols() - 1);
    qint64 copied = 0;
    alternate(
        kRounds, [&] { copied += modMFG_PnF::GridSelectionToText(grid).size(); },
        [&] {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            GridExport::WriteCsv(grid, buffer);
        })
        .reportTimes("copying 1,000,000 x 5 cells vs exporting them", 1.5);
    std::printf("(read %lld characters, copied %lld)\n", (long long)chars, (long long)copied);
}

void benchSave(const QString &dir)
{
    const QString cs = QStringLiteral("Driver=SQLite3;Database=%1/save.db;").arg(dir);
    ado::Connection conn;
    conn.Open(cs);
    conn.Execute(QStringLiteral("CREATE TABLE e (id INTEGER PRIMARY KEY, name VARCHAR(40), n INTEGER)"));
    conn.Execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                                "INSERT INTO e SELECT i, 'n' || i, i FROM s")
                     .arg(kChangedRows));
    // Each round saves through the recordset, then makes the same changes
    // with plain UPDATEs, which find the names that save wrote.
    int round = 0;
    const auto saved = [&] {
        ++round;
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT id, name, n FROM e"), conn, ado::adOpenDynamic, ado::adLockBatchOptimistic);
        for (; !rs.Eof(); rs.MoveNext()) {
            rs.Fields().Item(1).setValue(QStringLiteral("s%1-%2").arg(round).arg(rs.Fields().Item(0).Value().toInt()));
            rs.Update();
        }
        rs.UpdateBatchAllOrNothing();
    };
    const auto plain = [&] {
        ++round;
        conn.BeginTrans();
        for (int i = 1; i <= kChangedRows; ++i)
            conn.Execute(QStringLiteral("UPDATE e SET name = ? WHERE id = ? AND name = ?"),
                         {QStringLiteral("p%1-%2").arg(round).arg(i), i, QStringLiteral("s%1-%2").arg(round - 1).arg(i)});
        conn.CommitTrans();
    };
    alternate(5, saved, plain).reportTimes("saving 10,000 changed rows vs the UPDATEs", 1.5);
}

// The report's texts drawn one by one at the same places, page by page.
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
    viewers::FitColumns(*report_, columns, QStringLiteral("SQL: bench"));
    // The pages the report prints on: those of the writer's own page size.
    const QPageLayout layout = report_->pageLayout(QPdfWriter(dir + QStringLiteral("/size.pdf")).pageLayout().pageSize());
    const int pages = report_->PageCount(layout);
    const auto engine = [&] {
        QPdfWriter pdf(dir + QStringLiteral("/report.pdf"));
        report_->Print(pdf);
    };
    // The same texts in the same boxes: no rules, fills, colours or bold.
    const auto raw = [&] {
        QPdfWriter pdf(dir + QStringLiteral("/raw.pdf"));
        pdf.setPageLayout(layout);
        QPainter painter(&pdf);
        painter.scale(pdf.logicalDpiX() / 1440.0, pdf.logicalDpiY() / 1440.0);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(165);
        painter.setFont(font);
        const qreal lineHeight = QFontMetricsF(font, &pdf).height();
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                pdf.newPage();
            for (const ctl::DrawnItem &d : report_->PageItems(page, layout))
                if (d.kind != ctl::ReportItem::Line && d.rect.width() > 0)
                    painter.drawText(ctl::Report::TextRect(d.rect, lineHeight),
                                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, d.text);
        }
    };
    std::printf("report of %d rows: %d pages\n", kReportRows, pages);
    alternate(kRounds, engine, raw).reportTimes("report to PDF vs a QPainter loop of its texts", 1.2);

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
    const auto polyline = [&] {
        QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QPolygonF line;
        line.reserve(kChartPoints);
        for (int i = 0; i < kChartPoints; ++i)
            line.append(QPointF(double(i) * image.width() / kChartPoints, values[i] * image.height() / 1000.0));
        painter.drawPolyline(line);
    };
    alternate(kRounds, drawn, polyline).reportTimes("1,000,000-point line chart vs a polyline", 3.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // QW_BENCH_PART=report measures the report alone.
    if (qEnvironmentVariable("QW_BENCH_PART") == QLatin1String("report")) {
        ado::Connection conn;
        createTable(conn, dir.path());
        benchReport(dir.path());
        return 0;
    }
    benchExports(dir.path());
    // QW_BENCH_PART=exports measures the exports alone.
    if (qEnvironmentVariable("QW_BENCH_PART") == QLatin1String("exports"))
        return 0;
    benchSave(dir.path());
    benchReport(dir.path());
    benchChart();
    return 0;
}
