// The list routines and the list-grid window, on real SQLite and PostgreSQL
// recordsets; the window runs its statement in the real recordset server.

#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Twips.h"
#include "tests/support/RecordsetServer.h"
#include "viewers/basLV.h"
#include "viewers/frmGrid.h"
#include "viewers/frmHirarchy.h"
#include "viewers/frmTextOutput.h"
#include "viewers/RecordsetGridSource.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/clsHalyard.h"

#include <QHeaderView>
#include <QPointer>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>

namespace {

QStringList row(const ctl::ListView &lv, int item)
{
    QStringList cells{lv.ItemText(item)};
    for (int c = 1; c < lv.ColumnHeaderCount(); ++c)
        cells << lv.SubItem(item, c);
    return cells;
}

QStringList firstColumn(const ctl::ListView &lv)
{
    QStringList texts;
    for (int i = 1; i <= lv.ListItemCount(); ++i)
        texts << lv.ItemText(i);
    return texts;
}

void clickHeader(ctl::ListView &lv, int column)
{
    QHeaderView *h = lv.horizontalHeader();
    // In the middle of the section, away from the dividers that resize it.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column - 1) + h->sectionSize(column - 1) / 2, h->height() / 2));
}

} // namespace

class TestListGrid : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_files = 0;

    QString nextSqliteFile() { return m_dir.filePath(QStringLiteral("lists%1.db").arg(++m_files)); }

    static std::shared_ptr<ado::Connection> open(const QString &connectionString)
    {
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(connectionString);
        return conn;
    }

    static bool waitForTitle(const QPointer<frmGrid> &w, const QString &title)
    {
        return QTest::qWaitFor([&] { return !w || w->windowTitle() == title; }, 20000);
    }

    // The record count is the last thing a complete result sets.
    static bool waitForCount(const QPointer<frmGrid> &w)
    {
        return QTest::qWaitFor([&] { return !w || !w->panelText(3).isEmpty(); }, 30000);
    }

    // Rows enough for many blocks of the server's stream.
    static constexpr int kBigRows = 100000;

    std::shared_ptr<ado::Connection> openWithBigTable()
    {
        auto conn = open(qwtest::sqliteConnectionString(nextSqliteFile()));
        conn->Execute(QStringLiteral("CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT)"));
        conn->Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                     "INSERT INTO big SELECT x, 'name ' || x FROM c")
                          .arg(kBigRows));
        return conn;
    }

private slots:
    void formatDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("expected");
        QTest::newRow("compact to m/d/y") << "20240307" << 0 << "03/07/2024";
        QTest::newRow("compact, short text") << "202403" << 0 << "03//2024";
        QTest::newRow("leading zeros") << "3/7/2024" << 2 << "03/07/2024";
        QTest::newRow("two-digit parts stay") << "12/25/2024" << 2 << "12/25/2024";
        QTest::newRow("no slash unchanged") << "2024" << 2 << "2024";
        QTest::newRow("style 1 empty") << "3/7/2024" << 1 << "";
    }

    void formatDateText()
    {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(QString, expected);
        QCOMPARE(basLV::FormatDateText(text, style), expected);
    }

    void loadListView_data() { qwtest::addBackendRows(); }

    // Keys, tags, Nulls, the field lists and appending, on one real result.
    void loadListView()
    {
        QW_BACKEND_CONNECTION(connection, nextSqliteFile());
        auto conn = open(connection);
        const QString sql = QStringLiteral(
            "SELECT 12 AS k1, 7 AS k2, NULL AS note, 'x' AS customerid, 5 AS id, '20240307' AS dt, 2.5 AS amount "
            "UNION ALL SELECT 13, 8, 'n', 'y', 6, '20231231', 0.25 ORDER BY 1");
        auto rec = conn->Execute(sql);
        ctl::ListView lv;
        basLV::SetColumnHeaders(rec, &lv);
        QCOMPARE(lv.ColumnHeaderCount(), 7);
        QCOMPARE(lv.ColumnHeaderText(3), QStringLiteral("note"));
        QCOMPARE(basLV::BuildItemKey(rec, QStringLiteral("K1, K2"), QStringLiteral("K")), QStringLiteral("K127"));

        lv.AddItem(QStringLiteral("old"));
        basLV::LoadListView(&lv, rec, QStringLiteral("customerid"), QStringLiteral("k1, k2"), QStringLiteral("K"), 0,
                            QStringLiteral("CUSTOMERID"), QStringLiteral("DT"), 0, QStringLiteral("AMOUNT"),
                            QStringLiteral("0.00"), true, false, 0x977A40, nullptr);
        QVERIFY(rec->Eof());
        QCOMPARE(lv.ListItemCount(), 2); // cleared first
        // customerid excluded, and id with it (the name is found inside the list).
        QCOMPARE(row(lv, 1), QStringList({"12", "7", "", "", "", "03/07/2024", "2.50"}));
        QCOMPARE(row(lv, 2), QStringList({"13", "8", "n", "", "", "12/31/2023", "0.25"}));
        QCOMPARE(lv.ItemKey(2), QStringLiteral("K138"));
        QCOMPARE(lv.ItemTag(1), QStringLiteral("x"));
        QCOMPARE(lv.ItemForeColor(1), QColor(0x40, 0x7A, 0x97));

        // A recordset at its end adds nothing; without clearing, items stay.
        basLV::LoadListView(&lv, rec, {}, {}, {}, 0, {}, {}, 0, {}, {}, false, false, 0, nullptr);
        QCOMPARE(lv.ListItemCount(), 2);
        // The same keys again: the load stops at the first, the rest stay.
        rec->MoveFirst();
        bool failed = false;
        try {
            basLV::LoadListView(&lv, rec, {}, QStringLiteral("k1,k2"), QStringLiteral("K"), 0, {}, {}, 0, {}, {}, false,
                                false, 0, nullptr);
        } catch (const rt::Error &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(lv.ListItemCount(), 2);
    }

    void cellsShowTheirValuesText_data() { qwtest::addBackendRows(); }

    // Every kind of value a result holds shows the text of its value: taken
    // from the stored cells where it can be, made from the value otherwise,
    // and an edited record shows its edits.
    void cellsShowTheirValuesText()
    {
        QW_BACKEND_CONNECTION(connection, nextSqliteFile());
        auto conn = open(connection);
        const bool postgres = backend == QLatin1String("postgres");
        const QString values = postgres
            ? QStringLiteral("SELECT 7 AS i, -9007199254740993::bigint AS big, 2.0::float8 / 3 AS third, "
                             "1e20::float8 AS huge, chr(122) || chr(223) || chr(8364) || chr(128512) AS t, NULL::text AS n, "
                             "12.50::numeric(10, 2) AS num, true AS flag, '\\x00ff'::bytea AS b, "
                             "DATE '2024-03-07' AS d, TIMESTAMP '2024-03-07 10:11:12' AS ts, '' AS empty")
            : QStringLiteral("SELECT 7 AS i, -9007199254740993 AS big, 2.0 / 3 AS third, 1e20 AS huge, "
                             "char(122, 223, 8364, 128512) AS t, NULL AS n, CAST(x'ff41' AS TEXT) AS bad, "
                             "x'00ff' AS b, '' AS empty");
        conn->Execute(QStringLiteral("CREATE TEMP TABLE kinds AS ") + values);
        conn->Execute(QStringLiteral("INSERT INTO kinds ") + values);
        ado::Recordset rec;
        rec.Open(QStringLiteral("SELECT * FROM kinds"), *conn, ado::adOpenStatic, ado::adLockBatchOptimistic);
        ado::FieldCollection &fields = rec.Fields();
        // The second record edited, not yet written.
        rec.MoveLast();
        fields.Item(QStringLiteral("t")).setValue(QStringLiteral("edited \u00e9"));
        rec.Update();
        rec.MoveFirst();
        ado::RecordsetPtr shared(&rec, [](ado::Recordset *) {});
        ctl::ListView lv;
        basLV::SetColumnHeaders(shared, &lv);
        basLV::LoadListView(&lv, shared, {}, {}, {}, 0, {}, {}, 0, {}, {}, true, false, 0, nullptr);
        QCOMPARE(lv.ListItemCount(), 2);
        rec.MoveFirst();
        for (int item = 1; item <= 2; ++item, rec.MoveNext()) {
            QStringList expected;
            for (int f = 0; f < fields.Count(); ++f)
                expected << RecordsetGridSource::valueText(fields.Item(f).Value());
            QCOMPARE(row(lv, item), expected);
        }
        const QStringList first = row(lv, 1);
        QCOMPARE(first.mid(0, 3), QStringList({"7", "-9007199254740993", "0.666666666666667"}));
        QCOMPARE(first.mid(4, 2), QStringList({QStringLiteral("z\u00df\u20ac\U0001F600"), QString()}));
        if (postgres)
            QCOMPARE(first.at(3), QStringLiteral("1E+20"));
        QCOMPARE(row(lv, 2).at(4), QStringLiteral("edited \u00e9"));
    }

    // Key lists are read name by name up to the end (a trailing comma adds
    // no name); a field list is searched as a pattern, so ?, # and [..] in
    // a field name match as wildcards, and a name that is no valid pattern
    // is searched as it is.
    void keyListsAndFieldPatterns()
    {
        auto conn = open(qwtest::sqliteConnectionString(nextSqliteFile()));
        auto rec = conn->Execute(QStringLiteral(
            "SELECT 12 AS a, 7 AS b, 'q' AS \"x?z\", 'h' AS \"n#\", 'g' AS \"[pq]r\", 'o' AS \"w[\", 'v' AS keep"));
        QCOMPARE(basLV::BuildItemKey(rec, QStringLiteral("A,B,"), QStringLiteral("K")), QStringLiteral("K127"));
        QCOMPARE(basLV::BuildItemKey(rec, QStringLiteral(" b "), QString()), QStringLiteral("7"));
        ctl::ListView lv;
        basLV::SetColumnHeaders(rec, &lv);
        basLV::LoadListView(&lv, rec, {}, {}, {}, 0, QStringLiteral("XYZ N4 QR"), {}, 0, {}, {}, true, false, 0, nullptr);
        QCOMPARE(row(lv, 1), QStringList({"12", "7", "", "", "", "o", "v"}));
        rec->MoveFirst();
        basLV::LoadListView(&lv, rec, {}, {}, {}, 0, QStringLiteral("W["), {}, 0, {}, {}, true, false, 0, nullptr);
        QCOMPARE(row(lv, 1), QStringList({"12", "7", "q", "h", "g", "", "v"}));
    }

    // Events run during a pumped load: a handler may stop it, or take the
    // list away with its window.
    void pumpedLoadStopsOrLosesItsList()
    {
        auto conn = open(qwtest::sqliteConnectionString(nextSqliteFile()));
        const QString sql = QStringLiteral("SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3");
        // Each recordset is there before the handler is queued: fetching it
        // runs events too.
        auto rec = conn->Execute(sql);
        ctl::ListView lv;
        lv.AddColumnHeader(QStringLiteral("n"));
        QMetaObject::invokeMethod(qApp, [] { basLV::blnStopLoad = true; }, Qt::QueuedConnection);
        basLV::LoadListView(&lv, rec, {}, {}, {}, 0, {}, {}, 0, {}, {}, true, true, 0, nullptr);
        QCOMPARE(lv.ListItemCount(), 1); // the first record pumped the events

        rec = conn->Execute(sql);
        auto *gone = new ctl::ListView;
        gone->AddColumnHeader(QStringLiteral("n"));
        QMetaObject::invokeMethod(qApp, [gone] { delete gone; }, Qt::QueuedConnection);
        basLV::LoadListView(gone, rec, {}, {}, {}, 0, {}, {}, 0, {}, {}, true, true, 0, nullptr);
        QCOMPARE(rec->AbsolutePosition(), qint64(1)); // it ended with its list

        // Without pumping nothing stops it.
        rec = conn->Execute(sql);
        ctl::ListView whole;
        QMetaObject::invokeMethod(qApp, [] { basLV::blnStopLoad = true; }, Qt::QueuedConnection);
        basLV::LoadListView(&whole, rec, {}, {}, {}, 0, {}, {}, 0, {}, {}, true, false, 0, nullptr);
        QCOMPARE(whole.ListItemCount(), 3);
        QCoreApplication::processEvents();
    }

    void copyAndRemoveItems()
    {
        ctl::ListView source;
        source.SetMultiSelect(true);
        for (const char *c : {"A", "B", "C"})
            source.AddColumnHeader(QString::fromLatin1(c));
        for (int i = 1; i <= 5; ++i) {
            source.AddItem(QStringLiteral("t%1").arg(i), QStringLiteral("k%1").arg(i));
            source.SetSubItem(i, 1, QStringLiteral("s%1a").arg(i));
            source.SetSubItem(i, 2, QStringLiteral("s%1b").arg(i));
            source.SetItemTag(i, QStringLiteral("tag%1").arg(i));
        }
        for (int i : {1, 2, 4})
            source.SetItemSelected(i, true);
        ctl::ListView target;
        target.AddItem(QStringLiteral("already"), QStringLiteral("k2")); // this key cannot come again
        basLV::CopyListItems(&source, &target, true);
        QCOMPARE(firstColumn(target), QStringList({"already", "t1", "t4"}));
        QCOMPARE(row(target, 3), QStringList({"t4"})); // the target has no further columns to show
        QCOMPARE(target.SubItem(3, 2), QStringLiteral("s4b"));
        QCOMPARE(target.ItemTag(2), QStringLiteral("tag1"));
        QCOMPARE(target.ItemKey(3), QStringLiteral("k4"));

        basLV::RemoveSelectedItems(&source);
        QCOMPARE(firstColumn(source), QStringList({"t3", "t5"}));
    }

    void window_data() { qwtest::addBackendRows(); }

    // A statement through the server: caption, panels, rows, sort, copy, save.
    void window()
    {
        QW_BACKEND_CONNECTION(connection, nextSqliteFile());
        auto conn = open(connection);
        QPointer<frmGrid> w = new frmGrid;
        w->show();
        const QString sql = QStringLiteral("SELECT 'b' AS name, '1,5' AS v, NULL AS n\r\nUNION ALL SELECT 'a', 'x', 'q' "
                                           "UNION ALL SELECT 'C', 'y', 'r'");
        w->ShowRec(sql, conn, QStringLiteral("Browes View t Data "));
        QCOMPARE(w->panelText(1), QString(sql).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        QCOMPARE(w->windowTitle(), QStringLiteral("Browes View t Data [SELECT 'b' AS name, '1,5' AS v...]"));
        QVERIFY(waitForTitle(w, QStringLiteral("Browes View t Data [SELECT 'b' AS name, '1,5' AS v...]")));
        QVERIFY(QTest::qWaitFor([&] { return !w->panelText(3).isEmpty(); }, 20000));
        QCOMPARE(w->panelText(3), QStringLiteral("RecordCount= 3"));
        QVERIFY(w->panelText(4).startsWith(QStringLiteral("QueryTime= 00:00:")));
        QCOMPARE(w->lvResults->ColumnHeaderText(3), QStringLiteral("n"));
        QCOMPARE(row(*w->lvResults, 1), QStringList({"b", "1,5", ""}));
        // What the user sees: every row in the list, under the status bar.
        QCOMPARE(w->lvResults->model()->rowCount(), 3);
        QCOMPARE(w->lvResults->geometry().bottom() + 1, w->SB->geometry().top());
        // The columns share the list's width.
        QCOMPARE(w->lvResults->ColumnHeaderWidth(3), (rt::PixelsToTwipsX(w->lvResults->width()) - 300) / 3.0);

        // Sorting flips on every header click, whichever column.
        clickHeader(*w->lvResults, 1);
        QCOMPARE(firstColumn(*w->lvResults), QStringList({"C", "b", "a"}));
        clickHeader(*w->lvResults, 2);
        QCOMPARE(firstColumn(*w->lvResults), QStringList({"b", "a", "C"})); // 1,5 x y ascending
        clickHeader(*w->lvResults, 1);
        QCOMPARE(firstColumn(*w->lvResults), QStringList({"C", "b", "a"}));

        w->mnuCopy();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("name, v, n"));
        w->lvResults->SetItemSelected(1, true);
        w->lvResults->SetItemSelected(3, true);
        w->mnuCopy();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("name, v, n\r\nC, y, r\r\na, x, q"));

        const QString file = m_dir.filePath(QStringLiteral("rows%1.csv").arg(backend));
        {
            rt::DialogScript script;
            script.answerSave(file);
            w->mnuSave();
            QCOMPARE(script.prompts().first().title, QStringLiteral("Save CSV File"));
            QCOMPARE(script.prompts().first().filter,
                     QStringLiteral("Comma Seperated File [*.csv]|*.csv|Text File [*.txt]|*.txt"));
        }
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("name,v,n,\r\nC,y,r,\r\nb,1 5,,\r\na,x,q,\r\n"));
        {
            rt::DialogScript script; // an existing file: No keeps it
            script.answerSave(file).answerMsgBox(rt::vbNo);
            w->lvResults->ClearItems();
            w->mnuSave();
            QCOMPARE(script.prompts().last().text,
                     QStringLiteral("This file name already exists. Are you sure you want to overwrite this file?"));
        }
        QVERIFY(saved.seek(0));
        QCOMPARE(saved.readAll().count('\n'), 4); // the rows saved before are still there
        // A file that cannot be written: nothing, and no message.
        w->SaveFile(m_dir.filePath(QStringLiteral("no/such/folder/x.csv")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("no/such/folder/x.csv"))));

        // Esc closes the window.
        QTest::keyClick(w->lvResults, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !w; }, 5000));
    }

    // The list shows dates in the general form; copy and save write them
    // whole, as the database writes them (the time at midnight and the
    // fraction of a second included), whatever order the list was sorted
    // into.
    void datesCopiedAndSavedWhole_data() { qwtest::addBackendRows(); }
    void datesCopiedAndSavedWhole()
    {
        QW_BACKEND_CONNECTION(connection, nextSqliteFile());
        auto conn = open(connection);
        conn->Execute(QStringLiteral("DROP TABLE IF EXISTS qw_when"));
        conn->Execute(QStringLiteral("CREATE TABLE qw_when (id INTEGER, ts TIMESTAMP)"));
        conn->Execute(QStringLiteral("INSERT INTO qw_when VALUES (?, ?)"),
                      {1, QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15, 250))});
        conn->Execute(QStringLiteral("INSERT INTO qw_when VALUES (?, ?)"), {2, QDateTime(QDate(2024, 3, 6), QTime(0, 0))});
        QPointer<frmGrid> w = new frmGrid;
        w->show();
        w->ShowRec(QStringLiteral("SELECT id, ts FROM qw_when ORDER BY id"), conn, QStringLiteral("When "));
        QVERIFY(QTest::qWaitFor([&] { return !w->panelText(3).isEmpty(); }, 20000));
        QCOMPARE(row(*w->lvResults, 1), QStringList({"1", "3/5/2024 1:14:15 PM"}));
        clickHeader(*w->lvResults, 1);
        QCOMPARE(firstColumn(*w->lvResults), QStringList({"2", "1"}));

        w->lvResults->SetItemSelected(1, true);
        w->lvResults->SetItemSelected(2, true);
        w->mnuCopy();
        QCOMPARE(rt::ClipboardGetText(),
                 QStringLiteral("id, ts\r\n2, 2024-03-06 00:00:00\r\n1, 2024-03-05 13:14:15.25"));
        const QString file = m_dir.filePath(QStringLiteral("when%1.csv").arg(backend));
        w->SaveFile(file);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("id,ts,\r\n2,2024-03-06 00:00:00,\r\n1,2024-03-05 13:14:15.25,\r\n"));
        w->close();
    }

    // Whole numbers beyond 32 bits show, copy and save whole: SQLite's
    // INTEGER columns hold 64 bits, and so do PostgreSQL's bigint; a
    // numeric holds more digits still.
    void wideWholeNumbersShowCopyAndSaveWhole_data() { qwtest::addBackendRows(); }
    void wideWholeNumbersShowCopyAndSaveWhole()
    {
        QW_BACKEND_CONNECTION(connection, nextSqliteFile());
        auto conn = open(connection);
        const bool postgres = backend == QLatin1String("postgres");
        conn->Execute(QStringLiteral("DROP TABLE IF EXISTS qw_wide"));
        conn->Execute(postgres ? QStringLiteral("CREATE TABLE qw_wide (id BIGINT, n BIGINT, d NUMERIC(30, 0))")
                               : QStringLiteral("CREATE TABLE qw_wide (id INTEGER, n INTEGER, d INTEGER)"));
        conn->Execute(QStringLiteral("INSERT INTO qw_wide VALUES (1000000000000, -9223372036854775808, 2147483647), "
                                     "(2, 9223372036854775807, %1)")
                          .arg(postgres ? QStringLiteral("123456789012345678901234567890")
                                        : QStringLiteral("-2147483649")));
        QPointer<frmGrid> w = new frmGrid;
        w->show();
        w->ShowRec(QStringLiteral("SELECT id, n, d FROM qw_wide ORDER BY id DESC"), conn, QStringLiteral("Wide "));
        QVERIFY(waitForCount(w));
        const QString last = postgres ? QStringLiteral("123456789012345678901234567890") : QStringLiteral("-2147483649");
        QCOMPARE(row(*w->lvResults, 1), QStringList({"1000000000000", "-9223372036854775808", "2147483647"}));
        QCOMPARE(row(*w->lvResults, 2), QStringList({"2", "9223372036854775807", last}));

        w->lvResults->SetItemSelected(1, true);
        w->lvResults->SetItemSelected(2, true);
        w->mnuCopy();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("id, n, d\r\n1000000000000, -9223372036854775808, 2147483647\r\n"
                                                        "2, 9223372036854775807, ") + last);
        const QString file = m_dir.filePath(QStringLiteral("wide%1.csv").arg(backend));
        w->SaveFile(file);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()),
                 QStringLiteral("id,n,d,\r\n1000000000000,-9223372036854775808,2147483647,\r\n2,9223372036854775807,")
                     + last + QStringLiteral(",\r\n"));
        w->close();
    }

    void emptyResultAndError_data() { qwtest::addBackendRows(); }

    void emptyResultAndError()
    {
        QW_BACKEND_CONNECTION(connection, nextSqliteFile());
        auto conn = open(connection);
        QPointer<frmGrid> w = new frmGrid;
        w->show();
        w->ShowRec(QStringLiteral("SELECT 1 AS one, 2 AS two WHERE 1 = 0"), conn, QStringLiteral("T"));
        QVERIFY(QTest::qWaitFor([&] { return !w->panelText(3).isEmpty(); }, 20000));
        QCOMPARE(w->panelText(3), QStringLiteral("RecordCount= 0"));
        QCOMPARE(w->lvResults->ColumnHeaderCount(), 2);
        delete w;

        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w = new frmGrid;
        w->show();
        w->ShowRec(QStringLiteral("SELECT * FROM no_such_table_here"), conn, QStringLiteral("T"));
        QVERIFY(QTest::qWaitFor([&] { return !w; }, 20000));
        const rt::Prompt box = script.prompts().value(0);
        QVERIFY2(box.text.startsWith(QStringLiteral("Error: ")) && box.text.contains(QStringLiteral("no_such_table_here")),
                 qPrintable(box.text));
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.buttons, int(rt::vbOKOnly | rt::vbExclamation));
    }

    // A result of many blocks shows its first rows while the rest arrives;
    // the counts and the caption come once it is complete, and the view
    // stays as the user made it meanwhile.
    void rowsShowWhileTheResultStreams()
    {
        auto conn = openWithBigTable();
        QPointer<frmGrid> w = new frmGrid;
        w->show();
        struct Seen {
            int rows;
            QString title, countPanel, timePanel, firstCell;
            bool firstRowVisible;
        };
        QVector<Seen> seen;
        double widened = 0;
        int scrolled = 0;
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, this, [&] {
            ctl::ListView *lv = w->lvResults;
            const QRect first = lv->visualRect(lv->model()->index(0, 0));
            seen.append({lv->model()->rowCount(), w->windowTitle(), w->panelText(3), w->panelText(4),
                         lv->model()->index(0, 0).data().toString(),
                         w->isVisible() && !first.isEmpty() && lv->viewport()->rect().intersects(first)});
            // The user scrolls down and widens a column while the rest arrives.
            if (seen.size() == 1 && lv->ColumnHeaderCount() == 2) {
                lv->verticalScrollBar()->setValue(scrolled = lv->verticalScrollBar()->maximum());
                lv->SetColumnHeaderWidth(2, widened = lv->ColumnHeaderWidth(2) * 2);
            }
        });
        w->ShowRec(QStringLiteral("SELECT * FROM big"), conn, QStringLiteral("Big "));
        QVERIFY(waitForCount(w));
        QVERIFY(seen.size() > 1);
        const Seen &firstSeen = seen.first();
        QVERIFY2(firstSeen.rows > 0 && firstSeen.rows < kBigRows, qPrintable(QString::number(firstSeen.rows)));
        QCOMPARE(firstSeen.title, QStringLiteral("Loading Results..."));
        QCOMPARE(firstSeen.countPanel, QString());
        QCOMPARE(firstSeen.timePanel, QString());
        QCOMPARE(firstSeen.firstCell, QStringLiteral("1"));
        QVERIFY(firstSeen.firstRowVisible);

        QCOMPARE(w->windowTitle(), QStringLiteral("Big [SELECT * FROM big...]"));
        QCOMPARE(w->panelText(3), QStringLiteral("RecordCount= %1").arg(kBigRows));
        QVERIFY(w->panelText(4).startsWith(QStringLiteral("QueryTime= ")));
        QCOMPARE(w->lvResults->model()->rowCount(), kBigRows);
        QCOMPARE(row(*w->lvResults, kBigRows), QStringList({QString::number(kBigRows), QStringLiteral("name %1").arg(kBigRows)}));
        QCOMPARE(row(*w->lvResults, 40000), QStringList({QStringLiteral("40000"), QStringLiteral("name 40000")}));
        QCOMPARE(w->lvResults->ColumnHeaderCount(), 2);
        QCOMPARE(w->lvResults->ColumnHeaderWidth(2), widened);
        QCOMPARE(w->lvResults->verticalScrollBar()->value(), scrolled);
        delete w;
    }

    // A header click and a save while rows arrive wait for the whole
    // result: a sort of the first block would leave later rows unsorted,
    // and a save would miss them.
    void sortAndSaveWaitForTheWholeResult()
    {
        auto conn = openWithBigTable();
        QPointer<frmGrid> w = new frmGrid;
        w->show();
        const QString file = m_dir.filePath(QStringLiteral("streamed.csv"));
        rt::DialogScript script;
        script.answerSave(file);
        bool asked = false;
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, this, [&] {
            if (w->lvResults->ListItemCount() == 0 || std::exchange(asked, true))
                return;
            clickHeader(*w->lvResults, 1);
            w->mnuSave();
            QCOMPARE(w->lvResults->ItemText(1), QStringLiteral("1")); // not yet
            QVERIFY(script.prompts().isEmpty());
        });
        w->ShowRec(QStringLiteral("SELECT * FROM big"), conn, QStringLiteral("Sorted "));
        QVERIFY(waitForCount(w));
        QVERIFY(asked);
        // The first click sorts descending, over every row (as text).
        QCOMPARE(w->lvResults->ItemText(1), QStringLiteral("99999"));
        QCOMPARE(w->lvResults->ItemText(kBigRows), QStringLiteral("1"));
        QCOMPARE(script.prompts().size(), 1);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().count('\n'), kBigRows + 1);
        delete w;
    }

    // A failure after some blocks were shown: the rows and columns shown
    // go, no count is given, and the error is reported as before.
    void errorWhileRowsArriveLeavesNoPartialResult()
    {
        auto conn = openWithBigTable();
        QPointer<frmGrid> w = new frmGrid;
        w->KillOnError = false;
        w->show();
        int shown = 0;
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, this, [&] { shown = w->lvResults->ListItemCount(); });
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        // abs() of the smallest integer fails when the row is read.
        w->ShowRec(QStringLiteral("SELECT id, CASE WHEN id < %1 THEN id ELSE abs(-9223372036854775807 - 1) END "
                                  "FROM big")
                       .arg(kBigRows - 10),
                   conn, QStringLiteral("Broken "));
        QVERIFY(QTest::qWaitFor([&] { return w->panelText(1).startsWith(QStringLiteral("Error: ")); }, 30000));
        QVERIFY(shown > 0);
        QCOMPARE(script.prompts().size(), 1);
        QVERIFY(script.prompts().first().text.startsWith(QStringLiteral("Error: ")));
        QCOMPARE(w->lvResults->ListItemCount(), 0);
        QCOMPARE(w->lvResults->model()->rowCount(), 0);
        QCOMPARE(w->lvResults->ColumnHeaderCount(), 0);
        QCOMPARE(w->panelText(3), QString());
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Broken [")));
        delete w;
    }

    // Closing the window while its rows arrive: the rest is dropped, and the
    // server and the connection serve the next window.
    void closingWhileRowsArriveIsSafe()
    {
        auto conn = openWithBigTable();
        QPointer<frmGrid> w = new frmGrid;
        w->show();
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, w, [&] { w->close(); });
        w->ShowRec(QStringLiteral("SELECT * FROM big"), conn, QStringLiteral("Closed "));
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 20000));

        QPointer<frmGrid> next = new frmGrid;
        next->show();
        next->ShowRec(QStringLiteral("SELECT count(*) AS n FROM big"), conn, QStringLiteral("Next "));
        QVERIFY(waitForCount(next));
        QCOMPARE(next->lvResults->ItemText(1), QString::number(kBigRows));
        delete next;
    }

    void spanColumns()
    {
        frmGrid w;
        for (int c = 0; c < 10; ++c)
            w.lvResults->AddColumnHeader(QStringLiteral("c%1").arg(c), 1000);
        w.lvResults->resize(rt::TwipsToPixelsX(6000), 100);
        w.SpanColomns(false);
        QCOMPARE(w.lvResults->ColumnHeaderWidth(1), 1000.0); // 570 twips a column: too narrow
        w.SpanColomns(true);
        QCOMPARE(w.lvResults->ColumnHeaderWidth(1), 570.0);
        w.lvResults->resize(rt::TwipsToPixelsX(9255), 100);
        w.SpanColomns(false);
        QCOMPARE(w.lvResults->ColumnHeaderWidth(10), 895.5);
    }

    // The panel's text shows as it stands: backslashes and braces included.
    void panelOpensTextWindow()
    {
        frmGrid w;
        w.show();
        const QString statement = QStringLiteral("SELECT '{a}\\b' FROM y WHERE p LIKE 'C:\\temp\\%'");
        w.setPanelText(1, statement);
        QLabel *panel = w.SB->findChildren<QLabel *>().first();
        QTest::mouseDClick(panel, Qt::LeftButton);
        frmTextOutput *text = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmTextOutput") && top->isVisible())
                text = qobject_cast<frmTextOutput *>(top);
        QVERIFY(text);
        QCOMPARE(text->txtResult->Text(), statement);
        delete text;
    }

    void filteredRecordsetStaysFiltered_data() { qwtest::addBackendRows(); }

    // The result window reads a copy of the recordset: the copy keeps the filter.
    void filteredRecordsetStaysFiltered()
    {
        QW_BACKEND_CONNECTION(connection, nextSqliteFile());
        auto conn = open(connection);
        auto rec = conn->Execute(QStringLiteral("SELECT 'TABLE' AS table_type, 't1' AS n UNION ALL "
                                                "SELECT 'VIEW', 'v1' UNION ALL SELECT 'TABLE', 't2'"));
        rec->setFilter(QStringLiteral("Table_Type='VIEW'"));
        frmHirarchy w;
        w.SetDataSourceRec(rec);
        QCOMPARE(w.mfg->Rows(), 2);
        QCOMPARE(w.mfg->TextMatrix(1, 2), QStringLiteral("v1"));
    }
};

QW_SERVER_TEST_MAIN(TestListGrid)
#include "tst_list_grid.moc"
