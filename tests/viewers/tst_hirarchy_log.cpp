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
#include <QTabBar>

namespace {

// A bound result of fixed texts: row r of `rows` is record r.
class TableSource : public HFlexGridSource {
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

QStringList column(const HFlexGrid *g, int col)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r)
        out << g->TextMatrix(r, col);
    return out;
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
        w.resize(800, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.mfg->setDataSource(std::make_shared<TableSource>(
            QStringList{"Note"}, QList<QStringList>{{"line one\r\nline two\nline three"}}));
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
        w.resize(800, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.mfg->setDataSource(std::make_shared<TableSource>(
            QStringList{"N", "T"}, QList<QStringList>{{"9", "b"}, {"10", "a"}, {"x", "c"}, {"100", "d"}}));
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
        w.mfg->setDataSource(std::make_shared<TableSource>(QStringList{"A", "", "C"}, rows));
        w.SpanColumns(false);
        const QFont f = w.mfg->font();
        auto expected = [&](const QString &text) {
            const double px = QFontMetricsF(f).horizontalAdvance(text + ' ');
            return int(rt::PixelsToTwipsX(rt::CLng(px))) + 60;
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

    void f5RunsTheCallersStatement()
    {
        frmHirarchy w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(w.mfg, Qt::Key_F5); // no caller: nothing happens
        Caller caller;
        w.CallerSQLForm = &caller;
        QTest::keyClick(w.mfg, Qt::Key_F5);
        QCOMPARE(caller.runs, 1);
        QTest::keyClick(w.mfgMessge, Qt::Key_F4);
        QCOMPARE(caller.runs, 1);
    }
};

QW_TEST_MAIN(TestHirarchyLog)
#include "tst_hirarchy_log.moc"
