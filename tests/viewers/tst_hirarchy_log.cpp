#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"
#include "tests/support/QwTest.h"
#include "viewers/frmHirarchy.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>

namespace {

// A bound result of fixed texts: row r of `rows` is record r.
class TableSource : public ctl::HFlexGridSource {
public:
    TableSource(QStringList names, QList<QStringList> rows) : m_names(std::move(names)), m_rows(std::move(rows)) {}
    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int c) const override { return m_names.at(c); }
    qint64 rowCount() const override { return m_rows.size(); }
    QString text(qint64 r, int c) const override { return m_rows.at(r).at(c); }

private:
    QStringList m_names;
    QList<QStringList> m_rows;
};

// A stand-in caller with the member the window calls by name.
class Caller : public QWidget {
    Q_OBJECT
public:
    int runs = 0;
public slots:
    bool RunSQL()
    {
        ++runs;
        return true;
    }
};

QStringList column(const ctl::HFlexGrid *g, int col)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r)
        out << g->TextMatrix(r, col);
    return out;
}

// What the result grid shows in a cell (grid coordinates) or a caption.
QImage cellImage(ctl::HFlexGrid *g, int row, int col)
{
    return g->viewport()->grab(g->visualRect(g->model()->index(row - 1, col - 1))).toImage();
}

QImage captionImage(ctl::HFlexGrid *g, int col)
{
    QHeaderView *h = g->horizontalHeader();
    return h->viewport()
        ->grab(QRect(h->sectionViewportPosition(col - 1), 0, h->sectionSize(col - 1), h->height()))
        .toImage();
}

// A result window shown at 800 x 500 px, its grid holding these captions and
// rows.
void showTable(frmHirarchy &w, const QStringList &names, const QList<QStringList> &rows)
{
    w.resize(800, 500);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.mfg->SetDataSource(std::make_shared<TableSource>(names, rows));
}

// A shown result window holding these captions and rows, nothing selected.
void showResult(frmHirarchy &w, const QStringList &names, const QList<QStringList> &rows)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.mfg->SetDataSource(std::make_shared<TableSource>(names, rows));
    w.SpanColumns(false);
    w.mfg->clearSelection();
    w.mfg->setCurrentIndex({});
}

void clickHeader(frmHirarchy &w, int col)
{
    QWidget *header = w.mfg->horizontalHeader()->viewport();
    const int x = w.mfg->horizontalHeader()->sectionViewportPosition(col - 1) + 3;
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

} // namespace

class TestHirarchyLog : public QObject {
    Q_OBJECT
private slots:
    void messageRows_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << "GO" << 1 << "GO";
        QTest::newRow("three lines") << "a\nb\nc" << 3 << "a\nb\nc";
        QTest::newRow("tabs become four blanks") << "a\tb" << 1 << "a    b";
        QTest::newRow("CR LF lines") << "SELECT 1\r\nFROM t" << 2 << "SELECT 1\r\nFROM t";
    }

    void messageRows()
    {
        QFETCH(QString, msg);
        QFETCH(int, lines);
        QFETCH(QString, shown);
        frmHirarchy w;
        const int before = w.mfgMessge->Rows();
        QCOMPARE(before, 2); // header and one empty row, as a new grid has
        w.AppendMessage(msg, QStringLiteral("Log"), false);
        QCOMPARE(w.mfgMessge->Rows(), 3);
        QCOMPARE(w.mfgMessge->TextMatrix(2, 1), QStringLiteral("Log"));
        QVERIFY(!w.mfgMessge->TextMatrix(2, 2).isEmpty());
        QCOMPARE(w.mfgMessge->TextMatrix(2, 3), shown);
        QVERIFY(qAbs(w.mfgMessge->RowHeight(2) - lines * 240) <= 15);
        QCOMPARE(w.mfgMessge->Row(), 2);
        QCOMPARE(w.ts->currentIndex(), 0); // not brought to the front
    }

    void ensureVisibleAndClearLog()
    {
        frmHirarchy w;
        w.AppendMessage(QStringLiteral("a"), QStringLiteral("Error"), true);
        QCOMPARE(w.ts->currentIndex(), 1);
        QVERIFY(w.mfgMessge->isVisibleTo(&w));
        QVERIFY(!w.mfg->isVisibleTo(&w));
        QCOMPARE(w.mfgMessge->TextMatrix(2, 1), QStringLiteral("Error"));
        w.mnuClearLog();
        QCOMPARE(w.mfgMessge->Rows(), 2);
        QCOMPARE(w.mfgMessge->TextMatrix(0, 1), QStringLiteral(" Type          "));
        QCOMPARE(w.mfgMessge->TextMatrix(0, 3), QStringLiteral("Value"));
        QCOMPARE(w.mfgMessge->TextMatrix(1, 3), QString());
        w.AppendMessage(QStringLiteral("next"));
        QCOMPARE(w.mfgMessge->TextMatrix(2, 3), QStringLiteral("next"));
    }

    void drillDownShowsFullCellText()
    {
        frmHirarchy w;
        showTable(w, {"Note"}, {{"line one\r\nline two\nline three"}});
        if (QTest::currentTestFailed())
            return;
        const QRect cell = w.mfg->visualRect(w.mfg->gridModel()->index(0, 0));
        QTest::mouseClick(w.mfg->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w.ts->currentIndex(), 2);
        QVERIFY(w.txtData->isVisibleTo(&w));
        QCOMPARE(w.drillDownText(), QStringLiteral("line one\r\r\nline two\r\nline three"));
        QVERIFY(w.txtData->toPlainText().contains(QStringLiteral("line three")));
        QCOMPARE(w.panelText(2), QStringLiteral("Cell [1,1]"));
    }

    void statusPanelClickGoesToDrillDown()
    {
        frmHirarchy w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto panels = w.SB->findChildren<QLabel *>();
        QCOMPARE(panels.size(), 4);
        panels[3]->setText(QStringLiteral("QueryTime= 00:00:01"));
        QTest::mouseClick(panels[3], Qt::LeftButton);
        QCOMPARE(w.drillDownText(), QStringLiteral("QueryTime= 00:00:01"));
        QCOMPARE(w.ts->currentIndex(), 2);
    }

    void headerClicksSort()
    {
        frmHirarchy w;
        showTable(w, {"N", "T"}, {{"9", "b"}, {"10", "a"}, {"x", "c"}, {"100", "d"}});
        if (QTest::currentTestFailed())
            return;
        w.SpanColumns(false);
        clickHeader(w, 1); // first click: descending; row 1 holds a number, so numeric
        QCOMPARE(column(w.mfg, 1), (QStringList{"100", "10", "9", "x"}));
        clickHeader(w, 2); // second click, other column: ascending, generic
        QCOMPARE(column(w.mfg, 2), (QStringList{"a", "b", "c", "d"}));
        clickHeader(w, 2); // third: descending again
        QCOMPARE(column(w.mfg, 2), (QStringList{"d", "c", "b", "a"}));
    }

    void columnSizing()
    {
        frmHirarchy w;
        QList<QStringList> rows;
        for (int i = 0; i < 60; ++i)
            rows.append({QStringLiteral("abc"), QString(), i == 55 ? QString(200, 'W') : QStringLiteral("x")});
        w.mfg->SetDataSource(std::make_shared<TableSource>(QStringList{"A", "", "C"}, rows));
        w.SpanColumns(false);
        const QFont f = w.mfg->font();
        auto expected = [&](const QString &text) {
            const double px = QFontMetricsF(f).horizontalAdvance(text + ' ');
            return int(rt::PixelsToTwipsX(rt::CLng(px))) + 60 + w.mfg->CellPaddingTwips();
        };
        const int tol = rt::TwipsPerPixelX();
        QVERIFY(qAbs(w.mfg->ColWidth(1) - expected(QStringLiteral("abc"))) <= tol);
        QVERIFY(qAbs(w.mfg->ColWidth(2) - expected(QString())) <= tol);  // all empty: one blank
        QVERIFY(qAbs(w.mfg->ColWidth(3) - expected(QStringLiteral("C"))) <= tol); // row 56 is past the scan
        QVERIFY(qAbs(w.mfg->ColWidth(0) - expected(QString())) <= tol);
        QCOMPARE(w.font().family(), f.family()); // the window keeps the grid's font
        QCOMPARE(w.mfg->FixedRows(), 1);
        QCOMPARE(w.mfg->ColumnHeaders(0), false);
    }

    // Captions and rows are tall enough for the grid's font: an underscore
    // shows, so "employee_id" never reads as "employee id". A lone "_" looks
    // different from an empty caption or cell.
    void underscoresShow_data()
    {
        QTest::addColumn<double>("points");
        QTest::newRow("the window's font") << 0.0;
        QTest::newRow("a larger font") << 20.0;
    }

    void underscoresShow()
    {
        QFETCH(double, points);
        frmHirarchy w;
        if (points > 0) {
            QFont f = w.mfg->font();
            f.setPointSizeF(points);
            w.mfg->setFont(f);
        }
        // The two columns compared sit between two others, so that their
        // captions are drawn alike but for their text.
        showResult(w, {"a", "_", "", "b"}, {{"a", "_", "", "b"}});
        w.mfg->setColumnWidth(2, w.mfg->columnWidth(1));
        QVERIFY(captionImage(w.mfg, 2) != captionImage(w.mfg, 3));
        QVERIFY(cellImage(w.mfg, 1, 2) != cellImage(w.mfg, 1, 3));
        // The status panels, which show the statement, hold a whole line.
        for (QLabel *panel : w.SB->findChildren<QLabel *>())
            QTRY_VERIFY(panel->contentsRect().height() >= QFontMetrics(panel->font()).height());
    }

    // A column sized to its text shows that text whole: widening the column
    // changes nothing in what the text looks like.
    void sizedColumnsShowTheirWholeText()
    {
        frmHirarchy w;
        showResult(w, {"unit_price", "employee_id", "Wide_WW"},
                   {{"25.86", "Wyq_", "-1234567.125"}, {"0.1", "employee_id_99", "x"}});
        for (int c = 1; c <= 3; ++c) {
            QList<QImage> sized;
            sized << captionImage(w.mfg, c) << cellImage(w.mfg, 1, c) << cellImage(w.mfg, 2, c);
            w.mfg->SetColWidth(c, w.mfg->ColWidth(c) + 3000);
            QList<QImage> wide;
            wide << captionImage(w.mfg, c) << cellImage(w.mfg, 1, c) << cellImage(w.mfg, 2, c);
            for (int i = 0; i < sized.size(); ++i) {
                // Captions end in their section's border line, which the
                // comparison leaves out; numbers stand at the right.
                const QImage &s = sized.at(i);
                const bool right = i > 0 && rt::IsNumeric(w.mfg->TextMatrix(i, c));
                const int width = s.width() - (i == 0 ? 2 : 0);
                const QImage a = s.copy(0, 0, width, s.height());
                const QImage b = wide.at(i).copy(right ? wide.at(i).width() - s.width() : 0, 0, width, s.height());
                QVERIFY2(a == b, qPrintable(QStringLiteral("column %1, row %2: %3").arg(c).arg(i).arg(
                                     w.mfg->TextMatrix(i, c))));
            }
        }
    }

    // A text wider than its column shows that it is cut: it ends in an
    // ellipsis instead of stopping at the column's edge like a shorter text.
    void aCutTextShowsItIsCut()
    {
        frmHirarchy w;
        const QString text = QStringLiteral("employee_identifier");
        const QFontMetrics fm(w.mfg->font());
        const int room = fm.horizontalAdvance(QStringLiteral("employee_i"));
        const int margin = w.mfg->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.mfg) + 1;
        showResult(w, {"v"}, {{text}, {fm.elidedText(text, Qt::ElideRight, room)}});
        w.mfg->setColumnWidth(0, room + 2 * margin + 1);
        QVERIFY(w.mfg->TextMatrix(2, 1).endsWith(QChar(0x2026)));
        QVERIFY(cellImage(w.mfg, 1, 1) == cellImage(w.mfg, 2, 1));
    }

    void f5RunsTheCallersStatement()
    {
        frmHirarchy w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(w.mfg, Qt::Key_F5); // no caller: nothing happens
        Caller caller;
        w.CallerSQLForm = &caller;
        connect(&w, &frmHirarchy::RunRequested, &caller, &Caller::RunSQL);
        QTest::keyClick(w.mfg, Qt::Key_F5);
        QCOMPARE(caller.runs, 1);
        QTest::keyClick(w.mfgMessge, Qt::Key_F4);
        QCOMPARE(caller.runs, 1);
    }
};

QW_TEST_MAIN(TestHirarchyLog)
#include "tst_hirarchy_log.moc"
