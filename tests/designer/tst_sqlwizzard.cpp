// The query designer window on a real SQLite database: what it shows when
// it opens, the design grid as the table map and the editors fill it, the
// Show and Delete behaviour, the menu, and Apply through the modal window.

#include "designer/frmSQLWizzard.h"
#include "designer/ucTableMap.h"
#include "frame/WindowMakers.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Twips.h"
#include "session_state/frmGetSelection.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

enum { Table, Field, Alias, Show, GroupBy, OrderBy, Criteria, Or1 };

// One grid row as "table|field|alias|show|group|order|criteria".
QString rowText(const ctl::HFlexGrid &g, int r)
{
    QStringList cells;
    for (int c = 0; c <= Criteria; ++c)
        cells << g.TextMatrix(r, c);
    return cells.join(QLatin1Char('|'));
}

QStringList rows(const ctl::HFlexGrid &g)
{
    QStringList out;
    for (int r = 1; r < g.Rows(); ++r)
        out << rowText(g, r);
    return out;
}

// Ticks or clears a column in a box, as a click on its check box does.
void tick(frmSQLWizzard &w, ctl::ListView *lv, const QString &field, bool on)
{
    for (int i = 1; i <= lv->ListItemCount(); ++i)
        if (lv->ItemText(i) == field)
            lv->SetItemChecked(i, on);
    emit w.TableMap->TableClicked(lv);
}

} // namespace

class TestSqlWizzard : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        modSkin::SetSkin(0);
        QVERIFY(modMain::OpenConnection(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("w.db")))));
        for (const char *sql :
             {"CREATE TABLE customers (customerid INTEGER PRIMARY KEY, name VARCHAR(20))",
              "CREATE TABLE orders (orderid INTEGER PRIMARY KEY, customerid INTEGER REFERENCES customers(customerid), "
              "qty INTEGER)",
              "INSERT INTO customers VALUES (1, 'ann'), (2, 'bob')",
              "INSERT INTO orders VALUES (10, 1, 5), (11, 2, 7)"})
            modMain::gConn->Execute(QString::fromLatin1(sql));
    }

    void opens_empty()
    {
        frmSQLWizzard w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("SQL Wizzard"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QVERIFY(w.Canceled);
        QVERIFY(!w.groupMode());
        QCOMPARE(w.deleteRow(), 0);
        QCOMPARE(w.mfgFields->Rows(), 5);
        QCOMPARE(w.mfgFields->TextMatrix(0, Criteria), QStringLiteral("Criteria"));
        QVERIFY(w.mfgFields->isColumnHidden(GroupBy));
        QVERIFY(w.mfgFields->isColumnHidden(10));
        QVERIFY(!w.cmbTables->isVisible() && !w.chkShow->isVisible());
        // Map above, grid below, the buttons side by side under the grid.
        QVERIFY(w.TableMap->geometry().bottom() <= w.picSplit->y());
        QVERIFY(w.mfgFields->y() >= w.picSplit->geometry().bottom());
        QVERIFY(w.cmdApply->y() >= w.mfgFields->geometry().bottom());
        QCOMPARE(w.cmdApply->geometry().right() + 1, w.cmdCancel->x());
        QVERIFY(w.cmdCancel->geometry().right() < w.width());
        QVERIFY(w.cmdCancel->geometry().bottom() < w.height());

        w.mnuGroup_Click();
        QVERIFY(!w.mfgFields->isColumnHidden(GroupBy));
        QCOMPARE(w.mfgFields->ColWidth(GroupBy), 1500);
        QVERIFY(w.mnuGroup->isChecked());
        w.resize(w.width() - 40, w.height() - 40);
        QCOMPARE(w.mfgFields->ColWidth(GroupBy), 1500);
        w.mnuGroup_Click();
        QVERIFY(w.mfgFields->isColumnHidden(GroupBy));
        QVERIFY(!w.mnuGroup->isChecked());
    }

    // Ticking columns adds rows; clearing removes the shown ones only;
    // removing a table removes all of its rows.
    void map_and_grid_follow_each_other()
    {
        frmSQLWizzard w;
        ctl::ListView *orders = w.TableMap->AddTable(QStringLiteral("orders"));
        QVERIFY(orders);
        QCOMPARE(w.cmbTables->count(), 1);
        tick(w, orders, QStringLiteral("orderid"), true);
        tick(w, orders, QStringLiteral("qty"), true);
        QCOMPARE(rows(*w.mfgFields).mid(0, 2),
                 (QStringList{"orders|orderid||Y|Group By||", "orders|qty||Y|Group By||"}));
        w.mfgFields->SetTextMatrix(2, Show, QStringLiteral("N"));
        w.mfgFields->SetTextMatrix(3, Table, QStringLiteral("orders"));
        w.mfgFields->SetTextMatrix(3, Field, QStringLiteral("orderid"));
        w.mfgFields->SetTextMatrix(3, Show, QStringLiteral("Y"));
        tick(w, orders, QStringLiteral("orderid"), false);
        tick(w, orders, QStringLiteral("qty"), false);
        // Both shown orderid rows went, each leaving an empty row at the
        // end; the hidden qty row stays.
        QCOMPARE(rowText(*w.mfgFields, 1), QStringLiteral("orders|qty||N|Group By||"));
        QCOMPARE(rows(*w.mfgFields).filter(QStringLiteral("orders")).size(), 1);
        QCOMPARE(rows(*w.mfgFields).last(), QStringLiteral("||||||"));

        // A column already in the grid comes again with a generated alias.
        orders->SetSelectedItem(2);
        w.mfgFields_OLEDragDrop();
        orders->SetSelectedItem(2);
        w.mfgFields_OLEDragDrop();
        QCOMPARE(w.mfgFields->TextMatrix(3, Alias), QStringLiteral("EXP1"));
        QVERIFY(orders->ItemChecked(2));

        w.TableMap->CurrentLV = orders;
        w.TableMap->UnloadTable();
        for (int r = 1; r < w.mfgFields->Rows(); ++r)
            QCOMPARE(w.mfgFields->TextMatrix(r, Table), QString());
        QCOMPARE(w.cmbTables->count(), 0);
    }

    void editors_write_their_cells()
    {
        frmSQLWizzard w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.TableMap->AddTable(QStringLiteral("orders"));
        w.mfgFields_MouseDown(1, 4, Table);
        QVERIFY(w.cmbTables->isVisible());
        QCOMPARE(w.cmbTables->geometry().left(), w.mfgFields->x() + rt::TwipsToPixelsX(w.mfgFields->CellLeft()));
        QTest::keyClicks(w.cmbTables->lineEdit(), QStringLiteral("orders"));
        QCOMPARE(w.mfgFields->TextMatrix(4, Table), QStringLiteral("orders"));

        // The Field editor lists the table's columns; a field in the last
        // row appends one.
        w.mfgFields_MouseDown(1, 4, Field);
        QTRY_VERIFY(w.cmbFields->hasFocus());
        QCOMPARE(w.cmbFields->count(), 3);
        QCOMPARE(w.cmbFields->itemText(0), QStringLiteral("customerid"));
        w.cmbFields->setCurrentIndex(2);
        QCOMPARE(rowText(*w.mfgFields, 4), QStringLiteral("orders|qty||Y|Group By||"));
        QCOMPARE(w.mfgFields->Rows(), 6);

        // Typed criteria get their comparison.
        for (const auto &[typed, stored] : {std::pair{"5", "= 5"}, {"<5", "<5"}, {" 5", " 5"}}) {
            w.mfgFields_MouseDown(1, 4, Criteria);
            w.txtCriteria->clear();
            QTest::keyClicks(w.txtCriteria, QString::fromLatin1(typed));
            QCOMPARE(w.mfgFields->TextMatrix(4, Criteria), QString::fromLatin1(stored));
        }

        // Emptying the field keeps table and criteria.
        w.mfgFields_MouseDown(1, 4, Field);
        w.cmbFields->setEditText(QString());
        QCOMPARE(rowText(*w.mfgFields, 4), QStringLiteral("orders|||||| 5"));
    }

    // A press on a Show cell flips it; keys open it without flipping, Space
    // flips, and arrows walk down the column leaving every row as it was.
    void show_cells_flip_on_press_and_space_only()
    {
        frmSQLWizzard w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ctl::ListView *orders = w.TableMap->AddTable(QStringLiteral("orders"));
        tick(w, orders, QStringLiteral("orderid"), true);
        tick(w, orders, QStringLiteral("qty"), true);

        w.mfgFields_MouseDown(1, 1, Show);
        QTRY_VERIFY(w.chkShow->hasFocus());
        QCOMPARE(w.mfgFields->TextMatrix(1, Show), QStringLiteral("N"));
        QVERIFY(!orders->ItemChecked(2)); // orderid is the second item after "*"
        w.mfgFields->setFocus();
        w.mfgFields_MouseDown(1, 1, Show);
        QTRY_COMPARE(w.mfgFields->TextMatrix(1, Show), QStringLiteral("Y"));

        w.mfgFields->setFocus();
        w.mfgFields->SetRow(1);
        w.mfgFields->SetCol(Show);
        QTest::keyClick(w.mfgFields, Qt::Key_Down);
        QTest::keyClick(w.mfgFields, Qt::Key_Up);
        QTest::keyClick(w.mfgFields, Qt::Key_A);
        QTRY_VERIFY(w.chkShow->hasFocus());
        QTest::keyClick(w.chkShow, Qt::Key_Down);
        QCOMPARE(w.mfgFields->Row(), 2);
        QCOMPARE(w.mfgFields->TextMatrix(1, Show), QStringLiteral("Y"));
        QCOMPARE(w.mfgFields->TextMatrix(2, Show), QStringLiteral("Y"));
        QTest::keyClick(w.mfgFields, Qt::Key_Space);
        QTRY_VERIFY(w.chkShow->hasFocus());
        QCOMPARE(w.mfgFields->TextMatrix(2, Show), QStringLiteral("N"));
        QVERIFY(!orders->ItemChecked(3));
    }

    void delete_removes_only_the_pressed_row()
    {
        frmSQLWizzard w;
        ctl::ListView *orders = w.TableMap->AddTable(QStringLiteral("orders"));
        tick(w, orders, QStringLiteral("orderid"), true);
        tick(w, orders, QStringLiteral("qty"), true);
        const QStringList before = rows(*w.mfgFields);
        w.mnuDelete_Click(); // nothing pressed yet
        QCOMPARE(rows(*w.mfgFields), before);

        w.mfgFields_MouseDown(1, 1, Alias);
        w.mnuDelete_Click();
        QCOMPARE(rowText(*w.mfgFields, 1), QStringLiteral("orders|qty||Y|Group By||"));
        QCOMPARE(w.mfgFields->Rows(), before.size()); // the heading row and one row fewer
        // The pressed row number now lies past the rows that remain.
        w.mfgFields_MouseDown(1, w.mfgFields->Rows() - 1, Alias);
        while (w.mfgFields->Rows() > 2)
            w.mfgFields->RemoveItem(w.mfgFields->Rows() - 1);
        const QStringList left = rows(*w.mfgFields);
        w.mnuDelete_Click();
        QCOMPARE(rows(*w.mfgFields), left);

        // The next opening has nothing marked.
        frmSQLWizzard again;
        QCOMPARE(again.deleteRow(), 0);
    }

    void menus_follow_where_the_button_was_released()
    {
        frmSQLWizzard w;
        rt::DialogScript script;
        script.answerPopupMenu(QString()).answerPopupMenu(QString());
        emit w.TableMap->MouseUp(2, 0, 100, 100, false);
        emit w.TableMap->MouseUp(2, 0, 100, 100, true);
        const auto menus = script.prompts(rt::PromptKind::PopupMenu);
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0].enabledItems, (QStringList{"mnuAddTable", "mnuGroup", "mnuApply"}));
        QCOMPARE(menus[1].enabledItems, (QStringList{"mnuAddTable", "mnuRemoveTable", "mnuGroup", "mnuApply"}));
    }

    // Tables with names a database allows but that are no plain
    // identifiers: each shows its box with its columns, and the Field editor
    // lists them, without a statement reaching any other table.
    void hostile_table_names_data() { qwtest::addBackendRows(); }
    void hostile_table_names()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("hostile.db")));
        QVERIFY(modMain::OpenConnection(connection));
        const auto restore = qScopeGuard([this] {
            modMain::OpenConnection(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("w.db"))));
        });
        const QString victim = QStringLiteral("qw_wz_victim");
        const QStringList names{QStringLiteral("t;drop/**/table/**/qw_wz_victim;--"), QStringLiteral("MixedOrders_wz"),
                                QStringLiteral("qw wz {braced}"), QStringLiteral("order")};
        const auto quoted = [](const QString &n) { return QLatin1Char('"') + n + QLatin1Char('"'); };
        const auto victimRows = [&] {
            return modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + victim)->Fields()[0].Value().toInt();
        };
        const auto dropAll = [&] {
            for (const QString &n : names + QStringList{victim})
                modMain::gConn->Execute(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(n));
        };
        dropAll();
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE ") + victim + QStringLiteral(" (id INTEGER)"));
        modMain::gConn->Execute(QStringLiteral("INSERT INTO ") + victim + QStringLiteral(" VALUES (1)"));
        for (const QString &n : names)
            modMain::gConn->Execute(QStringLiteral("CREATE TABLE ") + quoted(n) + QStringLiteral(" (zeta INTEGER, alpha INTEGER)"));
        for (const QString &n : names) {
            frmSQLWizzard w;
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            ctl::ListView *lv = w.TableMap->AddTable(n);
            QVERIFY2(lv, qPrintable(n));
            QCOMPARE(lv->ListItemCount(), 3); // "*" and both columns
            tick(w, lv, QStringLiteral("zeta"), true);
            QCOMPARE(w.mfgFields->TextMatrix(1, Table), n);
            w.mfgFields_MouseDown(1, 1, Field);
            QTRY_VERIFY2(w.cmbFields->count() == 2, qPrintable(n));
            QCOMPARE(w.cmbFields->itemText(0), QStringLiteral("alpha"));
            QCOMPARE(victimRows(), 1);
        }
        dropAll();
    }

    // Columns with names a database allows: ticked on the map, sorted,
    // filtered and joined on, each goes into the statement quoted whole, and
    // the statement reads them and touches no other table.
    void hostile_column_names_data() { qwtest::addBackendRows(); }
    void hostile_column_names()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("columns.db")));
        QVERIFY(modMain::OpenConnection(connection));
        const auto restore = qScopeGuard([this] {
            modMain::OpenConnection(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("w.db"))));
        });
        const QString victim = QStringLiteral("qw_wz_victim2");
        QStringList columns{QStringLiteral("a b"),
                            QStringLiteral("q\"uote"),
                            QStringLiteral("c,1\tFROM\tqw_wz_cols;DROP\tTABLE\tqw_wz_victim2;SELECT\t1"),
                            QStringLiteral("semi;colon"),
                            QStringLiteral("dash--dash"),
                            QStringLiteral("order"),
                            QStringLiteral("Bücher")};
        if (backend == QLatin1String("postgres"))
            columns << QStringLiteral("Name") << QStringLiteral("name"); // one name in two cases
        const auto quoted = [](QString n) { return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
        QStringList defs, values;
        for (int i = 0; i < columns.size(); ++i) {
            defs << quoted(columns[i]) + (i == 3 ? QStringLiteral(" INTEGER PRIMARY KEY") : QStringLiteral(" INTEGER"));
            values << QString::number(i + 1);
        }
        for (const QString &sql :
             {QStringLiteral("DROP TABLE IF EXISTS qw_wz_ref"), QStringLiteral("DROP TABLE IF EXISTS qw_wz_cols"),
              QStringLiteral("DROP TABLE IF EXISTS ") + victim,
              QStringLiteral("CREATE TABLE qw_wz_cols (") + defs.join(QStringLiteral(", ")) + QLatin1Char(')'),
              QStringLiteral("INSERT INTO qw_wz_cols VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'),
              QStringLiteral("CREATE TABLE qw_wz_ref (") + quoted(columns[3]) + QStringLiteral(" INTEGER REFERENCES qw_wz_cols(") +
                  quoted(columns[3]) + QStringLiteral("), label VARCHAR(5))"),
              QStringLiteral("INSERT INTO qw_wz_ref VALUES (4, 'four')"),
              QStringLiteral("CREATE TABLE ") + victim + QStringLiteral(" (id INTEGER)"),
              QStringLiteral("INSERT INTO ") + victim + QStringLiteral(" VALUES (1)")})
            modMain::gConn->Execute(sql);

        frmSQLWizzard w;
        w.show();
        // The join on the ";" column comes from the foreign key.
        ctl::ListView *lv = w.TableMap->AddTable(QStringLiteral("qw_wz_cols"));
        QVERIFY(lv);
        w.TableMap->AddLinked();
        ctl::ListView *ref = w.TableMap->FindTable(QStringLiteral("qw_wz_ref"));
        QVERIFY(ref);
        for (const QString &c : columns)
            tick(w, lv, c, true);
        tick(w, ref, QStringLiteral("label"), true);
        QCOMPARE(w.mfgFields->TextMatrix(3, Field), columns[2]);
        QCOMPARE(w.TableMap->joins().Records().size(), size_t(1));
        // A criterion on the tab column and the order by the reserved word.
        w.mfgFields->SetTextMatrix(3, Criteria, QStringLiteral("= 3"));
        w.mfgFields->SetTextMatrix(6, OrderBy, QStringLiteral("Descending"));
        w.mnuApply_Click();
        QVERIFY2(!w.Canceled, qPrintable(w.SQLStatement));
        const ado::RecordsetPtr rs = modMain::gConn->Execute(w.SQLStatement);
        QCOMPARE(rs->Fields().Count(), int(columns.size()) + 1);
        for (int i = 0; i < columns.size(); ++i) {
            QCOMPARE(rs->Fields().Item(i).Name(), columns[i]);
            QCOMPARE(rs->Fields().Item(i).Value().toInt(), i + 1);
        }
        QCOMPARE(rs->Fields().Item(int(columns.size())).Value().toString(), QStringLiteral("four"));
        rs->MoveNext();
        QVERIFY(rs->Eof());
        QCOMPARE(modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + victim)->Fields()[0].Value().toInt(), 1);
    }

    // A table of another schema, off the search path, picked beside a
    // namesake on it: the box, the Field editor and the statement all read
    // the one picked.
    void table_off_the_search_path()
    {
        QW_REQUIRE_POSTGRES();
        QVERIFY(modMain::OpenConnection(qwtest::postgresConnectionString()));
        const auto restore = qScopeGuard([this] {
            modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS qw_wz_off CASCADE"));
            modMain::OpenConnection(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("w.db"))));
        });
        for (const char *sql : {"DROP SCHEMA IF EXISTS qw_wz_off CASCADE", "CREATE SCHEMA qw_wz_off",
                                "DROP TABLE IF EXISTS qw_wz_twin", "CREATE TABLE qw_wz_twin (id INTEGER, \"a b\" VARCHAR(10))",
                                "INSERT INTO qw_wz_twin VALUES (1, 'on path')",
                                "CREATE TABLE qw_wz_off.qw_wz_twin (id INTEGER, \"a b\" VARCHAR(10), extra INTEGER)",
                                "INSERT INTO qw_wz_off.qw_wz_twin VALUES (2, 'off path', 3)"})
            modMain::gConn->Execute(QString::fromLatin1(sql));
        frmSQLWizzard w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        rt::DialogScript script;
        QStringList listed;
        script.answerModal([&listed](QDialog &d) {
            auto &pick = static_cast<frmGetSelection &>(d);
            for (int i = 0; i < pick.lvResults->topLevelItemCount(); ++i)
                listed << pick.lvResults->topLevelItem(i)->text(0);
            pick.txtCri->setText(QStringLiteral("qw_wz_off.qw_wz_twin"));
            pick.cmdOK->click();
        });
        w.TableMap->AddNewTable();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(listed.contains(QStringLiteral("qw_wz_twin")));
        ctl::ListView *lv = w.TableMap->FindTable(QStringLiteral("qw_wz_off.qw_wz_twin"));
        QVERIFY(lv);
        QCOMPARE(lv->ListItemCount(), 4); // "*" and the three columns of the one picked
        tick(w, lv, QStringLiteral("a b"), true);
        w.mfgFields_MouseDown(1, 1, Field);
        QTRY_COMPARE(w.cmbFields->count(), 3);
        w.mnuApply_Click();
        QVERIFY2(!w.Canceled, qPrintable(w.SQLStatement));
        const ado::RecordsetPtr rs = modMain::gConn->Execute(w.SQLStatement);
        QCOMPARE(rs->Fields().Item(0).Value().toString(), QStringLiteral("off path"));
    }

    // The whole road through the modal window: tables joined on the map, a
    // criterion typed, F5 pressed in the criteria editor.
    void apply_through_the_modal_window()
    {
        frmSQLWizzard::RegisterMaker();
        const auto &open = frame::windowMakers().queryDesigner;
        QVERIFY(open);

        rt::DialogScript script;
        script.answerModal([](QDialog &d) {
            auto &w = static_cast<frmSQLWizzard &>(d);
            w.cmdApply->click(); // no table yet
            w.cmdCancel->click();
        });
        script.answerMsgBox(rt::vbOK);
        QString statement = QStringLiteral("untouched");
        QVERIFY(!open(QString(), statement));
        QCOMPARE(statement, QStringLiteral("untouched"));
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).value(0).title, QStringLiteral("SQL"));
        QVERIFY(script.prompts(rt::PromptKind::MessageBox).value(0).text.startsWith("You need to add a data source"));

        script.answerModal([](QDialog &d) {
            auto &w = static_cast<frmSQLWizzard &>(d);
            QCOMPARE(w.TableMap->GetTableList(), QStringLiteral("orders"));
            w.mnuApply_Click(); // no field shown
            QVERIFY(w.isVisible());
            w.TableMap->AddLinked();
            tick(w, w.TableMap->FindTable(QStringLiteral("customers")), QStringLiteral("name"), true);
            tick(w, w.TableMap->FindTable(QStringLiteral("orders")), QStringLiteral("qty"), true);
            w.mfgFields_MouseDown(1, 2, Criteria);
            QTRY_COMPARE(w.focusWidget(), w.txtCriteria);
            QTest::keyClicks(w.txtCriteria, QStringLiteral(">6"));
            // Esc while typing or on the grid keeps the window and the design.
            QTest::keyClick(w.txtCriteria, Qt::Key_Escape);
            QTest::keyClick(w.mfgFields, Qt::Key_Escape);
            QVERIFY(w.isVisible());
            QCOMPARE(w.result(), 0);
            QCOMPARE(w.mfgFields->TextMatrix(2, Criteria), QStringLiteral(">6"));
            QTest::keyClick(w.txtCriteria, Qt::Key_F5);
        });
        script.answerMsgBox(rt::vbOK);
        QVERIFY(open(QStringLiteral("orders"), statement));
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).value(1).text,
                 QStringLiteral("You need to select fields to display before continuing."));
        QCOMPARE(statement, QStringLiteral("Select customers.name, orders.qty\r\n From orders ,customers\r\n"
                                           " Where orders.customerid = customers.customerid\r\n AND ((orders.qty >6))"));
        auto rs = modMain::gConn->Execute(statement);
        QCOMPARE(rs->Fields().Item(0).Value().toString(), QStringLiteral("bob"));
    }
};

QW_TEST_MAIN(TestSqlWizzard)
#include "tst_sqlwizzard.moc"
