// Statistics over the selected cells of the result window's grids.

#include "frame/IChildWindow.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"
#include "viewers/frmHirarchy.h"
#include "viewers/modMFG_PnF.h"

namespace {

// Fills rows 1.. of the grid, one text list a row, from column 1.
void fill(ctl::HFlexGrid &g, const QList<QStringList> &rows)
{
    int cols = 0;
    for (const QStringList &r : rows)
        cols = qMax(cols, int(r.size()));
    g.SetCols(cols + 1);
    g.SetRows(int(rows.size()) + 1);
    g.SetTextMatrix(0, 1, QStringLiteral("amount"));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            g.SetTextMatrix(r + 1, c + 1, rows[r][c]);
    }
}

void select(ctl::HFlexGrid &g, int row, int col, int rowSel, int colSel)
{
    g.SetRow(row);
    g.SetCol(col);
    g.SetRowSel(rowSel);
    g.SetColSel(colSel);
}

} // namespace

class TestHirarchyStats : public QObject {
    Q_OBJECT

private slots:
    // Selections as rectangles (row, col, rowSel, colSel) over one table of
    // cells; the expected max/min cell as "row,col", sum, average (empty
    // when it raises), and the copied text.
    void statistics_data()
    {
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::addColumn<QList<int>>("sel");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("min");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QString>("avg");
        QTest::addColumn<QString>("text");
        const QList<QStringList> column{{"3"}, {"7"}, {"7"}};
        QTest::newRow("ties keep the first") << column << QList<int>{1, 1, 3, 1} << "2,1" << "1,1" << 17.0 << "5.66666666666667"
                                             << "\"3\"\r\n\"7\"\r\n\"7\"\r\n";
        QTest::newRow("text skipped, not 0") << QList<QStringList>{{"10"}, {"x"}, {"20"}} << QList<int>{3, 1, 1, 1} << "3,1"
                                             << "1,1" << 30.0 << "15" << "\"10\"\r\n\"x\"\r\n\"20\"\r\n";
        QTest::newRow("header row included") << QList<QStringList>{{"-2"}, {"5"}} << QList<int>{0, 1, 2, 1} << "2,1" << "1,1"
                                             << 3.0 << "1.5" << "\"amount\"\r\n\"-2\"\r\n\"5\"\r\n";
        QTest::newRow("one cell copies as it is") << QList<QStringList>{{"a\"b"}} << QList<int>{1, 1, 1, 1} << "0,0" << "0,0"
                                                  << 0.0 << "" << "a\"b";
        QTest::newRow("quotes doubled in a row") << QList<QStringList>{{"a", "b\"c"}} << QList<int>{1, 1, 1, 2} << "0,0"
                                                 << "0,0" << 0.0 << "" << "\"a\",\"b\"\"c\"\r\n";
        QTest::newRow("hex, a lone sign, a trailing point") << QList<QStringList>{{"&H10", "-", "1."}} << QList<int>{1, 1, 1, 3}
                                                           << "1,1" << "1,3" << 17.0 << "8.5" << "\"&H10\",\"-\",\"1.\"\r\n";
        QTest::newRow("long and exact decimals") << QList<QStringList>{{"12345678901234567890", "0.1", "-2.675"}}
                                                 << QList<int>{1, 1, 1, 3} << "1,1" << "1,3" << (12345678901234567890.0 + 0.1 - 2.675)
                                                 << "4.11522630041152e+18" << "\"12345678901234567890\",\"0.1\",\"-2.675\"\r\n";
        QTest::newRow("leading number, period decimal") << QList<QStringList>{{"2.5e1", " 4 "}} << QList<int>{1, 2, 1, 1}
                                                        << "1,1" << "1,2" << 29.0 << "14.5" << "\"2.5e1\",\" 4 \"\r\n";
    }
    void statistics()
    {
        QFETCH(QList<QStringList>, cells);
        QFETCH(QList<int>, sel);
        QFETCH(QString, max);
        QFETCH(QString, min);
        QFETCH(double, sum);
        QFETCH(QString, avg);
        QFETCH(QString, text);
        ctl::HFlexGrid g;
        fill(g, cells);
        select(g, sel[0], sel[1], sel[2], sel[3]);
        const GridCellValue mx = modMFG_PnF::GridSelectionMax(g);
        const GridCellValue mn = modMFG_PnF::GridSelectionMin(g);
        QCOMPARE(QStringLiteral("%1,%2").arg(mx.Row).arg(mx.Col), max);
        QCOMPARE(QStringLiteral("%1,%2").arg(mn.Row).arg(mn.Col), min);
        QCOMPARE(modMFG_PnF::GridSelectionSum(g), sum);
        QCOMPARE(modMFG_PnF::GridSelectionToText(g), text);
        if (avg.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(rt::Error, modMFG_PnF::GridSelectionAvg(g));
        } else {
            QCOMPARE(QString::number(modMFG_PnF::GridSelectionAvg(g), 'g', 15), avg);
        }
    }

    // Bounds stay exact past the 16.7 million rows where a Single rounds.
    void boundsAreWholeNumbers()
    {
        ctl::HFlexGrid g;
        constexpr int kRows = 16777219;
        g.SetRows(kRows);
        select(g, kRows - 1, 1, kRows - 2, 1);
        const modMFG_PnF::Bounds rows = modMFG_PnF::GetSelectedRows(g);
        QCOMPARE(rows.low, qint64(kRows - 2));
        QCOMPARE(rows.high, qint64(kRows - 1));
    }

    void windowCommands()
    {
        frmHirarchy w;
        fill(*w.mfg, {{"3"}, {"9"}, {"x"}});
        select(*w.mfg, 1, 1, 3, 1);
        w.mnuMax_Click();
        QCOMPARE(w.mfg->Row(), 2);
        QCOMPARE(w.mfg->CellBackColor(), QColor(255, 255, 0));
        select(*w.mfg, 1, 1, 3, 1);
        w.mnuSum_Click();
        QCOMPARE(w.drillDownText(), QStringLiteral("Sum = 12"));
        QCOMPARE(w.ts->currentIndex(), 2);
        w.mnuAvg_Click();
        QCOMPARE(w.drillDownText(), QStringLiteral("Average = 6"));
        // Average over no numbers: the error reaches the caller, the pane stays.
        select(*w.mfg, 3, 1, 3, 1);
        QVERIFY_THROWS_EXCEPTION(rt::Error, w.mnuAvg_Click());
        QCOMPARE(w.drillDownText(), QStringLiteral("Average = 6"));
        // Max without numbers marks nothing.
        w.mnuMax_Click();
        QCOMPARE(w.mfg->Row(), 3);
        QCOMPARE(w.mfg->CellBackColor(), w.mfg->BackColor());
        // "M" works on the message log.
        w.StatsTag = QStringLiteral("M");
        w.AppendMessage(QStringLiteral("41"));
        const int r = w.mfgMessge->Rows() - 1;
        select(*w.mfgMessge, r, 3, r, 3);
        // The main window's menu reaches the command through the child protocol.
        QVERIFY(CallChild(&w, [](IChildWindow &child) { child.mnuSum_Click(); }));
        QCOMPARE(w.drillDownText(), QStringLiteral("Sum = 41"));
    }

    // The marked cell becomes the top-left cell in view.
    void theMarkedCellIsScrolledToTheTopLeft()
    {
        frmHirarchy w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<QStringList> rows;
        for (int r = 0; r < 60; ++r) {
            QStringList cells;
            for (int c = 0; c < 40; ++c)
                cells << QString::number(r == 30 && c == 24 ? 999 : c);
            rows << cells;
        }
        fill(*w.mfg, rows);
        select(*w.mfg, 1, 1, 60, 40);
        w.mnuMax_Click();
        QCOMPARE(w.mfg->Row(), 31);
        QCOMPARE(w.mfg->Col(), 25);
        QCOMPARE(w.mfg->TopRow(), 31);
        QCOMPARE(w.mfg->LeftCol(), 25);
        QCOMPARE(w.mfg->CellBackColor(), QColor(255, 255, 0));
    }
};

QW_TEST_MAIN(TestHirarchyStats)
#include "tst_hirarchy_stats.moc"
