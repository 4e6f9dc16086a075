// The result window as a user meets it in the real main window: F5 in the
// editor, the statement runs in the real recordset server, and the window
// opens at its design size, on top, without taking the keyboard from the
// editor; F5 works from anywhere inside it; a new result starts at the top.

#include "editor/frmSQL.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Twips.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/RecordsetServer.h"
#include "tests/viewers/ResultLog.h"
#include "platform/controls/Chart.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"
#include "viewers/frmHirarchy.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QClipboard>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

namespace {

// The window's client area as designed, in twips.
constexpr int kClientWidthTwips = 11850;
constexpr int kClientHeightTwips = 5820;

// Counts the "GO" entries of the result window's log: one per run.
int runsLogged(const frmHirarchy &w)
{
    return int(logMessages(w).count(QStringLiteral("GO")));
}

bool answered(const QPointer<frmHirarchy> &w)
{
    return QTest::qWaitFor([&] { return w && w->windowTitle().startsWith(QLatin1String("SQL Result")); }, 20000);
}

} // namespace

class TestHirarchyWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<mdiMother> m_main;
    frmSQL *m_editor = nullptr;

    // The main window connected to a copy of the sample database, its editor
    // holding `sql` with the keyboard focus.
    void start(const QString &connection, const QString &sql)
    {
        m_main = shelltest::startConnected(connection);
        QVERIFY(m_main);
        // The status animation shown while connecting had the keyboard.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        m_editor = shelltest::firstWindowOf<frmSQL>(*m_main);
        QVERIFY(m_editor);
        m_editor->txtSQL->SetText(sql);
        m_editor->txtSQL->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_editor->txtSQL));
    }

    // The sample's products by number in a result window, as F5 shows them.
    bool productsByNumber(QPointer<frmHirarchy> &w)
    {
        start(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())),
              QStringLiteral("SELECT product_id, name FROM products ORDER BY product_id"));
        if (!m_editor)
            return false;
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        w = m_editor->ResultWindow;
        return answered(w);
    }

private slots:
    void cleanup()
    {
        m_main.reset();
        m_editor = nullptr;
    }

    // After F5 the editor keeps the keyboard while the statement runs; the
    // rows arrive in a window of its design size, inside the main window's
    // area, on top of the editor, and the keyboard is back in the editor.
    void opensAtDesignSizeOnTopAndKeepsTheEditorFocused()
    {
        start(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())),
              QStringLiteral("SELECT * FROM employees"));
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QPointer<frmHirarchy> w = m_editor->ResultWindow;
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Loading Results..."));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_editor->txtSQL));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" --typed"));
        QVERIFY(answered(w));
        QVERIFY(m_editor->txtSQL->Text().contains(QLatin1String(" --typed")));

        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub && sub->isVisible() && !sub->isMinimized());
        QMdiArea *area = m_main->mdiArea();
        // The design size, as far as the main window's area holds it (the
        // offscreen screen is smaller than a desktop).
        const QSize design(rt::TwipsToPixelsX(kClientWidthTwips), rt::TwipsToPixelsY(kClientHeightTwips));
        const QSize frame = sub->size() - w->size();
        QCOMPARE(w->size(), design.boundedTo(area->viewport()->size() - frame));
        QCOMPARE(w->height(), design.height());
        QVERIFY(w->mfg->isVisible());
        QVERIFY(w->mfg->viewport()->height() > 100);
        QVERIFY2(area->viewport()->rect().contains(sub->geometry()), "the window lies inside the main window's area");
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), sub);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_editor->txtSQL));

        // The editor brought to the front covers the result; the next
        // result comes up on top of it again.
        m_editor->parentWidget()->raise();
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last()->widget(), static_cast<QWidget *>(m_editor));
        m_editor->txtSQL->setFocus();
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QVERIFY(answered(w));
        QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), sub);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_editor->txtSQL));
    }

    // A click on a grid cell leaves the keyboard in the result window; F5
    // there still runs the editor's statement again, as it does from the
    // log grid and the drill-down pane.
    void f5WorksWhereverTheFocusIs()
    {
        start(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())),
              QStringLiteral("SELECT * FROM employees"));
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QPointer<frmHirarchy> w = m_editor->ResultWindow;
        QVERIFY(answered(w));
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        m_main->mdiArea()->setActiveSubWindow(sub);
        const QRect cell = w->mfg->visualRect(w->mfg->model()->index(1, 1));
        QTest::mouseClick(w->mfg->viewport(), Qt::LeftButton, {}, cell.center());
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == w || w->isAncestorOf(focus)));
        const int before = runsLogged(*w);
        QTest::keyClick(focus, Qt::Key_F5);
        QCOMPARE(runsLogged(*w), before + 1);
        QVERIFY(answered(w));
    }

    // A new result in a reused window starts at its first row and column.
    void newResultStartsAtTheTop()
    {
        start(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())),
              QStringLiteral("SELECT ol.*, p.name AS product_name, p.unit_price AS list_price, "
                             "p.in_stock AS products_in_stock FROM order_lines ol "
                             "JOIN products p ON p.product_id = ol.product_id"));
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QPointer<frmHirarchy> w = m_editor->ResultWindow;
        QVERIFY(answered(w));
        QVERIFY(w->mfg->Rows() > 1000);
        w->mfg->scrollTo(w->mfg->model()->index(900, w->mfg->model()->columnCount() - 1));
        QVERIFY(w->mfg->TopRow() > 1);
        QVERIFY(w->mfg->horizontalScrollBar()->value() > 0);
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle() == QLatin1String("Loading Results..."); }, 1000));
        QVERIFY(answered(w));
        QCOMPARE(w->mfg->TopRow(), 1);
        QCOMPARE(w->mfg->horizontalScrollBar()->value(), 0);
    }

    // A click on a caption sorts by that column (a new window's first click
    // descending, then ascending): the header shows the order and the view
    // opens on the first row of it, whichever row was current.
    void headerClickSortsFromTheFirstRow()
    {
        QPointer<frmHirarchy> w;
        QVERIFY(productsByNumber(w));
        ctl::HFlexGrid *grid = w->mfg;
        QHeaderView *header = grid->horizontalHeader();
        const int nameSection = 1;
        const QPoint caption(header->sectionViewportPosition(nameSection) + header->sectionSize(nameSection) / 2,
                             header->height() / 2);
        for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
            QCOMPARE(grid->TopRow(), grid->FixedRows());
            QVERIFY(header->isSortIndicatorShown());
            QCOMPARE(header->sortIndicatorSection(), nameSection);
            QCOMPARE(header->sortIndicatorOrder(), order);
            const int first = grid->FixedRows();
            const QString top = grid->TextMatrix(first, grid->FixedCols() + nameSection);
            const QString next = grid->TextMatrix(first + 1, grid->FixedCols() + nameSection);
            QVERIFY2(order == Qt::AscendingOrder ? top <= next : top >= next, qPrintable(top + " / " + next));
            // What the user sees at the top of the cells is that first row.
            QCOMPARE(grid->rowAt(0), 0);
        }
    }

    // Ctrl+C copies the grid's selection as Edit > Copy does, wherever the
    // keyboard is inside the window.
    void ctrlCCopiesTheSelectedCells()
    {
        QPointer<frmHirarchy> w;
        QVERIFY(productsByNumber(w));
        ctl::HFlexGrid *grid = w->mfg;
        grid->SetRow(1);
        grid->SetCol(1);
        grid->SetRowSel(2);
        grid->SetColSel(2);
        for (QWidget *focus : {static_cast<QWidget *>(grid), static_cast<QWidget *>(w.data())}) {
            QApplication::clipboard()->clear();
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\"1\",\"Sauce piquante 1\"\r\n\"2\",\"Cr\u00e8me br\u00fbl\u00e9e mix 2\"\r\n"));
        }
    }

    // The statement and the chart title are the user's text: the status
    // panel and the chart (title and "Show SQL Statement" footnote) show
    // them as typed, markup and all.
    void statementShowsAsTyped()
    {
        const QString sql = QStringLiteral("SELECT company_name || '<i>' AS t, customer_id FROM customers");
        start(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())), sql);
        QTest::keyClick(m_editor->txtSQL, Qt::Key_F5);
        QPointer<frmHirarchy> w = m_editor->ResultWindow;
        QVERIFY(answered(w));
        const QList<QLabel *> panels = w->SB->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        QVERIFY(!panels.isEmpty());
        QCOMPARE(qwtest::shownText(panels.first()), sql);

        const QString title = QStringLiteral("<b>Totals</b> & more");
        rt::DialogScript script;
        script.answerModal([&](QDialog &dialog) {
            auto &d = static_cast<frmChartSetup &>(dialog);
            d.lvFields->topLevelItem(0)->setSelected(true);
            d.cmdAddSeries_Click();
            d.lvFields->topLevelItem(0)->setSelected(true);
            d.cmdAddData_Click();
            d.txtTitle->setPlainText(title);
            d.chkShowSQL->setChecked(true);
            d.cmdOK->click();
        });
        w->mnuChart();
        frmChart *chart = shelltest::firstWindowOf<frmChart>(*m_main);
        QVERIFY(chart);
        auto *footnote = chart->Chart->findChild<QLabel *>(QStringLiteral("footnote"));
        QVERIFY(footnote && !footnote->isHidden());
        QCOMPARE(qwtest::shownText(footnote), sql);
        chart->Chart->Repaint();
        QCOMPARE(chart->Chart->drawnTitle(), title);
    }

    // A right click inside a selection opens the menu on that selection:
    // Copy and Get Sum take every highlighted cell, and the highlight and
    // the selection stay the same.
    void rightClickKeepsTheSelection()
    {
        QPointer<frmHirarchy> w;
        QVERIFY(productsByNumber(w));
        ctl::HFlexGrid *grid = w->mfg;
        m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        const auto cellCentre = [grid](int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(9));
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 10);
        // A click shows its cell in the drill-down pane: back to the grid's tab.
        QTest::mouseClick(w->ts, Qt::LeftButton, {}, w->ts->tabRect(0).center());
        QCOMPARE(w->ts->currentIndex(), 0);

        rt::DialogScript script;
        script.answerPopupMenu(QString()); // dismissed, as a user's menu is before the press ends
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(2));
        QCOMPARE(script.prompts(rt::PromptKind::PopupMenu).size(), 1);
        QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 10);
        QApplication::clipboard()->clear();
        m_main->MenuItem(QStringLiteral("mnuCopy"))->trigger();
        QCOMPARE(QApplication::clipboard()->text().count(QLatin1String("\r\n")), 10);
        m_main->MenuItem(QStringLiteral("mnuSum"))->trigger();
        QCOMPARE(w->drillDownText(), QStringLiteral("Sum = 55"));
    }
};

QW_SERVER_TEST_MAIN(TestHirarchyWindow)
#include "tst_hirarchy_window.moc"
