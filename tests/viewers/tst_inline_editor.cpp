// The inline table editor on real databases: edits stay pending until Save
// writes all of them in one transaction, a row changed by someone else or
// named by a Null key is refused, the window keeps its connection after the
// program opens another, closing asks about unsaved edits, and the record
// search finds, wraps and replaces.

#include "editor/FindDialogHook.h"
#include "editor/frmFind.h"
#include "platform/ado/Connection.h"
#include "platform/controls/Chart.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Interaction.h"
#include "session_state/ShellEvents.h"
#include "session_state/modMain.h"
#include "tests/platform/ado/AdoTestDb.h"
#include "tests/support/InlineEditing.h"
#include "tests/support/QwTest.h"
#include "tests/viewers/OpenCharts.h"
#include "viewers/DataGrid.h"
#include "viewers/frmChartSetup.h"
#include "viewers/frmInline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The rows of a table as "a|b|..." texts in key order.
QStringList rowsOf(ado::Connection &conn, const QString &sql)
{
    QStringList rows;
    ado::RecordsetPtr rs = conn.Execute(sql);
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->Fields().Count(); ++i) {
            const QVariant v = rs->Fields().Item(i).Value();
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

std::function<void(QDialog &)> find(const QString &criteria, const QString &replacement = {}, bool replaceAll = false)
{
    return [=](QDialog &d) {
        auto &f = static_cast<frmFind &>(d);
        f.cmbCri->setEditText(criteria);
        f.chkExact->setChecked(false);
        f.chkCase->setChecked(false);
        if (replaceAll) {
            f.cmbReplace->setEditText(replacement);
            f.cmdReplaceAll->click();
        } else {
            f.cmdFind->click();
        }
    };
}

std::shared_ptr<ado::Connection> openConnection(const QString &connectionString)
{
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connectionString);
    return conn;
}

} // namespace

class TestInlineEditor : public QObject {
    Q_OBJECT

    // A people table with three rows; its name.
    QString makePeople(adotest::TestDb &db)
    {
        const QString t = db.table(QStringLiteral("people"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), age INTEGER, note VARCHAR(40))").arg(t));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'Ann', 30, NULL), (2, 'Bob', 40, 'ab'), (3, 'Cy', 50, 'x')").arg(t));
        return t;
    }

    // An editor on a table, opened on the global connection as it is now.
    std::unique_ptr<frmInline> open(const QString &table)
    {
        auto w = std::make_unique<frmInline>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetSource(table);
        w->show();
        return w;
    }

private slots:
    void initTestCase() { RegisterFindDialog(); }
    void cleanup() { modMain::gConn.reset(); }

    void opensTheTableForEditing_data() { qwtest::addBackendRows(); }
    void opensTheTableForEditing()
    {
        ADOTEST_OPEN(db);
        const QString t = makePeople(db);
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        QCOMPARE(w->windowTitle(), t + QStringLiteral(" Table"));
        QCOMPARE(w->dg->Caption(), t);
        // Three records and the row for a new one; the grid fills the window.
        QCOMPARE(w->dg->tableModel()->rowCount(), 4);
        QCOMPARE(w->dg->tableModel()->cellText(1, 1), QStringLiteral("Bob"));
        QCOMPARE(w->dg->geometry(), w->rect());
        QVERIFY(!w->HasChanges());
        // A statement source: no table name, caption " Table".
        auto s = std::make_unique<frmInline>();
        s->SetSource(QString(), QStringLiteral("SELECT id, name FROM %1\r\n-- a comment\r\nWHERE id > 1").arg(t));
        QCOMPARE(s->windowTitle(), QStringLiteral(" Table"));
        QCOMPARE(s->dg->tableModel()->rowCount(), 3);
        // A source that cannot be opened leaves an empty window without a message.
        auto bad = std::make_unique<frmInline>();
        bad->SetSource(QStringLiteral("no_such_table"));
        QCOMPARE(bad->windowTitle(), QStringLiteral("no_such_table Table"));
        QCOMPARE(bad->dg->tableModel()->rowCount(), 0);
    }

    // Edits, a new row and a deleted row are written by Save in one batch;
    // a value that does not fit its column is refused in the grid.
    void saveWritesEveryEdit_data() { qwtest::addBackendRows(); }
    void saveWritesEveryEdit()
    {
        ADOTEST_OPEN(db);
        const QString t = makePeople(db);
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        QString status;
        QObject::connect(&ShellEvents::instance(), &ShellEvents::StatusText, w.get(), [&](const QString &s) { status = s; });
        qwtest::typeInto(*w, 0, 1, QStringLiteral("Anna"));
        QVERIFY(w->HasChanges());
        const int beeps = rt::BeepCount();
        qwtest::typeInto(*w, 1, 2, QStringLiteral("forty"));
        QCOMPARE(status, QStringLiteral("Error in data integrity"));
        QCOMPARE(rt::BeepCount(), beeps + 1);
        qwtest::typeInto(*w, 3, 0, QStringLiteral("4"));
        qwtest::typeInto(*w, 3, 1, QStringLiteral("Dee"));
        w->dg->selectRow(2);
        QTest::keyClick(w->dg, Qt::Key_Delete);
        // Nothing reached the database before Save.
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(t)),
                 QStringList({"1|Ann", "2|Bob", "3|Cy"}));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w->mnuSave();
        QCOMPARE(script.prompts().first().text, QStringLiteral("Changes to this table have been saved."));
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT id, name, age FROM %1 ORDER BY id").arg(t)),
                 QStringList({"1|Anna|30", "2|Bob|40", "4|Dee|NULL"}));
        QVERIFY(!w->HasChanges());
        // Closing after a save asks nothing.
        QVERIFY(w->close());
    }

    // Two editors on two connections change the same row: the second save
    // finds the row changed and is refused; nothing of its batch is written.
    void aRowChangedByAnotherIsNotOverwritten_data() { qwtest::addBackendRows(); }
    void aRowChangedByAnotherIsNotOverwritten()
    {
        ADOTEST_OPEN(db);
        const QString t = makePeople(db);
        modMain::gConn = openConnection(db.connectionString());
        auto first = open(t);
        modMain::gConn = openConnection(db.connectionString());
        auto second = open(t);
        qwtest::typeInto(*first, 0, 1, QStringLiteral("First"));
        qwtest::typeInto(*second, 2, 3, QStringLiteral("y"));
        qwtest::typeInto(*second, 0, 1, QStringLiteral("Second"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK).answerMsgBox(rt::vbOK);
        first->mnuSave();
        second->mnuSave();
        QVERIFY2(script.prompts().at(1).text.startsWith(QLatin1String("Row cannot be located for updating")),
                 qPrintable(script.prompts().at(1).text));
        QCOMPARE(script.prompts().at(1).title, QStringLiteral("Save"));
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT id, name, note FROM %1 ORDER BY id").arg(t)),
                 QStringList({"1|First|NULL", "2|Bob|ab", "3|Cy|x"}));
        // The refused edits stay pending; given up, the rest saves.
        QVERIFY(second->HasChanges());
        QCOMPARE(second->dg->tableModel()->cellText(0, 1), QStringLiteral("Second"));
    }

    // A table without a primary key whose unique index allows Null: a row
    // whose key is Null cannot be told from its namesakes and is refused.
    void aNullKeyIsRefused_data() { qwtest::addBackendRows(); }
    void aNullKeyIsRefused()
    {
        ADOTEST_OPEN(db);
        const QString t = db.table(QStringLiteral("coded"));
        db.exec(QStringLiteral("CREATE TABLE %1 (code VARCHAR(10), name VARCHAR(40))").arg(t));
        db.exec(QStringLiteral("CREATE UNIQUE INDEX %1_code ON %1 (code)").arg(t));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (NULL, 'a'), (NULL, 'b'), ('k', 'c')").arg(t));
        modMain::gConn = openConnection(db.connectionString());
        auto w = std::make_unique<frmInline>();
        w->SetSource(QString(), QStringLiteral("SELECT code, name FROM %1 ORDER BY name").arg(t));
        qwtest::typeInto(*w, 2, 1, QStringLiteral("C"));
        qwtest::typeInto(*w, 0, 1, QStringLiteral("A"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w->mnuSave();
        QVERIFY2(script.prompts().first().text.contains(QLatin1String("holds Null")), qPrintable(script.prompts().first().text));
        // The good edit of the same batch was rolled back with it.
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT code, name FROM %1 ORDER BY name").arg(t)),
                 QStringList({"NULL|a", "NULL|b", "k|c"}));
        QVERIFY(w->HasChanges());
    }

    // Only the edited cell is written: a time with microseconds in the
    // same row keeps every digit.
    void onlyEditedCellsAreWritten_data() { qwtest::addBackendRows(); }
    void onlyEditedCellsAreWritten()
    {
        ADOTEST_OPEN(db);
        const QString t = db.table(QStringLiteral("stamped"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(10), at TIMESTAMP)").arg(t));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'a', '2024-05-06 07:08:09.123456')").arg(t));
        const QStringList before = rowsOf(db.conn(), QStringLiteral("SELECT at FROM %1").arg(t));
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        qwtest::typeInto(*w, 0, 1, QStringLiteral("b"));
        // Opening the time's editor and leaving it as shown writes nothing.
        qwtest::typeInto(*w, 0, 2, w->dg->tableModel()->cellText(0, 2));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w->mnuSave();
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT at FROM %1").arg(t)), before);
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT name FROM %1").arg(t)), QStringList({"b"}));
    }

    // The program opens another connection: the editor keeps its own and
    // still saves there, when it is closed through the refresh.
    void editsSurviveAReconnection_data() { qwtest::addBackendRows(); }
    void editsSurviveAReconnection()
    {
        ADOTEST_OPEN(db);
        const QString t = makePeople(db);
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        qwtest::typeInto(*w, 1, 1, QStringLiteral("Robert"));
        modMain::gConn = openConnection(db.connectionString());
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        w->RefreshForm(QStringLiteral("Other"));
        QCOMPARE(script.prompts().first().title, QStringLiteral("Changes"));
        QCOMPARE(script.prompts().first().text, QStringLiteral("Changes have been made to this table and have not been "
                                                               "saved.\r\nWould you like to save before exiting?"));
        QCOMPARE(script.prompts().first().buttons, rt::vbYesNoCancel | rt::vbExclamation);
        QVERIFY(!w->isVisible());
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT name FROM %1 WHERE id = 2").arg(t)), QStringList({"Robert"}));
    }

    void theCloseQuestion_data() { qwtest::addBackendRows(); }
    void theCloseQuestion()
    {
        ADOTEST_OPEN(db);
        const QString t = makePeople(db);
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        qwtest::typeInto(*w, 0, 1, QStringLiteral("Zed"));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbCancel);
            QVERIFY(!w->close());
        }
        QVERIFY(w->HasChanges());
        // Yes with a save that fails keeps the window and the edit.
        db.exec(QStringLiteral("UPDATE %1 SET name = 'Changed' WHERE id = 1").arg(t));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
            QVERIFY(!w->close());
        }
        QCOMPARE(w->dg->tableModel()->cellText(0, 1), QStringLiteral("Zed"));
        // No gives the edits up and closes.
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbNo);
            QVERIFY(w->close());
        }
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT name FROM %1 WHERE id = 1").arg(t)), QStringList({"Changed"}));
    }

    void findWrapsAndReplaces_data() { qwtest::addBackendRows(); }
    void findWrapsAndReplaces()
    {
        ADOTEST_OPEN(db);
        const QString t = makePeople(db);
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        // From row 2 ("Bob", note "ab"): the hit, then on past the end and
        // round to the top without asking, since something was found.
        w->dg->setCurrentIndex(w->dg->tableModel()->index(1, 0));
        QList<QPoint> hits;
        const auto note = [&](std::function<void(QDialog &)> answer) {
            return [&hits, &w, answer](QDialog &d) {
                hits << QPoint(w->dg->currentIndex().column(), w->dg->currentIndex().row());
                answer(d);
            };
        };
        {
            rt::DialogScript script;
            script.answerModal(find(QStringLiteral("B")))
                .answerModal(note(find(QStringLiteral("B"))))
                .answerModal(note(find(QStringLiteral("B"))))
                .answerModal(note([](QDialog &d) { static_cast<frmFind &>(d).cmdCancel->click(); }));
            w->mnuFind();
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 0);
        }
        QCOMPARE(hits, QList<QPoint>({QPoint(1, 1), QPoint(3, 1), QPoint(1, 1)}));
        // Nothing found: asked whether to start at the top; No ends it.
        {
            rt::DialogScript script;
            script.answerModal(find(QStringLiteral("nowhere"))).answerMsgBox(rt::vbYes).answerMsgBox(rt::vbNo);
            w->mnuFind();
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).first().title, QStringLiteral("Find"));
        }
        // Replace all over a column with a Null cell: the Null stays Null.
        {
            rt::DialogScript script;
            script.answerModal(find(QStringLiteral("A"), QStringLiteral("<&>"), true));
            w->dg->setCurrentIndex(w->dg->tableModel()->index(0, 0));
            w->mnuFind();
        }
        QVERIFY(w->HasChanges());
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w->mnuSave();
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT name, note FROM %1 ORDER BY id").arg(t)),
                 QStringList({"<&>nn|NULL", "Bob|<&>b", "Cy|x"}));
    }

    // An empty "Find What" finds nothing: Replace All changes no cell (it
    // would put the replacement between every character), and a find
    // stops at no cell; both only ask whether to start at the top.
    void emptySearchChangesNothing_data() { qwtest::addBackendRows(); }
    void emptySearchChangesNothing()
    {
        ADOTEST_OPEN(db);
        const QString t = makePeople(db);
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        for (const bool replaceAll : {true, false}) {
            rt::DialogScript script;
            script.answerModal(find(QString(), QStringLiteral("X"), replaceAll)).answerMsgBox(rt::vbNo);
            w->mnuFind();
            QCOMPARE(script.pendingAnswers(), 0);
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 1);
        }
        QVERIFY(!w->HasChanges());
        QCOMPARE(w->dg->tableModel()->cellText(0, 1), QStringLiteral("Ann"));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            w->mnuSave();
        }
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT name, note FROM %1 ORDER BY id").arg(t)),
                 QStringList({"Ann|NULL", "Bob|ab", "Cy|x"}));
    }

    // The chart menu offers the grid's columns without the statement box and
    // charts the rows; a cancelled set-up opens no chart.
    void chartsItsRows_data() { qwtest::addBackendRows(); }
    void chartsItsRows()
    {
        ADOTEST_OPEN(db);
        const QString t = makePeople(db);
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        const auto choose = [](ChartFieldList *list, const QString &text) {
            list->clearSelection();
            list->findItems(text, Qt::MatchExactly).first()->setSelected(true);
        };
        QStringList offered;
        rt::DialogScript script;
        script.answerModal([&](QDialog &dialog) {
            auto &d = static_cast<frmChartSetup &>(dialog);
            offered = d.lvFields->Texts();
            QVERIFY(!d.chkShowSQL->isEnabled());
            QVERIFY(!d.chkShowSQL->isChecked());
            choose(d.lvFields, QStringLiteral("name"));
            d.cmdAddSeries_Click();
            choose(d.lvFields, QStringLiteral("age"));
            d.cmdAddData_Click();
            d.cmdOK->click();
        });
        w->mnuChart();
        QCOMPARE(offered, QStringList({"id", "name", "age", "note"}));
        QCOMPARE(openCharts().size(), 1);
        ctl::Chart &chart = *openCharts().first()->Chart;
        QCOMPARE(chart.RowCount(), 3);
        chart.SetRow(3);
        chart.SetColumn(1);
        QCOMPARE(chart.RowLabel(), QStringLiteral("Cy"));
        QCOMPARE(chart.Data(), 50.0);
        script.answerModal([](QDialog &d) { static_cast<frmChartSetup &>(d).cmdCancel->click(); });
        w->mnuChart();
        QCOMPARE(openCharts().size(), 1);
        qDeleteAll(openCharts());
    }

    // A name longer than any name buffer still finds the table's key: the
    // edit is written, with no complaint about key columns.
    void aVeryLongTableNameKeepsItsKey()
    {
        adotest::TestDb db(QStringLiteral("sqlite"));
        const QString t = QStringLiteral("long_") + QString(295, QLatin1Char('n'));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(10))").arg(t));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'before')").arg(t));
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        QCOMPARE(w->dg->tableModel()->cellText(0, 1), QStringLiteral("before"));
        qwtest::typeInto(*w, 0, 1, QStringLiteral("after"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w->mnuSave();
        QCOMPARE(script.prompts().value(0).text, QStringLiteral("Changes to this table have been saved."));
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT id, name FROM %1").arg(t)), QStringList({"1|after"}));
        db.exec(QStringLiteral("DROP TABLE %1").arg(t));
    }

    // SQLite's INTEGER holds 64 bits: a wide key still names its row, and a
    // wide value typed into a cell is written whole.
    void wideWholeNumbersSaveWhole()
    {
        adotest::TestDb db(QStringLiteral("sqlite"));
        const QString t = db.table(QStringLiteral("wide"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(10), n INTEGER)").arg(t));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1000000000000, 'before', 5)").arg(t));
        modMain::gConn = openConnection(db.connectionString());
        auto w = open(t);
        QCOMPARE(w->dg->tableModel()->cellText(0, 0), QStringLiteral("1000000000000"));
        qwtest::typeInto(*w, 0, 1, QStringLiteral("after"));
        qwtest::typeInto(*w, 0, 2, QStringLiteral("-9223372036854775807"));
        QCOMPARE(w->dg->tableModel()->cellText(0, 2), QStringLiteral("-9223372036854775807"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w->mnuSave();
        QCOMPARE(script.prompts().value(0).text, QStringLiteral("Changes to this table have been saved."));
        // Read as the database writes the numbers.
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT id || '|' || name || '|' || n FROM %1").arg(t)),
                 QStringList({"1000000000000|after|-9223372036854775807"}));
    }

    // A table in a second schema beside one of the same name: the editor
    // writes the one it shows.
    void aTableInAnotherSchema()
    {
        QW_REQUIRE_POSTGRES();
        adotest::TestDb db(QStringLiteral("postgres"));
        const QString schema = db.table(QStringLiteral("side"));
        const QString t = db.table(QStringLiteral("twin"));
        db.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(10))").arg(t));
        db.exec(QStringLiteral("CREATE TABLE %1.%2 (id INTEGER PRIMARY KEY, name VARCHAR(10))").arg(schema, t));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'public')").arg(t));
        db.exec(QStringLiteral("INSERT INTO %1.%2 VALUES (1, 'side')").arg(schema, t));
        modMain::gConn = openConnection(db.connectionString());
        // A name is the table's own, dots and all: the schema comes from the path.
        modMain::gConn->Execute(QStringLiteral("SET search_path TO %1, public").arg(schema));
        auto w = open(t);
        QCOMPARE(w->dg->tableModel()->cellText(0, 1), QStringLiteral("side"));
        qwtest::typeInto(*w, 0, 1, QStringLiteral("edited"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        w->mnuSave();
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT name FROM %1").arg(t)), QStringList({"public"}));
        QCOMPARE(rowsOf(db.conn(), QStringLiteral("SELECT name FROM %1.%2").arg(schema, t)), QStringList({"edited"}));
        db.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    }
};

QW_TEST_MAIN(TestInlineEditor)
#include "tst_inline_editor.moc"
