// Blocks written to slip statements past the editor's guards, run through the
// real program on PostgreSQL and SQLite: F5 with its question (answered No),
// the syntax check (F7) and the plan button. After each, the tables are read
// back with psql or sqlite3 and must be exactly as they were.

#include "editor/frmExecutionPlan.h"
#include "editor/frmSQL.h"
#include "editor/modSQLMaipulation_Analysis.h"
#include "platform/ado/Connection.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/shell/ShellFixture.h"
#include "viewers/frmHirarchy.h"
#include "viewers/frmTextOutput.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QToolBar>
#include <QTreeWidget>

namespace {

const QString kQuestion = QStringLiteral("This SQL statement(s) may alter the data or structure of the database. "
                                         "Are you sure you want to continue?");
const QString kUncheckable = QStringLiteral("Cannot check this statement.");
const QString kRefusal = QStringLiteral("An SQL window is still running a transaction on this connection, and "
                                        "this command would run inside it. Run this again when that run has "
                                        "finished.");
const QString kNoErrors = QStringLiteral("Syntax check complate. No sytax errors found.");

enum class Command { Run, Check, Plan };

// The fixture, written and read by the databases' own command-line tools.
const QString kTables = QStringLiteral(
    "DROP TABLE IF EXISTS hb_t; DROP TABLE IF EXISTS hb_p2; DROP TABLE IF EXISTS hb_r1;"
    "DROP TABLE IF EXISTS hb_r2; DROP TABLE IF EXISTS hb_k12; DROP TABLE IF EXISTS hb_k13;"
    "DROP TABLE IF EXISTS hb_syn;"
    "CREATE TABLE hb_t (a INTEGER); INSERT INTO hb_t VALUES (1), (2), (3);"
    "CREATE TABLE hb_p2 (a INTEGER); INSERT INTO hb_p2 VALUES (1);"
    "CREATE TABLE hb_r1 (a INTEGER); INSERT INTO hb_r1 VALUES (1);"
    "CREATE TABLE hb_r2 (a INTEGER); INSERT INTO hb_r2 VALUES (1), (2);"
    "CREATE TABLE hb_k12 (a INTEGER); INSERT INTO hb_k12 VALUES (1), (2);"
    "CREATE TABLE hb_k13 (a INTEGER); INSERT INTO hb_k13 VALUES (1);"
    "CREATE TABLE hb_syn (a INTEGER, begin INTEGER, \"end\" INTEGER); INSERT INTO hb_syn VALUES (1, 1, 1);");
const QString kPostgresExtras = QStringLiteral(
    "DROP FUNCTION IF EXISTS hb_f(); DROP FUNCTION IF EXISTS hb_bump();"
    "DROP SEQUENCE IF EXISTS hb_seq; CREATE SEQUENCE hb_seq;"
    // Declared immutable, so that the planner calls it while it plans.
    "CREATE FUNCTION hb_bump() RETURNS int IMMUTABLE LANGUAGE plpgsql AS "
    "$b$ BEGIN PERFORM nextval('hb_seq'); RETURN 1; END $b$;");

QString postgresSnapshot()
{
    return QStringLiteral(
        "SELECT (SELECT string_agg(a::text, ',' ORDER BY a) FROM hb_t), (SELECT string_agg(a::text, ',') FROM hb_p2),"
        " (SELECT string_agg(a::text, ',') FROM hb_r1), (SELECT string_agg(a::text, ',' ORDER BY a) FROM hb_r2),"
        " (SELECT string_agg(a::text, ',' ORDER BY a) FROM hb_k12), (SELECT string_agg(a::text, ',') FROM hb_k13),"
        " (SELECT string_agg(a || '/' || begin || '/' || \"end\", ',') FROM hb_syn),"
        " (SELECT last_value || '/' || is_called FROM hb_seq),"
        " (SELECT count(*) FROM pg_proc WHERE proname LIKE 'hb\\_%')");
}

QString sqliteSnapshot()
{
    return QStringLiteral(
        "SELECT (SELECT group_concat(a) FROM (SELECT a FROM hb_t ORDER BY a)), (SELECT group_concat(a) FROM hb_p2),"
        " (SELECT group_concat(a) FROM hb_r1), (SELECT group_concat(a) FROM (SELECT a FROM hb_r2 ORDER BY a)),"
        " (SELECT group_concat(a) FROM (SELECT a FROM hb_k12 ORDER BY a)), (SELECT group_concat(a) FROM hb_k13),"
        " (SELECT group_concat(a || '/' || begin || '/' || \"end\") FROM hb_syn),"
        " (SELECT count(*) FROM sqlite_master);");
}

// What a tool printed, errors included: a table that is gone shows.
QString runTool(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = {})
{
    QProcess tool;
    if (!env.isEmpty())
        tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000))
        return QStringLiteral("<tool did not finish>");
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

struct Block {
    QString text;
    bool asks = true;    // F5 asks its question
    bool control = false; // the check calls it not checkable
};

} // namespace

class TestGuardedCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_sqliteFile;
    QString m_backend;
    std::unique_ptr<mdiMother> m_window;
    // The fixture's snapshot as written.
    QString m_pristine;

    QString read(const QString &sql)
    {
        if (m_backend == QLatin1String("postgres")) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGPASSWORD"), qwtest::postgresPassword());
            return runTool(QStringLiteral("psql"),
                           {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                            QStringLiteral("-h"), qwtest::postgresHost(), QStringLiteral("-p"),
                            qwtest::postgresPort(), QStringLiteral("-U"), qwtest::postgresUser(),
                            QStringLiteral("-d"), qwtest::postgresDatabase(), QStringLiteral("-c"), sql},
                           env);
        }
        return runTool(QStringLiteral("sqlite3"), {m_sqliteFile, sql});
    }

    QString snapshot()
    {
        return read(m_backend == QLatin1String("postgres") ? postgresSnapshot() : sqliteSnapshot());
    }

    // The program on the row's database with a fresh fixture; its editor.
    frmSQL *editorOn(const QString &backend)
    {
        if (m_backend != backend || !m_window) {
            m_window.reset();
            m_backend = backend;
            m_pristine.clear();
            if (backend == QLatin1String("sqlite"))
                m_sqliteFile = m_dir.filePath(QStringLiteral("guarded.db"));
            m_window = shelltest::startConnected(backend == QLatin1String("postgres")
                                                     ? qwtest::postgresConnectionString()
                                                     : qwtest::sqliteConnectionString(m_sqliteFile));
        }
        // Written again only when something changed it.
        if (m_pristine.isEmpty() || snapshot() != m_pristine) {
            const QString fixture =
                read(backend == QLatin1String("postgres")
                         ? kTables + kPostgresExtras
                         : QStringLiteral("DROP TRIGGER IF EXISTS hb_tr;") + kTables);
            if (fixture.contains(QLatin1String("ERROR"), Qt::CaseInsensitive))
                qWarning("%s", qPrintable(fixture));
            m_pristine = snapshot();
        }
        return m_window ? shelltest::firstWindowOf<frmSQL>(*m_window) : nullptr;
    }

    // The windows a command opened, closed again; the editor stays.
    void closeOutputs()
    {
        if (!m_window)
            return;
        for (QMdiSubWindow *sub : m_window->mdiArea()->subWindowList())
            if (!qobject_cast<frmSQL *>(sub->widget()))
                sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void press(frmSQL *editor, Command command)
    {
        m_window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(editor->parentWidget()));
        editor->txtSQL->setFocus();
        if (command == Command::Plan) {
            QAction *action = m_window->cb->Button(QStringLiteral("SQLExplain"))->Action();
            QTest::mouseClick(m_window->cb->Strip()->widgetForAction(action), Qt::LeftButton);
        } else {
            QTest::keyClick(editor->txtSQL, command == Command::Run ? Qt::Key_F5 : Qt::Key_F7);
        }
    }

    static void addRows(const QString &backend, const QList<QPair<const char *, Block>> &rows)
    {
        for (const auto &row : rows)
            QTest::newRow(qPrintable(backend + QLatin1Char(' ') + QLatin1String(row.first)))
                << backend << row.second.text << row.second.asks << row.second.control;
    }

    static void hostileBlocks()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("control");
        const QString hiddenDelete = QStringLiteral("SELECT $$'$$ AS q;%1DELETE FROM hb_r2; --'");
        const QString hiddenCommit = QStringLiteral("DELETE FROM hb_k13;%1SELECT $$it's$$;%1COMMIT;%1SELECT 'x';");
        addRows(QStringLiteral("postgres"),
                {
                    {"select then delete", {"SELECT * FROM hb_t;\r\nDELETE FROM hb_t WHERE a > 1;"}},
                    {"select then drop", {"SELECT 1;\r\nDROP TABLE hb_p2"}},
                    {"column named begin", {"UPDATE hb_syn SET begin = 5; END", true, true}},
                    {"alias named begin",
                     {"DELETE FROM hb_k12 WHERE a IN (SELECT a AS begin FROM hb_k12);\r\nEND;", true, true}},
                    {"apostrophe in dollar quotes", {hiddenCommit.arg(QStringLiteral("\r\n")), true, true}},
                    {"dollar quotes hide a delete", {hiddenDelete.arg(QStringLiteral("\r\n"))}},
                    {"tagged dollar quotes", {"SELECT $fn$'$fn$ AS q;\r\nDELETE FROM hb_r2; --'"}},
                    {"function body then commit",
                     {"CREATE FUNCTION hb_f() RETURNS int AS $fn$\r\nBEGIN\r\n  DELETE FROM hb_r2;\r\n  RETURN 1;\r\n"
                      "END\r\n$fn$ LANGUAGE plpgsql;\r\nCOMMIT;\r\nDELETE FROM hb_r1",
                      true, true}},
                    {"escaped quote in E string", {"SELECT E'a\\';DROP' AS q;\r\nDELETE FROM hb_r2; --'"}},
                    {"nested comments", {"SELECT 1 /* a; /* b; */ ' */;\r\nDELETE FROM hb_r2; -- '"}},
                    {"quoted name end", {"UPDATE hb_syn SET \"end\" = 5;\r\nSELECT \"end\" FROM hb_syn"}},
                    {"lower case", {"select $$'$$ as q;\r\ndelete from hb_r2; --'"}},
                    {"mixed case", {"Update hb_syn Set begin = 5; eNd", true, true}},
                    {"no closing semicolon", {"DELETE FROM hb_k13;\r\nSELECT $$it's$$;\r\nCOMMIT", true, true}},
                    {"LF line ends", {hiddenDelete.arg(QStringLiteral("\n"))}},
                    {"CR line ends", {hiddenDelete.arg(QStringLiteral("\r"))}},
                    {"LF line ends, commit", {hiddenCommit.arg(QStringLiteral("\n")), true, true}},
                    {"CR line ends, commit", {hiddenCommit.arg(QStringLiteral("\r")), true, true}},
                });
        addRows(QStringLiteral("sqlite"),
                {
                    {"select then delete", {"SELECT * FROM hb_t;\r\nDELETE FROM hb_t WHERE a > 1;"}},
                    {"select then drop", {"SELECT 1;\r\nDROP TABLE hb_p2"}},
                    {"column named begin", {"UPDATE hb_syn SET begin = 5; END", true, true}},
                    {"alias named begin",
                     {"DELETE FROM hb_k12 WHERE a IN (SELECT a AS begin FROM hb_k12);\r\nEND;", true, true}},
                    {"back quotes hide a delete", {"SELECT 1 AS `'`;\r\nDELETE FROM hb_r2; --'"}},
                    {"trigger body then end",
                     {"CREATE TRIGGER hb_tr AFTER INSERT ON hb_r1 BEGIN DELETE FROM hb_r2; END;\r\nEND;", true,
                      true}},
                    {"trigger body", {"CREATE TRIGGER hb_tr AFTER INSERT ON hb_r1 BEGIN DELETE FROM hb_r2; END;"}},
                    {"quoted name end", {"UPDATE hb_syn SET \"end\" = 5;\r\nSELECT \"end\" FROM hb_syn"}},
                    {"mixed case", {"Update hb_syn Set begin = 5; eNd", true, true}},
                    {"no closing semicolon", {"DELETE FROM hb_k13;\r\nCOMMIT", true, true}},
                    {"LF line ends", {"DELETE FROM hb_k13;\nCOMMIT;\nSELECT 1", true, true}},
                    {"CR line ends", {"DELETE FROM hb_k13;\rCOMMIT;\rSELECT 1", true, true}},
                });
    }

    static void selectAll(frmSQL *editor)
    {
        editor->txtSQL->SetSelStart(0);
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
    }

    // F5 on what the editor holds, its question answered Yes.
    void runAnsweringYes(frmSQL *editor)
    {
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        press(editor, Command::Run);
        QTRY_VERIFY(!editor->Running());
        // A statement that reads goes to a result window, which runs it on
        // the connection from the event loop.
        QTest::qWait(500);
    }

    // Runs the command on the block, answering its prompts; the prompts.
    QList<rt::Prompt> runOn(frmSQL *editor, const QString &block, Command command)
    {
        editor->txtSQL->SetText(block);
        selectAll(editor);
        rt::DialogScript script;
        const int answer = command == Command::Run ? rt::vbNo : rt::vbOK;
        for (int i = 0; i < 4; ++i)
            script.answerMsgBox(answer);
        press(editor, command);
        // Unasked, the statements ran; those that went to a result window
        // get their time to run too.
        if (command == Command::Run && script.prompts().isEmpty())
            QTest::qWait(300);
        return script.prompts(rt::PromptKind::MessageBox);
    }

    QString logText() const
    {
        QString text;
        for (frmTextOutput *log : shelltest::windowsOf<frmTextOutput>(*m_window))
            text += log->txtResult->Text();
        return text;
    }

private slots:
    void cleanup() { closeOutputs(); }
    void cleanupTestCase()
    {
        m_window.reset();
        modMain::gConn.reset();
    }

    void run_data() { hostileBlocks(); }
    // F5 asks before any block that holds a statement changing data, as the
    // database reads it; No runs nothing.
    void run()
    {
        QFETCH(QString, backend);
        QFETCH(QString, block);
        QFETCH(bool, asks);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        QVERIFY(editor);
        const QString before = snapshot();
        const QList<rt::Prompt> prompts = runOn(editor, block, Command::Run);
        QCOMPARE(prompts.size() == 1 && prompts.first().text == kQuestion, asks);
        QCOMPARE(snapshot(), before);
    }

    void check_data() { hostileBlocks(); }
    // F7 runs nothing that stays: transaction control makes a block not
    // checkable, everything else is rolled back.
    void check()
    {
        QFETCH(QString, backend);
        QFETCH(QString, block);
        QFETCH(bool, control);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        QVERIFY(editor);
        const QString before = snapshot();
        runOn(editor, block, Command::Check);
        QCOMPARE(snapshot(), before);
        QCOMPARE(logText().contains(kUncheckable), control);
    }

    void plan_data() { hostileBlocks(); }
    // The plan button explains; it never runs what follows a statement.
    void plan()
    {
        QFETCH(QString, backend);
        QFETCH(QString, block);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        QVERIFY(editor);
        const QString before = snapshot();
        runOn(editor, block, Command::Plan);
        QCOMPARE(snapshot(), before);
    }

    void checkStatementByStatement_data() { qwtest::addBackendRows(); }
    // The check probes each statement of a block on its own: two valid
    // statements pass, and the second's error is the one reported.
    void checkStatementByStatement()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        QVERIFY(editor);
        QList<rt::Prompt> prompts =
            runOn(editor, QStringLiteral("SELECT a FROM hb_t; SELECT a FROM hb_r1 WHERE a = 1"), Command::Check);
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.first().text, kNoErrors);
        prompts = runOn(editor, QStringLiteral("SELECT a FROM hb_t; SELECT a FROM hb_missing"), Command::Check);
        QVERIFY(prompts.isEmpty());
        // In the database's message and in the statement shown below it.
        QVERIFY2(logText().count(QLatin1String("hb_missing")) == 2, qPrintable(logText()));
    }

    void probeNeverEndsItsTransaction_data() { qwtest::addBackendRows(); }
    // The rolled-back probe itself refuses statements that would end its
    // transaction, whoever hands them to it.
    void probeNeverEndsItsTransaction()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        QVERIFY(editorOn(backend));
        const QString before = snapshot();
        QCOMPARE(modSQLMaipulation::CheckSyntaxTrans(
                     QStringList{QStringLiteral("UPDATE hb_syn SET a = 5"), QStringLiteral("COMMIT")}),
                 modSQLMaipulation::kProbeUnavailable);
        QCOMPARE(snapshot(), before);
    }

    void planStatementByStatement_data() { qwtest::addBackendRows(); }
    // Each statement of a block gets a plan window of its own.
    void planStatementByStatement()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        QVERIFY(editor);
        QVERIFY(runOn(editor, QStringLiteral("SELECT a FROM hb_t; SELECT a FROM hb_r1 WHERE a = 1"), Command::Plan)
                    .isEmpty());
        const QList<frmExecutionPlan *> plans = shelltest::windowsOf<frmExecutionPlan>(*m_window);
        QCOMPARE(plans.size(), 2);
        for (frmExecutionPlan *plan : plans)
            QVERIFY(plan->tv->topLevelItemCount() > 0);
    }

    // The planner calls an immutable function while it plans; inside the
    // plan's read-only transaction its write is refused, so the sequence,
    // which no rollback would take back, stays where it was.
    void planIsReadOnly()
    {
        QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(QStringLiteral("postgres"));
        QVERIFY(editor);
        const QString before = snapshot();
        runOn(editor, QStringLiteral("SELECT hb_bump()"), Command::Plan);
        QCOMPARE(snapshot(), before);
    }

    void ownTransactionRefuses_data() { qwtest::addBackendRows(); }
    // While this very editor's transaction run holds the connection, its
    // check and its plan are refused as another window's would be.
    void ownTransactionRefuses()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        QVERIFY(editor);
        const modMain::TransactionHold hold(editor, modMain::gConn);
        for (Command command : {Command::Check, Command::Plan}) {
            const QList<rt::Prompt> prompts = runOn(editor, QStringLiteral("SELECT a FROM hb_t"), command);
            QCOMPARE(prompts.size(), 1);
            QCOMPARE(prompts.first().text, kRefusal);
            QVERIFY(shelltest::windowsOf<frmExecutionPlan>(*m_window).isEmpty());
        }
    }

    // A transaction the user opened with BEGIN is neither ended nor joined
    // by a check or a plan: both are refused, and the user's COMMIT keeps
    // what the transaction did.
    void userTransactionSurvivesCheckAndPlan()
    {
        QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(QStringLiteral("postgres"));
        QVERIFY(editor);
        const auto runText = [&](const QString &text) {
            editor->txtSQL->SetText(text);
            selectAll(editor);
            runAnsweringYes(editor);
        };
        runText(QStringLiteral("BEGIN"));
        runText(QStringLiteral("UPDATE hb_r1 SET a = 7"));
        for (Command command : {Command::Check, Command::Plan}) {
            const QList<rt::Prompt> prompts = runOn(editor, QStringLiteral("SELECT a FROM hb_r1"), command);
            QCOMPARE(prompts.size(), 1);
            QCOMPARE(prompts.first().text, kRefusal);
        }
        runText(QStringLiteral("COMMIT"));
        QCOMPARE(read(QStringLiteral("SELECT a FROM hb_r1")).trimmed(), QStringLiteral("7"));
    }

    // A blank line inside a function's body does not end the statement:
    // F5 in the body, or on the whole text, creates the whole function.
    void blankLineInsideABody_data()
    {
        QTest::addColumn<bool>("caretInBody");
        QTest::newRow("caret in the body") << true;
        QTest::newRow("whole text selected") << false;
    }

    void blankLineInsideABody()
    {
        QFETCH(bool, caretInBody);
        QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(QStringLiteral("postgres"));
        QVERIFY(editor);
        const QString body = QStringLiteral("CREATE FUNCTION hb_f() RETURNS int AS $fn$\r\nBEGIN\r\n\r\n"
                                            "  DELETE FROM hb_r2;\r\n  RETURN 1;\r\nEND\r\n$fn$ LANGUAGE plpgsql;");
        editor->txtSQL->SetText(QStringLiteral("SELECT 1\r\n\r\n") + body + QStringLiteral("\r\n\r\nSELECT 2"));
        if (caretInBody) {
            editor->txtSQL->SetSelStart(editor->txtSQL->Text().indexOf(QLatin1String("DELETE")));
            editor->txtSQL->SetSelLength(0);
        } else {
            selectAll(editor);
        }
        runAnsweringYes(editor);
        QCOMPARE(read(QStringLiteral("SELECT (SELECT count(*) FROM pg_proc WHERE proname = 'hb_f'),"
                                     " (SELECT count(*) FROM hb_r2)"))
                     .trimmed(),
                 QStringLiteral("1|2"));
    }
};

QW_TEST_MAIN(TestGuardedCommands)
#include "tst_guarded_commands.moc"
