// The syntax check (F7): statements compiled without running (PostgreSQL's
// parser and EXPLAIN, SQLite's compiler, a server's no-execute switch), or
// on other databases probed in a transaction that is rolled back, with an
// RTF error log of the failures.

#include "editor/frmSQL.h"
#include "editor/modSQLMaipulation_Analysis.h"
#include "platform/ado/Connection.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"
#include "tests/support/RecordingSession.h"
#include "viewers/frmTextOutput.h"

using qwtest::ScriptedAnswer;

namespace {

const QString kNoErrors = QStringLiteral("Syntax check complate. No sytax errors found.");

// The error log windows open now.
QList<frmTextOutput *> logWindows()
{
    QList<frmTextOutput *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *log = qobject_cast<frmTextOutput *>(w); log && log->isVisible())
            found.append(log);
    return found;
}

void closeLogs()
{
    for (frmTextOutput *log : logWindows())
        log->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestSyntaxCheck : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Checks text in an editor; the prompts it showed.
    QList<rt::Prompt> check(const QString &text, int answers = 0)
    {
        frmSQL editor;
        editor.Form_Load();
        editor.show();
        editor.txtSQL->SetText(text);
        editor.txtSQL->SetSelStart(0);
        editor.txtSQL->SetSelLength(editor.txtSQL->TextLength());
        rt::DialogScript script;
        for (int i = 0; i < answers; ++i)
            script.answerMsgBox(rt::vbOK);
        QTest::keyClick(editor.txtSQL, Qt::Key_F7);
        return script.prompts();
    }

private slots:
    void initTestCase() { syntaxcolours::fill(); }

    void cleanup()
    {
        closeLogs();
        modMain::gConn.reset();
    }

    void probe_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("probe");
        QTest::newRow("plain") << "SELECT 1" << "SELECT * FROM (SELECT 1\r\n) qw_probe WHERE 1=0";
        QTest::newRow("closing semicolon") << "SELECT 1; " << "SELECT * FROM (SELECT 1 \r\n) qw_probe WHERE 1=0";
        QTest::newRow("trailing comment") << "SELECT 1; -- one"
                                          << "SELECT * FROM (SELECT 1 -- one\r\n) qw_probe WHERE 1=0";
        QTest::newRow("semicolon in a literal stays") << "SELECT ';'"
                                                      << "SELECT * FROM (SELECT ';'\r\n) qw_probe WHERE 1=0";
    }

    void probe()
    {
        QFETCH(QString, statement);
        QFETCH(QString, probe);
        QCOMPARE(modSQLMaipulation::ZeroRowProbe(statement), probe);
    }

    void onRealDatabases_data() { qwtest::addBackendRows(); }

    // Neither SQLite nor PostgreSQL knows the no-execute switch: their own
    // compilers check the statements, which never run.
    void onRealDatabases()
    {
        QW_BACKEND_CONNECTION(connectionString, qwtest::copySampleDb(m_dir.path()));
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(connectionString);
        ado::Connection &db = *modMain::gConn;
        db.Execute(QStringLiteral("DROP TABLE IF EXISTS syn_t"));
        db.Execute(QStringLiteral("CREATE TABLE syn_t (a INTEGER)"));
        db.Execute(QStringLiteral("INSERT INTO syn_t VALUES (1)"));

        // Blank text, and a SELECT with its closing semicolon.
        QList<rt::Prompt> prompts = check(QStringLiteral("  \r\n\r\n  "), 1);
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().text, kNoErrors);
        QCOMPARE(prompts.first().title, QStringLiteral("Syntax Check"));
        prompts = check(QStringLiteral("SELECT 1;"), 1);
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().text, kNoErrors);
        QVERIFY(logWindows().isEmpty());

        // The second of three statements wrong: one entry, for it.
        prompts = check(QStringLiteral("SELECT a FROM syn_t\r\n\r\nSELECT a FROM no_such_table\r\n\r\nSELECT 2 AS b"));
        QVERIFY(prompts.isEmpty());
        QCOMPARE(logWindows().size(), 1);
        frmTextOutput *log = logWindows().first();
        QCOMPARE(log->windowTitle(), QStringLiteral("Error Log"));
        const QString shown = log->txtResult->Text();
        QCOMPARE(shown.count(QStringLiteral("no_such_table")), 2);
        QVERIFY(!shown.contains(QStringLiteral("syn_t")));
        QVERIFY2(shown.endsWith(QStringLiteral("\r\n SELECT a FROM no_such_table\r\n")), qPrintable(shown));
        closeLogs();

        // An UPDATE and a DROP are checked, not run; the session goes on.
        prompts = check(QStringLiteral("UPDATE syn_t SET a = 5\r\n\r\nDROP TABLE syn_t"), 1);
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().text, kNoErrors);
        ado::RecordsetPtr rec = db.Execute(QStringLiteral("SELECT a FROM syn_t"));
        QCOMPARE(rec->Fields().Item(0).Value().toInt(), 1);

        // Transaction control is checked like any statement: nothing ends.
        prompts = check(QStringLiteral("DROP TABLE syn_t; COMMIT;\r\n\r\nSELECT a FROM syn_t"), 1);
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().text, kNoErrors);
        rec = db.Execute(QStringLiteral("SELECT a FROM syn_t"));
        QCOMPARE(rec->Fields().Item(0).Value().toInt(), 1);

        // A table the text makes before it uses it: the use is not called
        // wrong. PostgreSQL's parser reads it; SQLite cannot compile it
        // before the table exists, and says it cannot check it.
        const bool postgres = backend == QLatin1String("postgres");
        prompts = check(QStringLiteral("CREATE TABLE syn_new (a INTEGER);\r\nINSERT INTO syn_new VALUES (1)"),
                        postgres ? 1 : 0);
        if (postgres) {
            QCOMPARE(prompts.size(), 1);
            QCOMPARE(prompts.first().text, kNoErrors);
        } else {
            QVERIFY(prompts.isEmpty());
            QCOMPARE(logWindows().size(), 1);
            QVERIFY(logWindows().first()->txtResult->Text().startsWith(QStringLiteral(" Cannot check this statement.")));
            closeLogs();
        }
        QVERIFY_THROWS_EXCEPTION(rt::Error, db.Execute(QStringLiteral("SELECT a FROM syn_new")));
        db.Execute(QStringLiteral("DROP TABLE syn_t"));
    }

    void transactionControl_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("control");
        QTest::newRow("commit after a drop") << "DROP TABLE t; COMMIT;" << true;
        QTest::newRow("end on its own line") << "UPDATE t SET a = 1;\r\nend" << true;
        QTest::newRow("begin first") << "BEGIN; UPDATE t SET a = 1" << true;
        QTest::newRow("savepoint") << "savepoint s1; update t set a = 1" << true;
        QTest::newRow("rollback to a savepoint") << "UPDATE t SET a = 1; ROLLBACK TO SAVEPOINT s1" << true;
        QTest::newRow("start transaction") << "START TRANSACTION; DELETE FROM t" << true;
        QTest::newRow("release") << "DELETE FROM t; RELEASE s1" << true;
        QTest::newRow("case ... end") << "SELECT CASE WHEN a = 1 THEN 2 END FROM t" << false;
        QTest::newRow("words in literals and comments") << "SELECT 'COMMIT' -- ; COMMIT\r\n/* ; END */" << false;
        QTest::newRow("quoted name") << "UPDATE \"commit\" SET a = 1; UPDATE [end] SET a = 2" << false;
        QTest::newRow("trigger body") << "CREATE TRIGGER tr AFTER INSERT ON t BEGIN DELETE FROM u; END;" << false;
        QTest::newRow("function body with END IF")
            << "CREATE FUNCTION f() RETURNS int AS $$ BEGIN IF true THEN RETURN 1; END IF; RETURN 2; END $$ "
               "LANGUAGE plpgsql"
            << false;
        QTest::newRow("commit inside a body") << "CREATE PROCEDURE p() AS $$ BEGIN DELETE FROM t; COMMIT; END $$"
                                             << true;
        QTest::newRow("prepared statement") << "PREPARE q AS SELECT 1" << false;
    }

    void transactionControl()
    {
        QFETCH(QString, block);
        QFETCH(bool, control);
        QCOMPARE(modSQLMaipulation::HoldsTransactionControl(block), control);
    }

    // The dialect comes from the name the driver reports, never from the
    // connection string: a file named "storage.db" is SQLite, whose UPDATE
    // is checked and rolled back.
    void dialectFromTheDriver()
    {
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("storage.db"))));
        QVERIFY(!modMain::IsOracle());
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE st (a INTEGER)"));
        modMain::gConn->Execute(QStringLiteral("INSERT INTO st VALUES (1)"));
        const QList<rt::Prompt> prompts = check(QStringLiteral("UPDATE st SET a = 7"), 1);
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().text, kNoErrors);
        QCOMPARE(modMain::gConn->Execute(QStringLiteral("SELECT a FROM st"))->Fields().Item(0).Value().toInt(), 1);
    }

    // The no-execute switch as SQL Server has it: ON, the statement, OFF;
    // OFF also after the statement failed. The log escapes RTF specials.
    void noExecuteSequence()
    {
        qwtest::RecordingScope scope;
        qwtest::StatementScript &script = scope.script();
        script.setProperty(QStringLiteral("DBMS Name"), QStringLiteral("Microsoft SQL Server"));
        script.answerText(QStringLiteral("SET NOEXEC ON"), {});
        script.answerText(QStringLiteral("SET NOEXEC OFF"), {});
        script.answerText(QStringLiteral("SELEC {x} FROM t"),
                          ScriptedAnswer::failure(-2147217900, QStringLiteral("Incorrect syntax near '\\x{'.")));
        script.answerText(QStringLiteral("SELECT 1"), {});
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("noexec.db"))));
        script.clear();

        check(QStringLiteral("SELECT 1\r\n\r\nSELEC {x} FROM t"));
        // The editor's object tree reads the schema as it loads.
        QStringList sent = script.statements();
        sent.removeIf([](const QString &sql) { return sql.startsWith(QLatin1String("OpenSchema ")); });
        QCOMPARE(sent, QStringList({"SET NOEXEC ON", "SELECT 1", "SET NOEXEC OFF", "SET NOEXEC ON",
                                                   "SELEC {x} FROM t", "SET NOEXEC OFF"}));
        QCOMPARE(logWindows().size(), 1);
        frmTextOutput *log = logWindows().first();
        QCOMPARE(log->txtResult->Text(),
                 QStringLiteral(" Incorrect syntax near '\\x{'.\r\n SELEC {x} FROM t\r\n"));
        // The message in bold in the error colour, the statement in the default colour.
        log->txtResult->SetSelStart(2);
        QVERIFY(log->txtResult->SelBold());
        QCOMPARE(log->txtResult->SelColor(), syntaxcolours::Error);
        log->txtResult->SetSelStart(log->txtResult->Text().indexOf(QStringLiteral("SELEC {")) + 2);
        QVERIFY(!log->txtResult->SelBold());
        QCOMPARE(log->txtResult->SelColor(), syntaxcolours::Default);
    }

    // On Oracle an altering statement ends the check with a message and
    // no log, even after an earlier failure.
    void oracleRefusesAlteringStatements()
    {
        qwtest::RecordingScope scope;
        scope.script().setProperty(QStringLiteral("DBMS Name"), QStringLiteral("Oracle"));
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("server.db"))));
        const QList<rt::Prompt> prompts =
            check(QStringLiteral("SELECT nothing FROM nowhere\r\n\r\nINSERT INTO t VALUES (1)"), 1);
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().text, QStringLiteral("Altering syntax check not supported for this database."));
        QCOMPARE(prompts.first().buttons, int(rt::vbExclamation | rt::vbOKOnly));
        QVERIFY(logWindows().isEmpty());
        QVERIFY(!scope.script().statements().contains(QStringLiteral("INSERT INTO t VALUES (1)")));
    }

    // Without the switch, an altering statement cannot be checked where the
    // database has no transactions or commits definitions by itself: it is
    // never sent. The others are run as zero-row selects.
    void alteringStatementsNotProbed_data()
    {
        QTest::addColumn<QString>("dbmsName");
        QTest::newRow("without transactions") << QString();
        QTest::newRow("commits definitions itself") << QStringLiteral("MySQL");
    }
    void alteringStatementsNotProbed()
    {
        QFETCH(QString, dbmsName);
        qwtest::RecordingScope scope;
        // A database whose grammar the program does not read: its statements
        // go to the rolled-back transaction and zero-row probes.
        if (dbmsName.isEmpty())
            scope.script().refuseTransactions(ScriptedAnswer::failure(-2147168237, QStringLiteral("No transactions")));
        scope.script().setProperty(QStringLiteral("DBMS Name"), dbmsName.isEmpty() ? QStringLiteral("ACCESS") : dbmsName);
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("notrans.db"))));
        check(QStringLiteral("DROP TABLE keep_me\r\n\r\nSELECT 1\r\n\r\nSELECT nothing FROM nowhere"));
        QVERIFY(!scope.script().statements().contains(QStringLiteral("DROP TABLE keep_me")));
        QCOMPARE(logWindows().size(), 1);
        const QString shown = logWindows().first()->txtResult->Text();
        QVERIFY2(shown.startsWith(QStringLiteral(" Cannot check this statement. Quarrywell doesnt support this databases "
                                                 "DML syntax checking. \r\n DROP TABLE keep_me\r\n\r\n")),
                 qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("\r\n SELECT nothing FROM nowhere")));
        QVERIFY(!shown.contains(QStringLiteral("SELECT 1")));
        QVERIFY(scope.script().statements().contains(modSQLMaipulation::ZeroRowProbe(QStringLiteral("SELECT 1"))));
    }

    void withoutConnectionNothingHappens()
    {
        QVERIFY(check(QStringLiteral("SELECT 1")).isEmpty());
        QVERIFY(logWindows().isEmpty());
    }
};

QW_TEST_MAIN(TestSyntaxCheck)
#include "tst_syntaxcheck.moc"
