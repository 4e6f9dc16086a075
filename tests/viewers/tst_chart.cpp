// Charts: the set-up dialog's lists and OK rule, the chart window filled
// from a result grid and from a recordset, its type, title and footnote
// commands, its picture saved, copied and printed, and long series drawn
// reduced to the plot's width.

#include "platform/ado/Connection.h"
#include "platform/controls/Chart.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Interaction.h"
#include "tests/support/QwTest.h"
#include "tests/viewers/OpenCharts.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"
#include "viewers/frmHirarchy.h"

#include <QCheckBox>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

void select(ChartFieldList *list, const QStringList &texts)
{
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (texts.contains(list->topLevelItem(i)->text(0)))
            list->topLevelItem(i)->setSelected(true);
}

// The labels the chart reads out one by one: it selects each of count
// positions with `select`, then reads `label`.
QStringList labels(ctl::Chart &chart, int count, void (ctl::Chart::*select)(int), QString (ctl::Chart::*label)() const)
{
    QStringList found;
    for (int i = 1; i <= count; ++i) {
        (chart.*select)(i);
        found << (chart.*label)();
    }
    return found;
}

QStringList columnLabels(ctl::Chart &chart)
{
    return labels(chart, chart.ColumnCount(), &ctl::Chart::SetColumn, &ctl::Chart::ColumnLabel);
}

QStringList rowLabels(ctl::Chart &chart)
{
    return labels(chart, chart.RowCount(), &ctl::Chart::SetRow, &ctl::Chart::RowLabel);
}

double dataAt(ctl::Chart &chart, int row, int column)
{
    chart.SetRow(row);
    chart.SetColumn(column);
    return chart.Data();
}

} // namespace

class TestChart : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void cleanup()
    {
        for (frmChart *c : openCharts())
            delete c;
    }

    void setupListsAndTheOkRule()
    {
        frmChartSetup d;
        // The design size, wider only where the captions need it; every
        // caption shows whole.
        QCOMPARE(d.height(), d.sizeHint().height());
        QVERIFY(d.width() >= d.sizeHint().width());
        QVERIFY(d.chkShowSQL->width() >= d.chkShowSQL->sizeHint().width());
        QVERIFY(d.chkShowSQL->geometry().right() < d.cmdOK->x());
        QVERIFY(d.cmdCancel->geometry().right() < d.width());
        QCOMPARE(d.windowTitle(), QStringLiteral("Chart Setup"));
        QVERIFY(d.chkShowLedgend->isChecked());
        QVERIFY(!d.chkShowSQL->isChecked());
        for (const auto &[text, tag] : {std::pair{"id", 0}, std::pair{"name", 1}, std::pair{"amount", 2}})
            d.lvFields->Add(QString::fromLatin1(text), tag);
        // Dropping on the field list before any drag does nothing.
        emit d.lvFields->Dropped();
        QCOMPARE(d.lvFields->topLevelItemCount(), 3);
        // No selection: nothing moves, the rule still applies.
        d.cmdAddData_Click();
        QVERIFY(!d.cmdOK->isEnabled());
        select(d.lvFields, {"name"});
        d.cmdAddSeries_Click();
        QVERIFY(!d.cmdOK->isEnabled());
        // The tags keep the order the items are moved in.
        select(d.lvFields, {"amount"});
        d.cmdAddData_Click();
        QVERIFY(d.cmdOK->isEnabled());
        select(d.lvFields, {"id"});
        emit d.lvData->Dropped();
        QCOMPARE(d.lvData->Tags(), QStringList({"2", "0"}));
        // Back to the fields, by the button and by a drag from the list.
        select(d.lvData, {"amount", "id"});
        d.cmdRemoveData_Click();
        QVERIFY(!d.cmdOK->isEnabled());
        QCOMPARE(d.lvFields->Texts(), QStringList({"amount", "id"}));
        select(d.lvFields, {"id"});
        d.cmdAddData_Click();
        QVERIFY(d.cmdOK->isEnabled());
        d.txtTitle->setPlainText(QStringLiteral("Sales"));
        d.chkShowSQL->setChecked(true);
        d.cmdOK->click();
        QVERIFY(!d.Canceled);
        QCOMPARE(d.SeriesList, QStringLiteral("1"));
        QCOMPARE(d.DataList, QStringLiteral("0"));
        QCOMPARE(d.Title, QStringLiteral("Sales"));
        QVERIFY(d.ShowLedgend);
        QVERIFY(d.ShowSQL);
    }

    // The result window's Chart: every column offered, the last too; labels
    // joined by one blank from trimmed texts; a text's leading number.
    void chartOfAResultGrid()
    {
        frmHirarchy w;
        ctl::HFlexGrid &g = *w.mfg;
        g.SetCols(4);
        g.SetRows(4);
        const QStringList captions{"", "name", "amount", "tail"};
        for (int c = 1; c < 4; ++c)
            g.SetTextMatrix(0, c, captions[c]);
        const QList<QStringList> rows{{"A ", "x", "12abc", " x"}, {"B", "y", "", "z "}, {"C", "z", "7", "q"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                g.SetTextMatrix(r + 1, c, rows[r][c]);
        QStringList offered;
        rt::DialogScript script;
        script.answerModal([&](QDialog &dialog) {
            auto &d = static_cast<frmChartSetup &>(dialog);
            offered = d.lvFields->Texts();
            QCOMPARE(d.txtTitle->toPlainText(), QStringLiteral("Quarrywell"));
            select(d.lvFields, {"tail"});
            d.cmdAddSeries_Click();
            select(d.lvFields, {"amount"});
            d.cmdAddData_Click();
            d.txtTitle->setPlainText(QStringLiteral("Totals"));
            d.cmdOK->click();
        });
        w.mnuChart();
        QCOMPARE(offered, QStringList({"name", "amount", "tail"}));
        QCOMPARE(openCharts().size(), 1);
        frmChart &c = *openCharts().first();
        QCOMPARE(c.windowTitle(), QStringLiteral("Chart - Totals"));
        QCOMPARE(columnLabels(*c.Chart), QStringList({"amount"}));
        QCOMPARE(rowLabels(*c.Chart), QStringList({"x", "z", "q"}));
        QCOMPARE(dataAt(*c.Chart, 1, 1), 12.0);
        QCOMPARE(dataAt(*c.Chart, 2, 1), 0.0);
        QCOMPARE(c.Chart->FootnoteText(), QString());
        QVERIFY(c.Chart->legendShown() || !c.Chart->ShowLegend());
        // Labels from the fixed column and a data column: "A " and " x".
        c.LoadChartDataMFG(&g, QStringLiteral("0,3"), QStringLiteral("2,1"));
        QCOMPARE(rowLabels(*c.Chart).first(), QStringLiteral("A x"));
        QCOMPARE(columnLabels(*c.Chart), QStringList({"amount", "name"}));
        // A grid with only its header row: no rows.
        g.SetRows(1);
        c.LoadChartDataMFG(&g, QStringLiteral("1"), QStringLiteral("2"));
        QCOMPARE(c.Chart->RowCount(), 0);
        // Cancelled set-up: no chart.
        script.answerModal([](QDialog &d) { static_cast<frmChartSetup &>(d).cmdCancel->click(); });
        w.mnuChart();
        QCOMPARE(openCharts().size(), 1);
    }

    void chartOfARecordset()
    {
        ado::Connection conn;
        conn.Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("c.db"))));
        conn.Execute(QStringLiteral("CREATE TABLE t (k VARCHAR(5), v INTEGER, w VARCHAR(9))"));
        conn.Execute(QStringLiteral("INSERT INTO t VALUES ('a', 1, ' 5x'), ('b', NULL, 'p'), ('c', 3, '9')"));
        ado::RecordsetPtr rs = conn.Execute(QStringLiteral("SELECT * FROM t"));
        rs->MoveLast();
        frmChart c;
        c.LoadChartData(rs, QStringLiteral("0,2"), QStringLiteral("1,2"));
        QCOMPARE(columnLabels(*c.Chart), QStringList({"v", "w"}));
        QCOMPARE(rowLabels(*c.Chart), QStringList({"a 5x", "b p", "c 9"}));
        QCOMPARE(dataAt(*c.Chart, 1, 2), 5.0);
        QCOMPARE(dataAt(*c.Chart, 2, 1), 0.0);
        QCOMPARE(dataAt(*c.Chart, 3, 2), 9.0);
        // The recordset is at its end now: a second load starts from its first record.
        QVERIFY(rs->Eof());
        c.LoadChartData(rs, QStringLiteral("0"), QStringLiteral("1"));
        QCOMPARE(rowLabels(*c.Chart), QStringList({"a", "b", "c"}));
        QCOMPARE(dataAt(*c.Chart, 3, 1), 3.0);
    }

    // Row labels and series names are the data's text: markup in them shows
    // as written, on the axis and in the legend.
    void labelsShowAsPlainText()
    {
        const QString name = QStringLiteral("<b>Ada</b> & co");
        const QString series = QStringLiteral("<i>sum</i>");
        for (long type : {long(ctl::Chart::Bar2D), long(ctl::Chart::Line2D), long(ctl::Chart::Pie2D)}) {
            frmChart c;
            c.resize(800, 600);
            c.Chart->SetChartType(type);
            c.Chart->SetShowLegend(true);
            c.Chart->SetColumnCount(1);
            c.Chart->SetColumn(1);
            c.Chart->SetColumnLabel(series);
            c.Chart->SetRowCount(2);
            c.Chart->SetRow(1);
            c.Chart->SetRowLabel(name);
            c.Chart->SetData(QStringLiteral("4"));
            c.Chart->SetRow(2);
            c.Chart->SetRowLabel(QStringLiteral("A & B"));
            c.Chart->SetData(QStringLiteral("2"));
            c.show();
            QVERIFY(QTest::qWaitForWindowExposed(&c));
            c.Chart->Repaint();
            // The axis fits its labels to the plot once the chart is laid out.
            qwtest::settle(&c);
            auto *view = c.Chart->findChild<QGraphicsView *>();
            QVERIFY(view);
            QTRY_VERIFY(!view->scene()->items().isEmpty());
            QStringList texts;
            for (QGraphicsItem *item : view->scene()->items())
                if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
                    texts << text->toPlainText();
            for (const QString &label : {name, QStringLiteral("A & B")})
                QVERIFY2(texts.contains(label), qPrintable(QString::number(type) + QLatin1Char(' ') + texts.join(QLatin1Char('|'))));
            // The pie's legend names its slices, the others' their series.
            QVERIFY2(texts.contains(type == ctl::Chart::Pie2D ? name : series), qPrintable(texts.join(QLatin1Char('|'))));
        }
    }

    void typeTitleAndFootnote()
    {
        frmChart c;
        c.show();
        ctl::Chart &chart = *c.Chart;
        chart.SetColumnCount(2);
        chart.SetRowCount(3);
        for (long type : {1L, 3L, 5L, 7L, 9L, 14L, 16L, 0L, 8L}) {
            c.ChangeChartType(type);
            chart.Repaint();
            QCOMPARE(chart.ChartType(), type);
            // Pie: one series of slices; X-Y: the columns in pairs.
            const int series = type == 14 || type == 16 ? 1 : type == 9 || type == 8 ? 2 : type == 1 || type == 0 ? 1 : 2;
            QCOMPARE(chart.drawnSeries(), series);
        }
        rt::DialogScript script;
        script.answerInputBox(QStringLiteral("Sales")).cancelInputBox().answerInputBox(QStringLiteral("SELECT 1"));
        c.ChangeTitle();
        chart.Repaint();
        QCOMPARE(chart.drawnTitle(), QStringLiteral("Sales"));
        QCOMPARE(script.prompts().first().text, QStringLiteral("Enter the chart title you wish to display:"));
        QCOMPARE(script.prompts().first().defaultText, QString());
        // Cancel clears the title.
        c.ChangeTitle();
        chart.Repaint();
        QCOMPARE(chart.drawnTitle(), QString());
        c.ChangeFootNote();
        QCOMPARE(chart.FootnoteText(), QStringLiteral("SELECT 1"));
    }

    // The picture holds the footnote; saved as a bitmap whatever the name,
    // copied to the clipboard with a beep, printed landscape with the window
    // maximized for the capture and given back its state.
    void pictureSavedCopiedPrinted()
    {
        frmChart c;
        c.resize(400, 300);
        c.show();
        c.Chart->SetColumnCount(1);
        c.Chart->SetRowCount(2);
        c.Chart->SetFootnoteText(QStringLiteral("SELECT amount FROM sales"));
        const QImage picture = c.Chart->Picture();
        QCOMPARE(picture.size(), c.Chart->size() * c.Chart->devicePixelRatio());
        const QString file = m_dir.filePath(QStringLiteral("chart"));
        {
            rt::DialogScript script;
            script.answerSave(file);
            c.mnuSave();
            QCOMPARE(script.prompts().first().filter, QStringLiteral("Bitmap [*.bmp]|*.bmp"));
        }
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.read(2), QByteArray("BM"));
        const int beeps = rt::BeepCount();
        c.mnuCopy();
        QCOMPARE(rt::BeepCount(), beeps + 1);
        QCOMPARE(rt::ClipboardGetImage().size(), picture.size());
        const QString pdf = m_dir.filePath(QStringLiteral("chart.pdf"));
        {
            rt::DialogScript script;
            script.answerPrint(pdf);
            c.mnuPrint();
            QVERIFY(script.prompts().first().landscape);
        }
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(!c.isMaximized());
        QCOMPARE(c.size(), QSize(400, 300));
        // A cancelled printer dialog restores the state as well.
        {
            rt::DialogScript script;
            script.answerPrint(QString());
            c.mnuPrint();
        }
        QVERIFY(!c.isMaximized());
    }

    // A long series keeps the smallest and largest value of each pixel
    // column; a long category axis shows every k-th label.
    void longSeriesAreReduced()
    {
        ctl::Chart chart;
        chart.resize(500, 300);
        chart.show();
        constexpr int kRows = 100000;
        chart.SetColumnCount(1);
        chart.SetRowCount(kRows);
        chart.SetColumn(1);
        for (int r = 1; r <= kRows; ++r) {
            chart.SetRow(r);
            chart.SetData(QString::number(r % 1000 == 0 ? -5 : r % 97));
        }
        chart.SetChartType(ctl::Chart::Line2D);
        chart.Repaint();
        QVERIFY(chart.drawnPoints(1) > 0);
        QVERIFY2(chart.drawnPoints(1) <= 2 * 500, qPrintable(QString::number(chart.drawnPoints(1))));
        QVERIFY(chart.drawnCategories().size() <= ctl::Chart::kMaxCategoryLabels);
        // A short series keeps every point and label.
        chart.SetRowCount(10);
        chart.Repaint();
        QCOMPARE(chart.drawnPoints(1), 10);
        QCOMPARE(chart.drawnCategories().size(), 10);
    }

    // Each pixel column of a long series draws its lowest and its highest
    // row, in the order they come, for every kind of line: checked against
    // a plain scan of the same rows, ties and negative values included.
    void longSeriesKeepEachColumnsExtremes_data()
    {
        QTest::addColumn<long>("type");
        QTest::newRow("line") << long(ctl::Chart::Line2D);
        QTest::newRow("area") << long(ctl::Chart::Area2D);
        QTest::newRow("combination's line") << long(ctl::Chart::Combination2D);
    }
    void longSeriesKeepEachColumnsExtremes()
    {
        QFETCH(long, type);
        ctl::Chart chart;
        chart.resize(437, 300);
        chart.show();
        constexpr int kRows = 20011;
        const int columns = type == ctl::Chart::Combination2D ? 2 : 1;
        const int lineColumn = columns;
        chart.SetColumnCount(columns);
        chart.SetRowCount(kRows);
        QVector<double> values(kRows);
        for (int r = 0; r < kRows; ++r) {
            values[r] = r % 1500 == 7 ? 1e6 : r % 2333 == 11 ? -1e6 : double((qint64(r) * 7919) % 211 / 20) - 5.5;
            chart.SetRow(r + 1);
            for (int c = 1; c <= columns; ++c) {
                chart.SetColumn(c);
                chart.SetData(QString::number(values[r], 'g', 17));
            }
        }
        chart.SetChartType(type);
        chart.Repaint();
        auto *view = chart.findChild<QChartView *>();
        QVERIFY(view);
        QList<QPointF> drawn;
        for (QAbstractSeries *s : view->chart()->series()) {
            if (auto *area = qobject_cast<QAreaSeries *>(s))
                drawn = area->upperSeries()->points();
            else if (auto *line = qobject_cast<QLineSeries *>(s))
                drawn = line->points();
        }
        QCOMPARE(drawn.size(), chart.drawnPoints(lineColumn));
        const int pixels = view->width();
        QList<QPointF> expected;
        for (int b = 0; b < pixels; ++b) {
            const int first = int(qint64(kRows) * b / pixels);
            const int last = int(qint64(kRows) * (b + 1) / pixels);
            if (first >= last)
                continue;
            int low = first, high = first;
            for (int r = first; r < last; ++r) {
                if (values[r] < values[low])
                    low = r;
                if (values[r] > values[high])
                    high = r;
            }
            expected.append(QPointF(std::min(low, high), values[std::min(low, high)]));
            if (low != high)
                expected.append(QPointF(std::max(low, high), values[std::max(low, high)]));
        }
        QCOMPARE(drawn, expected);
    }

    // An empty or Null row label leaves every other label at its own bar,
    // from a grid and from a recordset of either database.
    void emptyLabelsKeepTheOthersAtTheirBars_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("grid") << QStringLiteral("grid");
        qwtest::addBackendRows();
    }
    void emptyLabelsKeepTheOthersAtTheirBars()
    {
        const QStringList labels{"first", "second", "", "fourth", "", "sixth"};
        frmChart window;
        window.resize(900, 600);
        ctl::HFlexGrid grid;
        ado::Connection conn;
        QFETCH(QString, backend);
        if (backend == QLatin1String("grid")) {
            grid.SetCols(3);
            grid.SetRows(int(labels.size()) + 1);
            grid.SetTextMatrix(0, 1, QStringLiteral("l"));
            grid.SetTextMatrix(0, 2, QStringLiteral("x"));
            for (int r = 0; r < labels.size(); ++r) {
                grid.SetTextMatrix(r + 1, 1, labels[r]);
                grid.SetTextMatrix(r + 1, 2, QString::number(r + 1));
            }
            window.LoadChartData(&grid, QStringLiteral("1"), QStringLiteral("2"));
        } else {
            QString cs = qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("labels.db")));
            if (backend == QLatin1String("postgres")) {
                QW_REQUIRE_POSTGRES();
                cs = qwtest::postgresConnectionString();
            }
            conn.Open(cs);
            window.LoadChartData(conn.Execute(QStringLiteral(
                                     "SELECT l, x FROM (SELECT 'first' AS l, 1 AS x UNION ALL SELECT 'second', 2 "
                                     "UNION ALL SELECT '', 3 UNION ALL SELECT 'fourth', 4 UNION ALL SELECT NULL, 5 "
                                     "UNION ALL SELECT 'sixth', 6) v ORDER BY x")),
                                 QStringLiteral("0"), QStringLiteral("1"));
        }
        QCOMPARE(rowLabels(*window.Chart), labels);
        window.Chart->SetChartType(ctl::Chart::Bar2D);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.Chart->Repaint();
        qwtest::settle(&window);
        auto *view = window.Chart->findChild<QChartView *>();
        QChart *chart = view->chart();
        QAbstractSeries *bars = chart->series().first();
        const auto barAt = [&](int row) { return chart->mapToScene(chart->mapToPosition(QPointF(row, 0), bars)).x(); };
        QMap<QString, qreal> drawnAt;
        for (QGraphicsItem *item : view->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
                drawnAt.insert(text->toPlainText(), text->mapToScene(text->boundingRect().center()).x());
        const qreal halfCategory = (barAt(1) - barAt(0)) / 2;
        for (int r = 0; r < labels.size(); ++r) {
            if (labels[r].isEmpty())
                continue;
            QVERIFY2(drawnAt.contains(labels[r]), qPrintable(QStringList(drawnAt.keys()).join(QLatin1Char('|'))));
            QVERIFY2(qAbs(drawnAt[labels[r]] - barAt(r)) < halfCategory,
                     qPrintable(QStringLiteral("%1 at %2, its bar at %3").arg(labels[r]).arg(drawnAt[labels[r]]).arg(barAt(r))));
        }
    }

    // Row labels stand side by side while each fits its category, wrapped
    // where that makes them fit, and upright where not: never cut without a
    // mark, at the window's design size too, where an upright one too tall
    // for the room under the plot ends in an ellipsis.
    void labelsStandUprightRatherThanBeCut_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("angle");
        QTest::newRow("short") << QStringLiteral("A%1") << 0;
        QTest::newRow("words wrap") << QStringLiteral("Koniglich Handels GmbH %1") << 0;
        // A word is never broken ("Canad a"): one too wide stands the labels upright.
        QTest::newRow("a long word stands upright") << QStringLiteral("Importaciones Koniglich %1") << -90;
        QTest::newRow("too long to wrap") << QStringLiteral("KoniglichHandelsGesellschaftMitBeschraenkterHaftung%1") << -90;
    }
    void labelsStandUprightRatherThanBeCut()
    {
        QFETCH(QString, label);
        QFETCH(int, angle);
        frmChart window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ctl::Chart &chart = *window.Chart;
        chart.SetColumnCount(1);
        chart.SetRowCount(8);
        chart.SetColumn(1);
        for (int r = 1; r <= 8; ++r) {
            chart.SetRow(r);
            chart.SetRowLabel(label.arg(r * 100));
            chart.SetData(QString::number(r));
        }
        chart.SetChartType(ctl::Chart::Bar2D);
        chart.Repaint();
        qwtest::settle(&window);
        QCOMPARE(chart.drawnLabelsAngle(), angle);
        // However they are shown, the labels read as given, on the axis too.
        QCOMPARE(chart.drawnCategories().first(), label.arg(100));
        // A wrapped label breaks at blanks only: each of its lines is a run
        // of whole words.
        const QString first = label.arg(100);
        QStringList shown;
        for (QGraphicsItem *item : chart.findChild<QGraphicsView *>()->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
                shown << text->toPlainText();
        const auto isFirst = [&](const QString &text) {
            if (angle == -90 && text.endsWith(QChar(0x2026)))
                return text.size() > 4 && first.startsWith(text.chopped(1));
            const QStringList lines = text.split(QLatin1Char('\n'));
            return text.simplified() == first && std::all_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
                       return (QLatin1Char(' ') + first + QLatin1Char(' '))
                           .contains(QLatin1Char(' ') + line.trimmed() + QLatin1Char(' '));
                   });
        };
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(), isFirst), qPrintable(shown.join(QLatin1Char('|'))));
        // Each label is drawn, inside the view, also where several are cut
        // to the same start.
        auto *view = chart.findChild<QChartView *>();
        int inside = 0;
        for (QGraphicsItem *item : view->scene()->items()) {
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (text && text->isVisible() && text->toPlainText().startsWith(label.section(QLatin1Char('%'), 0, 0).left(4)))
                inside += QRectF(view->viewport()->rect()).contains(view->mapFromScene(text->sceneBoundingRect()).boundingRect());
        }
        QCOMPARE(inside, 8);
    }

    // Labels stood upright, one of them a single long word, at the window's
    // default size: every text of the chart lies whole inside the view, so
    // that no label is cut at its edge into what reads as another word.
    void uprightLabelsLieInsideTheView_data() { qwtest::addBackendRows(); }
    void uprightLabelsLieInsideTheView()
    {
        QFETCH(QString, backend);
        QString cs = qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("upright.db")));
        if (backend == QLatin1String("postgres")) {
            QW_REQUIRE_POSTGRES();
            cs = qwtest::postgresConnectionString();
        }
        ado::Connection conn;
        conn.Open(cs);
        frmChart window;
        window.LoadChartData(
            conn.Execute(QStringLiteral(
                "SELECT l, x FROM (SELECT 'first' AS l, 1 AS x UNION ALL SELECT 'second', 2 UNION ALL SELECT '', 3 "
                "UNION ALL SELECT NULL, 4 UNION ALL SELECT 'fifth', 5 UNION ALL SELECT "
                "'Supercalifragilisticexpialidocious', 6 UNION ALL SELECT 'Canada Dry Ginger Ale', 7) v ORDER BY x")),
            QStringLiteral("0"), QStringLiteral("1"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.Chart->Repaint();
        qwtest::settle(&window);
        QCOMPARE(window.Chart->drawnLabelsAngle(), -90);
        auto *view = window.Chart->findChild<QChartView *>();
        const QRectF inside = QRectF(view->viewport()->rect());
        QStringList shown;
        for (QGraphicsItem *item : view->scene()->items()) {
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (!text || !text->isVisible() || text->toPlainText().remove(QChar(0x200B)).isEmpty())
                continue;
            const QRectF drawn = view->mapFromScene(text->sceneBoundingRect()).boundingRect();
            shown << text->toPlainText();
            QVERIFY2(inside.contains(drawn), qPrintable(QStringLiteral("\"%1\" drawn at %2,%3 %4x%5 in a view of %6x%7")
                                                            .arg(text->toPlainText())
                                                            .arg(drawn.x()).arg(drawn.y()).arg(drawn.width())
                                                            .arg(drawn.height()).arg(inside.width()).arg(inside.height())));
        }
        // The long word shows whole, or its start with the mark of a cut.
        const QString word = QStringLiteral("Supercalifragilisticexpialidocious");
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                             [&](const QString &t) {
                                 return t == word || (t.endsWith(QChar(0x2026)) && word.startsWith(t.chopped(1)) && t.size() > 4);
                             }),
                 qPrintable(shown.join(QLatin1Char('|'))));
    }
};

QW_TEST_MAIN(TestChart)
#include "tst_chart.moc"
