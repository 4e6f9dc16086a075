#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "tests/support/QwTest.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>

namespace {

// A source whose cell text is computed: "r<row>c<col>", so that a million
// rows cost nothing but the grid's own bookkeeping.
class ComputedSource : public ctl::HFlexGridSource {
public:
    ComputedSource(qint64 rows, int cols) : m_rows(rows), m_cols(cols) {}
    int columnCount() const override { return m_cols; }
    QString columnName(int c) const override { return QStringLiteral("F%1").arg(c); }
    qint64 rowCount() const override { return m_rows; }
    QString text(qint64 r, int c) const override { return QStringLiteral("r%1c%2").arg(r).arg(c); }
    void grow(qint64 by) { m_rows += by; }

private:
    qint64 m_rows;
    int m_cols;
};

// A source of one column holding the given texts.
class ListSource : public ctl::HFlexGridSource {
public:
    explicit ListSource(QStringList texts) : m_texts(std::move(texts)) {}
    int columnCount() const override { return 1; }
    QString columnName(int) const override { return QStringLiteral("V"); }
    qint64 rowCount() const override { return m_texts.size(); }
    QString text(qint64 r, int) const override { return m_texts.at(r); }

private:
    QStringList m_texts;
};

QStringList column(const ctl::HFlexGrid &g, int col)
{
    QStringList out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        out << g.TextMatrix(r, col);
    return out;
}

} // namespace

class TestHFlexGrid : public QObject {
    Q_OBJECT
private slots:
    // The cell where the fixed row and column meet shows its text, as the
    // captions beside it do, and shows a change of it at once.
    void cornerCellShowsItsText()
    {
        ctl::HFlexGrid grid;
        grid.resize(400, 200);
        grid.SetCols(3);
        grid.SetRows(4);
        grid.SetFixedRows(2);
        grid.SetFixedCols(1);
        grid.SetColWidth(0, 1200);
        grid.SetTextMatrix(1, 0, QStringLiteral("File"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect corner(grid.verticalHeader()->geometry().left(), grid.horizontalHeader()->geometry().top(),
                           grid.verticalHeader()->width(), grid.horizontalHeader()->height());
        const auto shown = [&] {
            QCoreApplication::processEvents();
            return grid.grab(corner).toImage();
        };
        const QImage blank = shown();
        grid.SetTextMatrix(0, 0, QStringLiteral("Table"));
        const QImage table = shown();
        QVERIFY(table != blank);
        grid.SetTextMatrix(0, 0, QStringLiteral("Source:"));
        QVERIFY(shown() != table);
        grid.SetTextMatrix(0, 0, QString());
        QCOMPARE(shown(), blank);
        // A change is painted on the screen, not only when the grid is drawn whole.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        auto *button = grid.findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(button);
        QTRY_COMPARE(counter.paints, 0);
        button->installEventFilter(&counter);
        grid.SetTextMatrix(0, 0, QStringLiteral("Table"));
        QTRY_VERIFY(counter.paints > 0);
    }

    void boundMillionRows()
    {
        ctl::HFlexGrid g;
        auto src = std::make_shared<ComputedSource>(1000000, 3);
        g.SetDataSource(src);
        QCOMPARE(g.Rows(), 1000001);
        QCOMPARE(g.Cols(), 4);
        QCOMPARE(g.gridModel()->rowCount(), 1000000);
        QCOMPARE(g.TextMatrix(0, 0), QString());
        QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("F0"));
        QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("r0c0"));
        QCOMPARE(g.TextMatrix(1000000, 3), QStringLiteral("r999999c2"));
        QCOMPARE(g.TextMatrix(1000001, 1), QString()); // past the end
        QCOMPARE(g.horizontalHeader()->count(), 3);

        g.SetTextMatrix(5, 2, QStringLiteral("edited"));
        QCOMPARE(g.TextMatrix(5, 2), QStringLiteral("edited"));
        QCOMPARE(g.TextMatrix(5, 1), QStringLiteral("r4c0"));

        src->grow(10);
        g.sourceRowsAppended();
        QCOMPARE(g.Rows(), 1000011);
        QCOMPARE(g.TextMatrix(1000010, 1), QStringLiteral("r1000009c0"));
    }

    void sort_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected");
        const QStringList mixed{"10", "9", "b", "A", "100"};
        QTest::newRow("generic ascending") << mixed << 1 << QStringList{"9", "10", "100", "A", "b"};
        QTest::newRow("generic descending") << mixed << 2 << QStringList{"b", "A", "100", "10", "9"};
        QTest::newRow("numeric ascending, text counts 0")
            << mixed << 3 << QStringList{"b", "A", "9", "10", "100"};
        QTest::newRow("numeric descending") << mixed << 4 << QStringList{"100", "10", "9", "b", "A"};
        QTest::newRow("generic text ignores case")
            << QStringList{"b", "C", "a"} << 1 << QStringList{"a", "b", "C"};
        QTest::newRow("decimals and negatives")
            << QStringList{"1.5", "-2", "0.25"} << 3 << QStringList{"-2", "0.25", "1.5"};
        QTest::newRow("nan and inf are text, counted 0")
            << QStringList{"nan", "1", "-inf", "-1"} << 3 << QStringList{"-1", "nan", "-inf", "1"};
        QTest::newRow("generic: empty, then numbers, then text")
            << QStringList{"b", "", "10", "1a", "2"} << 1 << QStringList{"", "2", "10", "1a", "b"};
        QTest::newRow("unknown code leaves the order")
            << QStringList{"b", "a"} << 7 << QStringList{"b", "a"};
    }

    void sort()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        ctl::HFlexGrid g;
        g.SetDataSource(std::make_shared<ListSource>(texts));
        g.SetRow(0);
        g.SetCol(1);
        g.Sort(code);
        QCOMPARE(column(g, 1), expected);
        QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("V"));
    }

    // The generic sort is an ordering: however the rows start out, they end
    // in the same order (with no two texts alike, so stability plays no
    // part). Comparing number with number and text with text pair by pair
    // would not be one: 2 < 10, "10" < "1a" and "1a" < "2".
    void genericSortIsAnOrdering()
    {
        QStringList texts{"2", "10", "1a", "b", "A2", "", "-1.5"};
        const QStringList ascending{"", "-1.5", "2", "10", "1a", "A2", "b"};
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        std::sort(texts.begin(), texts.end());
        do {
            ctl::HFlexGrid g;
            g.SetDataSource(std::make_shared<ListSource>(texts));
            g.SetCol(1);
            g.Sort(ctl::HFlexGrid::SortGenericAscending);
            QCOMPARE(column(g, 1), ascending);
            g.Sort(ctl::HFlexGrid::SortGenericDescending);
            QCOMPARE(column(g, 1), descending);
        } while (std::next_permutation(texts.begin(), texts.end()));
    }

    // The general alignment: numbers to the right, anything else, and the
    // captions, to the left.
    void generalAlignment()
    {
        const QStringList texts{"25.86", "-3", " 1e3", "abc", "", "12 apples", "nan"};
        ctl::HFlexGrid g;
        g.SetDataSource(std::make_shared<ListSource>(texts));
        for (int i = 0; i < texts.size(); ++i) {
            const int align = g.model()->index(i, 0).data(Qt::TextAlignmentRole).toInt();
            const int expected = i < 3 ? Qt::AlignRight : Qt::AlignLeft;
            QCOMPARE(align & Qt::AlignHorizontal_Mask, expected);
        }
        const int caption = g.model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        QCOMPARE(caption & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    }

    void sortCarriesWrittenTextAndColours()
    {
        ctl::HFlexGrid g;
        g.SetDataSource(std::make_shared<ListSource>(QStringList{"2", "1", "3"}));
        g.SetTextMatrix(1, 0, QStringLiteral("mark")); // the row holding "2"
        g.SetRow(1);
        g.SetCol(1);
        g.SetCellBackColor(Qt::yellow);
        g.AddItem(QStringLiteral("\t0")); // a row of the grid's own
        g.SetCol(1);
        g.Sort(ctl::HFlexGrid::SortNumericAscending);
        QCOMPARE(column(g, 1), (QStringList{"0", "1", "2", "3"}));
        QCOMPARE(g.TextMatrix(3, 0), QStringLiteral("mark"));
        QCOMPARE(g.gridModel()->cellBackColor(3, 1), QColor(Qt::yellow));
        QVERIFY(!g.gridModel()->cellBackColor(1, 1).isValid());
    }

    void ownRowsAndClear()
    {
        ctl::HFlexGrid g;
        g.SetCols(3);
        g.SetRows(2);
        g.SetTextMatrix(1, 2, QStringLiteral("x"));
        g.SetRows(4);
        QCOMPARE(g.TextMatrix(3, 2), QString());
        g.SetTextMatrix(3, 2, QStringLiteral("y"));
        g.SetRows(2);
        g.SetRows(4);
        QCOMPARE(g.TextMatrix(3, 2), QString()); // a removed row comes back empty
        QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("x"));

        g.SetDataSource(std::make_shared<ComputedSource>(5, 2));
        g.Clear();
        QCOMPARE(g.Rows(), 6);
        QCOMPARE(g.Cols(), 3);
        QCOMPARE(g.TextMatrix(0, 1), QString());
        QCOMPARE(g.TextMatrix(2, 1), QString());
    }

    void formatString()
    {
        ctl::HFlexGrid g;
        g.SetFormatString(QStringLiteral("    | Type          |Time Stamp|<Value"));
        QCOMPARE(g.Cols(), 4);
        QCOMPARE(g.TextMatrix(0, 0), QStringLiteral("    "));
        QCOMPARE(g.TextMatrix(0, 1), QStringLiteral(" Type          "));
        QCOMPARE(g.TextMatrix(0, 3), QStringLiteral("Value"));
        QVERIFY(g.ColWidth(1) > g.ColWidth(3));
    }

    void sizesInTwips()
    {
        ctl::HFlexGrid g;
        g.SetCols(3);
        g.SetRows(3);
        const int step = rt::TwipsPerPixelY();
        g.SetRowHeight(2, 720);
        QVERIFY(qAbs(g.RowHeight(2) - 720) <= step);
        g.SetRowHeight(0, 480);
        QVERIFY(qAbs(g.RowHeight(0) - 480) <= step);
        g.SetColWidth(2, 1500);
        QVERIFY(qAbs(g.ColWidth(2) - 1500) <= rt::TwipsPerPixelX());
        g.SetColWidth(0, 300);
        QVERIFY(qAbs(g.ColWidth(0) - 300) <= rt::TwipsPerPixelX());
    }

    void selection()
    {
        ctl::HFlexGrid g;
        g.SetDataSource(std::make_shared<ComputedSource>(10, 4));
        QSignalSpy sel(&g, &ctl::HFlexGrid::SelChange);
        g.SetRow(2);
        g.SetCol(1);
        g.SetRowSel(4);
        g.SetColSel(3);
        QCOMPARE(g.Row(), 2);
        QCOMPARE(g.RowSel(), 4);
        QCOMPARE(g.ColSel(), 3);
        QCOMPARE(g.Text(), QStringLiteral("r1c0"));
        QCOMPARE(g.selectionModel()->selectedIndexes().size(), 9);
        QVERIFY(sel.count() >= 2);
    }

    void mouseDownOnHeaderRow()
    {
        ctl::HFlexGrid g;
        g.SetDataSource(std::make_shared<ComputedSource>(10, 2));
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy down(&g, &ctl::HFlexGrid::MouseDown);
        QWidget *header = g.horizontalHeader()->viewport();
        QTest::mousePress(header, Qt::LeftButton, {}, QPoint(10, header->height() / 2));
        QCOMPARE(down.count(), 1);
        QVERIFY(down.at(0).at(3).toInt() <= g.RowHeight(0) + 2 * rt::TwipsPerPixelY());
        QCOMPARE(g.MouseRow(), 0);
        QTest::mousePress(g.viewport(), Qt::LeftButton, {}, QPoint(10, 40));
        QCOMPARE(down.count(), 2);
        QVERIFY(down.at(1).at(3).toInt() > g.RowHeight(0));
        QVERIFY(g.MouseRow() >= 1);
    }

    void removeItemTakesItsTextAndColours()
    {
        ctl::HFlexGrid grid;
        grid.SetCols(2);
        grid.SetRows(4);
        for (int r = 1; r < 4; ++r)
            grid.SetTextMatrix(r, 1, QStringLiteral("r%1").arg(r));
        grid.gridModel()->setCellBackColor(2, 1, Qt::red);
        grid.RemoveItem(2);
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("r3"));
        QVERIFY(!grid.gridModel()->cellBackColor(2, 1).isValid());
        for (int row : {0, 3}) {
            try {
                grid.RemoveItem(row);
                QFAIL("a fixed or missing row was removed");
            } catch (const rt::Error &e) {
                QCOMPARE(e.Number(), rt::ErrorNumber::SubscriptOutOfRange);
            }
        }
        // Down to the header alone: a grid whose only row is its header.
        grid.RemoveItem(1);
        grid.RemoveItem(1);
        QCOMPARE(grid.Rows(), 1);
        QCOMPARE(grid.FixedRows(), 1);
        grid.SetTextMatrix(0, 1, QStringLiteral("Caption"));
        QCOMPARE(grid.TextMatrix(0, 1), QStringLiteral("Caption"));
        grid.SetRows(2);
        QCOMPARE(grid.TextMatrix(1, 1), QString());
    }

    void columnAlignmentAndCellPlaces()
    {
        ctl::HFlexGrid grid;
        grid.resize(400, 300);
        grid.SetCols(3);
        grid.SetRows(5);
        grid.SetTextMatrix(1, 1, QStringLiteral("12"));
        auto align = [&](int row, int col) {
            return grid.gridModel()->data(grid.gridModel()->index(row - 1, col - 1), Qt::TextAlignmentRole).toInt();
        };
        QCOMPARE(align(1, 1) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        grid.SetColAlignment(1, 3); // centre, top
        QCOMPARE(grid.ColAlignment(1), 3);
        QCOMPARE(align(1, 1), int(Qt::AlignHCenter | Qt::AlignTop));
        grid.SetColAlignment(1, 9);
        QCOMPARE(align(1, 1) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));

        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.SetRowHeight(1, 300);
        grid.SetRowHeight(2, 450);
        QCOMPARE(grid.RowPos(0), 0);
        QCOMPARE(grid.RowPos(2), grid.RowHeight(0) + grid.RowHeight(1));
        QCOMPARE(grid.ColPos(2), grid.ColWidth(0) + grid.ColWidth(1));
        QSignalSpy entered(&grid, &ctl::HFlexGrid::EnterCell);
        grid.SetRow(2);
        grid.SetCol(2);
        QCOMPARE(entered.size(), 2);
        QCOMPARE(grid.CellTop(), grid.RowPos(2));
        QCOMPARE(grid.CellLeft(), grid.ColPos(2));
        QCOMPARE(grid.CellHeight(), 450);
        QCOMPARE(grid.CellWidth(), grid.ColWidth(2));
    }

    void keyDownAndDrops()
    {
        ctl::HFlexGrid grid;
        grid.SetCols(2);
        grid.SetRows(3);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy keys(&grid, &ctl::HFlexGrid::KeyDown);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ShiftModifier);
        // Shift goes down first, then Delete with Shift held.
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys[0][0].toInt(), 16);
        QCOMPARE(keys[1][0].toInt(), 46);
        QCOMPARE(keys[1][1].toInt(), 1);

        QSignalSpy drops(&grid, &ctl::HFlexGrid::OLEDragDrop);
        QMimeData data;
        data.setText(QStringLiteral("dropped"));
        const QPointF at(40, 30);
        QDragEnterEvent refusedEnter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid.viewport(), &refusedEnter);
        QVERIFY(!refusedEnter.isAccepted());
        QDropEvent refused(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid.viewport(), &refused);
        QCOMPARE(drops.size(), 0);
        grid.SetOLEDropMode(ctl::HFlexGrid::flexOLEDropManual);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(grid.viewport(), &drop);
        QCOMPARE(drops.size(), 1);
        const QPoint inGrid = grid.viewport()->mapTo(&grid, at.toPoint());
        QCOMPARE(drops[0][4].toInt(), rt::PixelsToTwipsX(inGrid.x()));
        QCOMPARE(grid.TextMatrix(1, 1), QString());
    }
};

QW_TEST_MAIN(TestHFlexGrid)
#include "tst_hflexgrid.moc"
