// The table transfer dialog driven as a user drives it: between a SQLite file
// as the current connection and the test PostgreSQL server (a second SQLite
// file where no server runs), every statement through the real recordset
// server.

#include "TransferFixture.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "tests/support/RecordingSession.h"
#include "session_state/WaitNotice.h"
#include "transfer/frmDTS.h"
#include "viewers/frmTextOutput.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

using transfertest::messages;
using transfertest::rowsOf;

namespace {

const QString kOtherName = QStringLiteral("other side");

int columnNamed(ctl::HFlexGrid *grid, const QString &name)
{
    for (int c = 1; c < grid->Cols(); ++c) {
        if (grid->TextMatrix(1, c) == name)
            return c;
    }
    return -1;
}

} // namespace

class TestTableTransfer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_otherCs;
    std::shared_ptr<ado::Connection> m_otherConn;

    // The other side: the test server when it runs, else a second file.
    void openOther()
    {
        m_otherCs = qwtest::postgresConnectionString();
        if (m_otherCs.isEmpty())
            m_otherCs = qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("other.db")));
        m_otherConn = std::make_shared<ado::Connection>();
        m_otherConn->Open(m_otherCs);
        modMain::gConns().Clear();
        modMain::gConns().Add(m_otherCs, kOtherName);
    }

    static void makeTables(ado::Connection &source, ado::Connection &destination)
    {
        transfertest::exec(source, {QStringLiteral("DROP TABLE IF EXISTS qw_tt_src"),
                                    QStringLiteral("CREATE TABLE qw_tt_src (id INTEGER, name VARCHAR(20), amount "
                                                   "NUMERIC(10,2), born DATE, ratio DOUBLE PRECISION)"),
                                    QStringLiteral("INSERT INTO qw_tt_src VALUES (1, 'a', 1.50, '2024-01-31', 0.5)"),
                                    QStringLiteral("INSERT INTO qw_tt_src VALUES (2, NULL, NULL, NULL, NULL)"),
                                    QStringLiteral("INSERT INTO qw_tt_src VALUES (3, 'it''s', -2.25, '1999-12-01', 1e10)")});
        transfertest::exec(destination,
                           {QStringLiteral("DROP TABLE IF EXISTS qw_tt_dst"),
                            QStringLiteral("CREATE TABLE qw_tt_dst (id INTEGER PRIMARY KEY, name VARCHAR(20), amount "
                                           "NUMERIC(10,2), born DATE, ratio DOUBLE PRECISION, note VARCHAR(20) DEFAULT "
                                           "'dflt', c1 VARCHAR(20), n1 DOUBLE PRECISION, n2 DOUBLE PRECISION, gone "
                                           "VARCHAR(20) DEFAULT 'kept')")});
    }

    // Chooses the other connection and both tables, as a user does.
    void choose(frmDTS &dlg, bool importMode, const QString &source = QStringLiteral("qw_tt_src"),
                const QString &destination = QStringLiteral("qw_tt_dst"))
    {
        rt::DialogScript script;
        transfertest::chooseTables(script, dlg, importMode, kOtherName, source, destination);
        QVERIFY(dlg.cmdNext->isEnabled());
    }

    // A transfer into the current connection from a SQLite file, as the
    // user picks it, with the dialog shown modally as the program shows it.
    // sourceTable: the statements that make the source's qw_tt_src.
    void chooseIntoTheSession(frmDTS &dlg, const QString &destination,
                              const QStringList &sourceTable = {QStringLiteral("CREATE TABLE qw_tt_src (n INTEGER)"),
                                                                QStringLiteral("INSERT INTO qw_tt_src VALUES (1), (2), (3)")})
    {
        const QString source = m_dir.filePath(QStringLiteral("into-session.db"));
        QFile::remove(source);
        ado::Connection file;
        file.Open(qwtest::sqliteConnectionString(source));
        transfertest::exec(file, sourceTable);
        modMain::gConns().Clear();
        modMain::gConns().Add(qwtest::sqliteConnectionString(source), kOtherName);
        dlg.SetMode(true);
        dlg.setWindowModality(Qt::ApplicationModal);
        dlg.show();
        choose(dlg, true, QStringLiteral("qw_tt_src"), destination);
    }

private slots:
    void initTestCase()
    {
        // Input for the modal dialog passes a wait, as in the program.
        modMain::WaitNotice::install();
    }

    void cleanup()
    {
        if (modMain::gConn && transfertest::isPostgres(modMain::gConn->ConnectionString()))
            transfertest::exec(*modMain::gConn, {QStringLiteral("ROLLBACK"), QStringLiteral("RESET ALL"),
                                                 QStringLiteral("DROP SCHEMA IF EXISTS transfer_session_test CASCADE")});
        modMain::gConn.reset();
        m_otherConn.reset();
        transfertest::logWindows();
    }

    // Without the other connection OK stays off, and its table button does nothing.
    void needsTheOtherConnection()
    {
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("alone.db"))), QString());
        frmDTS dlg;
        dlg.SetMode(false);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Data Transfer"));
        QCOMPARE(dlg.txtConn[0]->text(), QStringLiteral("Current Connection"));
        QVERIFY(!dlg.cmdGetConn[0]->isEnabled());
        QVERIFY(dlg.cmdGetConn[1]->isEnabled());
        QVERIFY(dlg.PB->isHidden());
        QCOMPARE(dlg.focusWidget(), dlg.cmdGetConn[1]);
        rt::DialogScript script;
        dlg.cmdGetTable[1]->click();
        dlg.txtTable[0]->setPlainText(QStringLiteral("anything"));
        QVERIFY(!dlg.cmdNext->isEnabled());
        QVERIFY(script.prompts().isEmpty());
    }

    // The table boxes give their room to the text: a scroll bar shows only
    // when there is something to scroll to.
    void tableBoxesScrollOnlyWhenTheTextOverflows()
    {
        frmDTS dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QPlainTextEdit *box = dlg.txtTable[0];
        box->setPlainText(QStringLiteral("orders"));
        qwtest::settle(&dlg);
        for (QPlainTextEdit *each : dlg.txtTable) {
            QVERIFY(!each->verticalScrollBar()->isVisible());
            QVERIFY(!each->horizontalScrollBar()->isVisible());
        }
        // Two short lines fit the box whole.
        box->setPlainText(QStringLiteral("SELECT *\nFROM orders"));
        qwtest::settle(&dlg);
        QVERIFY(!box->verticalScrollBar()->isVisible());
        box->setPlainText(QStringLiteral("SELECT a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w FROM orders"));
        qwtest::settle(&dlg);
        QVERIFY(box->horizontalScrollBar()->isVisible());
        box->setPlainText(QStringLiteral("SELECT\n*\nFROM\norders\nWHERE\n1 = 1\nORDER BY 1"));
        qwtest::settle(&dlg);
        QVERIFY(box->verticalScrollBar()->isVisible());
    }

    // A mixed table both ways, with NULL, text and number constants, a field
    // the source lacks, and the other connection's string never shown.
    void bothWays_data() { qwtest::addSwitchRows("importMode", "export to the other", "import from the other"); }
    void bothWays()
    {
        QFETCH(bool, importMode);
        openOther();
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("local.db"))), QString());
        ado::Connection &local = *modMain::gConn;
        makeTables(importMode ? *m_otherConn : local, importMode ? local : *m_otherConn);

        frmDTS dlg;
        dlg.SetMode(importMode);
        dlg.show();
        choose(dlg, importMode);
        QCOMPARE(dlg.txtConn[importMode ? 0 : 1]->text(), kOtherName);
        ctl::HFlexGrid *g = dlg.mfg;
        QCOMPARE(g->TextMatrix(0, 0), QStringLiteral("Source:"));
        QCOMPARE(g->TextMatrix(1, 0), QStringLiteral("Destination:"));
        QCOMPARE(g->Cols(), 11);
        QCOMPARE(g->Rows(), 6);
        QCOMPARE(g->TextMatrix(0, columnNamed(g, "name")), QStringLiteral("name"));
        QCOMPARE(g->TextMatrix(0, columnNamed(g, "note")), QString());
        QCOMPARE(g->TextMatrix(4, columnNamed(g, "name")), QStringLiteral("it's"));
        QCOMPARE(g->TextMatrix(4, 0), QStringLiteral("3"));

        {
            rt::DialogScript script;
            script.answerPopupMenu(QStringLiteral("mnuNull"));
            transfertest::rightPress(dlg.mfg, columnNamed(g, "note"));
            QCOMPARE(g->TextMatrix(0, columnNamed(g, "note")), QStringLiteral("NULL"));
            script.answerPopupMenu(QStringLiteral("mnuString")).answerInputBox(QStringLiteral("can't"));
            transfertest::rightPress(dlg.mfg, columnNamed(g, "c1"));
            // Cancel leaves the mapping as it was; an empty entry would not.
            script.answerPopupMenu(QStringLiteral("mnuNumeric")).cancelInputBox();
            transfertest::rightPress(dlg.mfg, columnNamed(g, "n1"));
            QCOMPARE(g->TextMatrix(0, columnNamed(g, "n1")), QString());
            script.answerPopupMenu(QStringLiteral("mnuNumeric"))
                .answerInputBox(QStringLiteral("12abc"))
                .answerMsgBox(rt::vbYes);
            transfertest::rightPress(dlg.mfg, columnNamed(g, "n1"));
            script.answerPopupMenu(QStringLiteral("mnuNumeric")).answerInputBox(QStringLiteral("1,000"));
            transfertest::rightPress(dlg.mfg, columnNamed(g, "n2"));
            QCOMPARE(messages(script),
                     QStringList{"The value you entered was invalid would you like to replace it with 12"});
            QCOMPARE(script.prompts(rt::PromptKind::InputBox).first().text,
                     QStringLiteral("Please enter the string you wish to append:"));
            QCOMPARE(script.prompts(rt::PromptKind::PopupMenu).first().text, QStringLiteral("Map File Column note to:"));
        }
        QCOMPARE(g->TextMatrix(0, columnNamed(g, "c1")), QStringLiteral("'can''t'"));
        QCOMPARE(g->TextMatrix(2, columnNamed(g, "c1")), QStringLiteral("can't"));
        QCOMPARE(g->TextMatrix(0, columnNamed(g, "n1")), QStringLiteral("12"));
        QCOMPARE(g->TextMatrix(0, columnNamed(g, "n2")), QStringLiteral("1000"));
        // A mapping naming a field the source does not have: the column
        // keeps its default.
        g->SetTextMatrix(0, columnNamed(g, "gone"), QStringLiteral("nosuch"));

        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        const QString closing =
            (importMode ? QStringLiteral("Import Complate. 3 records have been imported.")
                        : QStringLiteral("Export Complate.3 records have been exported."))
            + QStringLiteral(" 0 rejected, 3 values left out.");
        QCOMPARE(messages(script), (QStringList{"Tolerable errors occurred. You you like to view the log?", closing}));
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).last().title,
                 importMode ? QStringLiteral("Import") : QStringLiteral("Export"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const QStringList logs = transfertest::logWindows();
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].count(QStringLiteral("Error [")), 3);
        QVERIFY(logs[0].contains(QStringLiteral("nosuch")));
        for (const rt::Prompt &p : script.prompts())
            QVERIFY(!p.text.contains(m_otherCs));

        ado::Connection &destination = importMode ? local : *m_otherConn;
        QCOMPARE(rowsOf(destination, QStringLiteral("SELECT id, name, note, c1, n1, n2, gone FROM qw_tt_dst ORDER BY id")),
                 (QStringList{"1|a|<null>|can't|12|1000|kept", "2|<null>|<null>|can't|12|1000|kept",
                              "3|it's|<null>|can't|12|1000|kept"}));
        ado::RecordsetPtr rs =
            destination.Execute(QStringLiteral("SELECT amount, born, ratio FROM qw_tt_dst ORDER BY id"));
        QCOMPARE(rs->Fields()[0].Value().toDouble(), 1.5);
        QCOMPARE(rs->Fields()[1].Value().toString(), QStringLiteral("2024-01-31"));
        QCOMPARE(rs->Fields()[2].Value().toDouble(), 0.5);
        rs->MoveNext();
        QVERIFY(rs->Fields()[0].Value().isNull());
        rs->MoveNext();
        QCOMPARE(rs->Fields()[0].Value().toDouble(), -2.25);
        QCOMPARE(rs->Fields()[2].Value().toDouble(), 1e10);
    }

    // Tables named with dots and dashes are the tables named: the rows go
    // from the one to the other, and the plain table their names spell is
    // left alone.
    void dottedNames()
    {
        openOther();
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("dotted.db"))), QString());
        const QString destination = (qwtest::postgresConnectionString().isEmpty() ? QStringLiteral("main")
                                                                                  : QStringLiteral("public")) +
                                    QStringLiteral(".qw_tt_victim");
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP TABLE IF EXISTS \"qw.tt--src\""),
                            QStringLiteral("CREATE TABLE \"qw.tt--src\" (id INTEGER, name VARCHAR(20))"),
                            QStringLiteral("INSERT INTO \"qw.tt--src\" VALUES (1, 'a'), (2, 'b')")});
        transfertest::exec(*m_otherConn,
                           {QStringLiteral("DROP TABLE IF EXISTS qw_tt_victim"),
                            QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(destination),
                            QStringLiteral("CREATE TABLE qw_tt_victim (id INTEGER, name VARCHAR(20))"),
                            QStringLiteral("INSERT INTO qw_tt_victim VALUES (9, 'kept')"),
                            QStringLiteral("CREATE TABLE \"%1\" (id INTEGER, name VARCHAR(20))").arg(destination)});
        frmDTS dlg;
        dlg.SetMode(false);
        dlg.show();
        choose(dlg, false, QStringLiteral("qw.tt--src"), destination);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Export Complate.2 records have been exported."});
        QCOMPARE(rowsOf(*m_otherConn, QStringLiteral("SELECT id, name FROM \"%1\" ORDER BY id").arg(destination)),
                 (QStringList{"1|a", "2|b"}));
        QCOMPARE(rowsOf(*m_otherConn, QStringLiteral("SELECT id, name FROM qw_tt_victim")), QStringList{"9|kept"});
        transfertest::exec(*m_otherConn, {QStringLiteral("DROP TABLE qw_tt_victim"),
                                          QStringLiteral("DROP TABLE \"%1\"").arg(destination)});
    }

    // SQLite's INTEGER holds 64 bits: wide values preview and arrive whole
    // in a bigint column.
    void wideWholeNumbersArriveWhole()
    {
        openOther();
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("wide.db"))), QString());
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("CREATE TABLE qw_tt_wide (id INTEGER, n INTEGER)"),
                            QStringLiteral("INSERT INTO qw_tt_wide VALUES (1, 1000000000000), (2, -9223372036854775808)")});
        transfertest::exec(*m_otherConn, {QStringLiteral("DROP TABLE IF EXISTS qw_tt_wide_dst"),
                                          QStringLiteral("CREATE TABLE qw_tt_wide_dst (id INTEGER, n BIGINT)")});
        const auto drop = qScopeGuard([this] { transfertest::exec(*m_otherConn, {QStringLiteral("DROP TABLE qw_tt_wide_dst")}); });
        frmDTS dlg;
        dlg.SetMode(false);
        dlg.show();
        choose(dlg, false, QStringLiteral("qw_tt_wide"), QStringLiteral("qw_tt_wide_dst"));
        QCOMPARE(dlg.mfg->TextMatrix(2, columnNamed(dlg.mfg, "n")), QStringLiteral("1000000000000"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Export Complate.2 records have been exported."});
        QCOMPARE(rowsOf(*m_otherConn, QStringLiteral("SELECT id, CAST(n AS TEXT) FROM qw_tt_wide_dst ORDER BY id")),
                 (QStringList{"1|1000000000000", "2|-9223372036854775808"}));
    }

    // A source table of one name in two schemas, the picked one off the
    // search path: the preview and the transfer read that one.
    void sourceInAnotherSchema()
    {
        QW_REQUIRE_POSTGRES();
        openOther();
        transfertest::openGlobal(qwtest::postgresConnectionString(), QStringLiteral("qw_tt_path"));
        transfertest::exec(*modMain::gConn,
                           {QStringLiteral("DROP SCHEMA IF EXISTS qw_tt_off CASCADE"), QStringLiteral("CREATE SCHEMA qw_tt_off"),
                            QStringLiteral("CREATE TABLE qw_tt_src (id INTEGER, name VARCHAR(20))"),
                            QStringLiteral("INSERT INTO qw_tt_src VALUES (1, 'on the path')"),
                            QStringLiteral("CREATE TABLE qw_tt_off.qw_tt_src (id INTEGER, name VARCHAR(20))"),
                            QStringLiteral("INSERT INTO qw_tt_off.qw_tt_src VALUES (2, 'off the path'), (3, 'off too')")});
        makeTables(*m_otherConn, *m_otherConn);
        transfertest::exec(*m_otherConn, {QStringLiteral("DROP TABLE qw_tt_src")});
        const auto dropSchema = qScopeGuard(
            [] { transfertest::exec(*modMain::gConn, {QStringLiteral("DROP SCHEMA qw_tt_off CASCADE")}); });
        frmDTS dlg;
        dlg.SetMode(false);
        dlg.show();
        choose(dlg, false, QStringLiteral("qw_tt_off.qw_tt_src"));
        QCOMPARE(dlg.txtTable[0]->toPlainText(), QStringLiteral("qw_tt_off.qw_tt_src"));
        QCOMPARE(dlg.mfg->TextMatrix(2, columnNamed(dlg.mfg, "name")), QStringLiteral("off the path"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Export Complate.2 records have been exported."});
        QCOMPARE(rowsOf(*m_otherConn, QStringLiteral("SELECT id, name FROM qw_tt_dst ORDER BY id")),
                 (QStringList{"2|off the path", "3|off too"}));
    }

    // Tolerance 1 ends at the second error and takes back what was written;
    // a failing source ends the transfer whatever the tolerance; no mapped
    // column copies nothing.
    void endings()
    {
        openOther();
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("end.db"))), QString());
        makeTables(*modMain::gConn, *m_otherConn);
        transfertest::exec(*modMain::gConn, {QStringLiteral("INSERT INTO qw_tt_src VALUES (1, 'again', 0, NULL, 0)"),
                                             QStringLiteral("INSERT INTO qw_tt_src VALUES (2, 'again', 0, NULL, 0)")});
        frmDTS dlg;
        dlg.SetMode(false);
        dlg.show();
        choose(dlg, false);
        dlg.txtErrorCount->setText(QStringLiteral("1"));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbNo);
            dlg.cmdNext->click();
            QCOMPARE(messages(script), QStringList{"Too many errors occurred. You you like to view the log?"});
            QVERIFY(dlg.isVisible() && dlg.isEnabled());
            QVERIFY(dlg.PB->isHidden());
            QCOMPARE(rowsOf(*m_otherConn, QStringLiteral("SELECT id FROM qw_tt_dst")), QStringList{});
        }
        {
            dlg.txtErrorCount->setText(QStringLiteral("-1"));
            dlg.txtTable[0]->setPlainText(QStringLiteral("SELECT missing_col FROM qw_tt_nowhere"));
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            dlg.cmdNext->click();
            QVERIFY2(messages(script).value(0).contains(QStringLiteral("qw_tt_nowhere")), qPrintable(messages(script).join('|')));
            QVERIFY(dlg.isVisible());
        }
        {
            dlg.txtTable[0]->setPlainText(QStringLiteral("qw_tt_src"));
            for (int c = 1; c < dlg.mfg->Cols(); ++c)
                dlg.mfg->SetTextMatrix(0, c, QString());
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            dlg.cmdNext->click();
            QCOMPARE(messages(script), QStringList{"Export Complate.0 records have been exported."});
        }
    }

    // Without a transaction nothing written can be taken back, so a transfer
    // ended by its tolerance writes no row after the error that ended it.
    void withoutATransactionStopsAtTheError()
    {
        openOther();
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("no-trans.db"))),
                                 QString());
        makeTables(*m_otherConn, *modMain::gConn);
        transfertest::exec(*modMain::gConn, {QStringLiteral("INSERT INTO qw_tt_dst (id) VALUES (1)"),
                                             QStringLiteral("INSERT INTO qw_tt_dst (id) VALUES (2)")});
        frmDTS dlg;
        dlg.SetMode(true);
        dlg.show();
        choose(dlg, true);
        dlg.txtErrorCount->setText(QStringLiteral("1"));
        // The connection's own transaction leaves the transfer none of its own.
        modMain::gConn->BeginTrans();
        const auto rollback = qScopeGuard([] { modMain::gConn->RollbackTrans(); });
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbNo);
        dlg.cmdNext->click();
        QCOMPARE(messages(script).value(1), QStringLiteral("Too many errors occurred. You you like to view the log?"));
        QCOMPARE(rowsOf(*modMain::gConn, QStringLiteral("SELECT id, name FROM qw_tt_dst ORDER BY id")),
                 (QStringList{"1|<null>", "2|<null>"}));
    }

    // A transfer whose every row is refused is told as the failure it is,
    // and the dialog stays open; the next try on the same connection
    // refuses only the rows that fail again.
    void nothingWrittenIsAFailure()
    {
        openOther();
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("refused.db"))), QString());
        makeTables(*modMain::gConn, *m_otherConn);
        transfertest::exec(*m_otherConn, {QStringLiteral("INSERT INTO qw_tt_dst (id) VALUES (1)"),
                                          QStringLiteral("INSERT INTO qw_tt_dst (id) VALUES (2)"),
                                          QStringLiteral("INSERT INTO qw_tt_dst (id) VALUES (3)")});
        frmDTS dlg;
        dlg.SetMode(false);
        dlg.show();
        choose(dlg, false);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbNo);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Export failed: none of the 3 records could be written, so nothing "
                                               "was stored. Would you like to view the log?"});
        QCOMPARE(script.prompts().first().icon(), int(rt::vbExclamation));
        QVERIFY(dlg.isVisible() && dlg.isEnabled());
        QCOMPARE(rowsOf(*m_otherConn, QStringLiteral("SELECT id, name FROM qw_tt_dst ORDER BY id")),
                 (QStringList{"1|<null>", "2|<null>", "3|<null>"}));

        // Once the way is free for one row, OK again writes it on the same
        // connection, the other rows refused as before.
        transfertest::exec(*m_otherConn, {QStringLiteral("DELETE FROM qw_tt_dst WHERE id = 1")});
        rt::DialogScript again;
        again.answerMsgBox(rt::vbNo).answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(again), (QStringList{"Tolerable errors occurred. You you like to view the log?",
                                               "Export Complate.1 record have been exported. 2 rejected, 0 "
                                               "values left out."}));
        QCOMPARE(rowsOf(*m_otherConn, QStringLiteral("SELECT id, name FROM qw_tt_dst ORDER BY id")),
                 (QStringList{"1|a", "2|<null>", "3|<null>"}));
    }

    // The preview asks for 50 rows in the forms other databases take first,
    // then with LIMIT, which SQLite and PostgreSQL take; a query source gets
    // an alias.
    void previewForms()
    {
        openOther();
        qwtest::RecordingScope recording;
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("forms.db"))), QString());
        makeTables(*modMain::gConn, *m_otherConn);
        frmDTS dlg;
        dlg.SetMode(false);
        dlg.show();
        choose(dlg, false);
        const QString from = QStringLiteral(" FROM qw_tt_src");
        QStringList forms;
        for (const QString &sql : recording.script().statements()) {
            if (sql.startsWith(QStringLiteral("SELECT")) && sql.contains(from) && !sql.contains(QStringLiteral("1=0")))
                forms << sql;
        }
        QCOMPARE(forms, (QStringList{"SELECT Top 50 *" + from, "SELECT *" + from + " WHERE Rownum < 50",
                                     "SELECT *" + from + " LIMIT 50"}));
        recording.script().clear();
        dlg.txtTable[0]->setPlainText(QStringLiteral("SELECT id AS name FROM qw_tt_src"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dlg.txtTable[0], &out);
        QVERIFY(recording.script().statements().contains(
            QStringLiteral("SELECT * FROM (SELECT id AS name FROM qw_tt_src) q LIMIT 50")));
        QCOMPARE(dlg.mfg->TextMatrix(2, columnNamed(dlg.mfg, "name")), QStringLiteral("1"));
    }

    // Rows transferred into the current connection are written in the
    // user's own session: a setting its trigger reads, its read-only state;
    // and a transaction the user began there is neither ended nor joined.
    void intoTheUsersSession_data()
    {
        QTest::addColumn<QStringList>("session");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("custom setting read by a trigger")
            << QStringList{"SET myapp.username = 'alice'"} << QStringLiteral("Import Complate. 3 records have been imported.")
            << QStringList{"1|alice", "2|alice", "3|alice"};
        QTest::newRow("read-only session")
            << QStringList{"SET default_transaction_read_only = on"}
            << QStringLiteral("ERROR: cannot execute INSERT in a read-only transaction") << QStringList{};
        QTest::newRow("the user's own transaction")
            << QStringList{"BEGIN", "INSERT INTO qw_tt_mine VALUES (99)"}
            << QStringLiteral("A transaction is open on this connection") << QStringList{};
    }
    void intoTheUsersSession()
    {
        QFETCH(QStringList, session);
        QFETCH(QString, told);
        QFETCH(QStringList, stored);
        QW_REQUIRE_POSTGRES();
        transfertest::openGlobal(qwtest::postgresConnectionString(), QStringLiteral("transfer_session_test"));
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE qw_tt_mine (n int)"),
                                  QStringLiteral("CREATE TABLE qw_tt_in (n int, who text)"),
                                  QStringLiteral("CREATE FUNCTION qw_tt_who() RETURNS trigger LANGUAGE plpgsql AS "
                                                 "$$BEGIN NEW.who := current_setting('myapp.username', true); "
                                                 "RETURN NEW; END$$"),
                                  QStringLiteral("CREATE TRIGGER qw_tt_who BEFORE INSERT ON qw_tt_in FOR EACH ROW "
                                                 "EXECUTE FUNCTION qw_tt_who()")});
        frmDTS dlg;
        chooseIntoTheSession(dlg, QStringLiteral("qw_tt_in"));
        transfertest::exec(conn, session);
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QVERIFY2(messages(script).value(0).startsWith(told), qPrintable(messages(script).value(0)));
        transfertest::exec(conn, {QStringLiteral("ROLLBACK"), QStringLiteral("RESET ALL"),
                                  QStringLiteral("SET search_path TO transfer_session_test")});
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT n, who FROM qw_tt_in ORDER BY n")), stored);
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT n FROM qw_tt_mine")), QStringList{});
    }

    // A value the database refuses as its column's type reads it leaves that
    // column of the row to its default and is one error against the
    // tolerance, logged with the database's own message; a row it still
    // refuses without them is one error more. The rows stored are those the
    // session's own INSERTs store for the rows with those values left out.
    void refusedValuesLeaveTheirColumns_data()
    {
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("logged");
        const QStringList entries{"Record 2: |is out of range for type integer|field n was left out",
                                  "Record 3: |numeric field overflow|field amount was left out",
                                  "Record 4: |value too long for type character varying(3)|field code was left out",
                                  "Record 5: |value for domain positive violates check constraint|field p was left out",
                                  "Record 6: |is out of range for type integer|field n was left out",
                                  "Record 6: |value for domain positive violates check constraint|field p was left out",
                                  "Record 7: |duplicate key value violates unique constraint",
                                  "Record 8: |value too long for type character varying(3)|field code was left out",
                                  "Record 8: |duplicate key value violates unique constraint"};
        const QStringList completed{"Tolerable errors occurred. You you like to view the log?",
                                    "Import Complate. 7 records have been imported. 2 rejected, 7 values left out."};
        const QStringList tooMany{"Too many errors occurred. You you like to view the log?"};
        QTest::newRow("-1 goes on") << "-1" << completed << true << entries;
        QTest::newRow("0 goes on") << "0" << completed << true << entries;
        QTest::newRow("2 stops at the third") << "2" << tooMany << false << entries.mid(0, 3);
    }
    void refusedValuesLeaveTheirColumns()
    {
        QFETCH(QString, tolerance);
        QFETCH(QStringList, told);
        QFETCH(bool, stored);
        QFETCH(QStringList, logged);
        QW_REQUIRE_POSTGRES();
        transfertest::openGlobal(qwtest::postgresConnectionString(), QStringLiteral("transfer_session_test"));
        ado::Connection &conn = *modMain::gConn;
        const QStringList columns{"id", "n", "amount", "code", "p"};
        // Rows 7 and 8 repeat the key of row 1.
        const QList<QStringList> rows{{"1", "1", "1.5", "abc", "1"},           {"2", "99999999999", "2.5", "ab", "2"},
                                      {"3", "3", "12345.678", "c", "3"},       {"4", "4", "4", "long", "4"},
                                      {"5", "5", "5", "d", "-5"},              {"6", "99999999999", "6", "e", "-6"},
                                      {"1", "7", "7", "f", "7"},               {"1", "8", "8", "long", "8"},
                                      {"9", "9", "9", "h", "9"}};
        const QList<QStringList> refused{{}, {"n"}, {"amount"}, {"code"}, {"p"}, {"n", "p"}, {}, {"code"}, {}};
        QStringList source{QStringLiteral("CREATE TABLE qw_tt_src (id INTEGER, n INTEGER, amount DOUBLE PRECISION, "
                                          "code TEXT, p INTEGER)")};
        for (const QStringList &row : rows)
            source << QStringLiteral("INSERT INTO qw_tt_src VALUES (%1, %2, %3, '%4', %5)")
                          .arg(row[0], row[1], row[2], row[3], row[4]);
        const auto freshTable = [&] {
            transfertest::exec(conn, {QStringLiteral("DROP TABLE IF EXISTS qw_tt_in"),
                                      QStringLiteral("DROP DOMAIN IF EXISTS positive"),
                                      QStringLiteral("CREATE DOMAIN positive AS int CHECK (VALUE > 0)"),
                                      QStringLiteral("CREATE TABLE qw_tt_in (id int PRIMARY KEY, n int DEFAULT 7, "
                                                     "amount numeric(5,2), code varchar(3) DEFAULT 'dft', "
                                                     "p positive)")});
        };
        const QString read = QStringLiteral("SELECT id, n, amount, code, p FROM qw_tt_in ORDER BY id");

        freshTable();
        frmDTS dlg;
        chooseIntoTheSession(dlg, QStringLiteral("qw_tt_in"), source);
        dlg.txtErrorCount->setText(tolerance);
        rt::DialogScript script;
        for (const QString &text : told)
            script.answerMsgBox(text.contains(QLatin1Char('?')) ? rt::vbYes : rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), told);
        const QStringList logs = transfertest::logWindows();
        QCOMPARE(logs.size(), 1);
        const QStringList entries = logs[0].split(QStringLiteral("\r\n\r\nError ["), Qt::SkipEmptyParts);
        const QString amiss = transfertest::entriesDiffer(entries, logged);
        QVERIFY2(amiss.isEmpty(), qPrintable(amiss));
        const QStringList transferred = rowsOf(conn, read);

        freshTable();
        if (stored)
            transfertest::insertLeavingOut(conn, QStringLiteral("qw_tt_in"), columns, rows, refused);
        QCOMPARE(transferred, rowsOf(conn, read));
    }

    // While a transfer waits inside the database, a second OK starts
    // nothing, and Escape asks whether to cancel it: Yes stops its
    // statement in the session, nothing of it is stored, and the dialog
    // closes once it has ended.
    void runningTransferAsksBeforeClosing()
    {
        QW_REQUIRE_POSTGRES();
        const QString cs = qwtest::postgresConnectionString();
        transfertest::openGlobal(cs, QStringLiteral("transfer_session_test"));
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE qw_tt_in (n int)")});
        const transfertest::RowsWaitForLock waiting(conn, cs, QStringLiteral("qw_tt_in"));
        frmDTS dlg;
        chooseIntoTheSession(dlg, QStringLiteral("qw_tt_in"));
        bool held = false;
        QTimer::singleShot(500, &dlg, [&] {
            held = !dlg.cmdNext->isEnabled() && !dlg.txtTable[0]->isEnabled() && dlg.cmdCancel->isEnabled();
            dlg.cmdNext_Click();
            QTest::keyClick(&dlg, Qt::Key_Escape);
            held = held && dlg.isVisible();
        });
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QVERIFY(held);
        QCOMPARE(messages(script), (QStringList{"The import is still running. Do you want to cancel it?",
                                                "The import was cancelled, and nothing of it was stored."}));
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT count(*) FROM qw_tt_in")), QStringList{"0"});
        QVERIFY(!dlg.isVisible());
    }
};

QW_SERVER_TEST_MAIN(TestTableTransfer)
#include "tst_table_transfer.moc"
