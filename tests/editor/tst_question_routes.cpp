// The ways a PostgreSQL text reaches a function without naming it, run
// through the real program and its recordset server: attribute notation,
// operators over subqueries, the comparisons that JOIN USING, NATURAL JOIN,
// CASE, IN and BETWEEN imply, casts and domains. Each route's function is
// declared STABLE and still writes (it advances a sequence), so that its
// volatility tells nothing. F5 must ask before each, and answered No change
// nothing; the catalogue's own operators and casts ask nothing. Also the
// session's client encoding, and the refusal of the check and the plan
// while the user's own transaction is open.

#include "editor/frmExecutionPlan.h"
#include "editor/frmSQL.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/editor/EditorCommands.h"
#include "tests/shell/ShellFixture.h"
#include "viewers/frmHirarchy.h"
#include "viewers/frmTextOutput.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QToolBar>

namespace {

const QString kQuestion = QStringLiteral("This SQL statement(s) may alter the data or structure of the database. "
                                         "Are you sure you want to continue?");
const QString kUncheckable = QStringLiteral("Cannot check this statement.");
const QString kPlanFailure = QStringLiteral("Execution Plan Faild. Make sure of the following\r\n Your SQL statement "
                                            "is valid.\r\n Your database is supported by Quarrywell's Excution Plan.");
const QString kOpenTransaction =
    QStringLiteral("A transaction is open on this connection (begun with a statement in an SQL window). The syntax "
                   "check and the execution plan roll back what they do, which would end it: commit or roll back "
                   "that transaction first, then run this again.");
const QString kDatabase = QStringLiteral("qw_question_routes");

using editortest::Command;

// A function that writes while it is declared not to: each call advances
// qr_seq, which no rollback takes back.
QString marking(const QString &signature, const QString &returns, const QString &value)
{
    return QStringLiteral("CREATE FUNCTION %1 RETURNS %2 STABLE LANGUAGE plpgsql AS "
                          "$f$ BEGIN PERFORM nextval('qr_seq'); RETURN %3; END $f$;")
        .arg(signature, returns, value);
}

const QString kBase = QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;"
                                     "CREATE SEQUENCE qr_seq;"
                                     "CREATE TABLE qr_t (id int, v int); INSERT INTO qr_t VALUES (1, 1), (2, 2);");

// What each route needs besides the base.
QString fixture(const QString &route)
{
    if (route == QLatin1String("attribute"))
        return marking(QStringLiteral("qr_tw(qr_t)"), QStringLiteral("int"), QStringLiteral("1"));
    if (route == QLatin1String("operator"))
        return marking(QStringLiteral("qr_op(int, int)"), QStringLiteral("bool"), QStringLiteral("true")) +
               QStringLiteral("CREATE OPERATOR ### (LEFTARG = int, RIGHTARG = int, FUNCTION = qr_op);");
    if (route == QLatin1String("comparison")) {
        QString sql = QStringLiteral("CREATE TYPE qr_k AS (n int);") +
                      marking(QStringLiteral("qr_k_cmp(qr_k, qr_k)"), QStringLiteral("bool"), QStringLiteral("true"));
        for (const char *op : {"=", ">=", "<=", "<", ">"})
            sql += QStringLiteral("CREATE OPERATOR %1 (LEFTARG = qr_k, RIGHTARG = qr_k, FUNCTION = qr_k_cmp);")
                       .arg(QLatin1String(op));
        return sql + QStringLiteral("CREATE TABLE qr_a (k qr_k); CREATE TABLE qr_b (k qr_k);"
                                    "INSERT INTO qr_a VALUES (ROW(1)); INSERT INTO qr_b VALUES (ROW(1));");
    }
    const QString castable =
        QStringLiteral("CREATE TYPE qr_c AS (n int); CREATE TABLE qr_ct (c qr_c); INSERT INTO qr_ct VALUES (ROW(1));");
    if (route == QLatin1String("cast"))
        return castable +
               marking(QStringLiteral("qr_to_c(int)"), QStringLiteral("qr_c"), QStringLiteral("ROW($1)")) +
               marking(QStringLiteral("qr_c_text(qr_c)"), QStringLiteral("text"), QStringLiteral("'c'")) +
               QStringLiteral("CREATE CAST (int AS qr_c) WITH FUNCTION qr_to_c(int);"
                              "CREATE CAST (qr_c AS text) WITH FUNCTION qr_c_text(qr_c);");
    if (route == QLatin1String("implicit cast"))
        return castable + marking(QStringLiteral("qr_c_int(qr_c)"), QStringLiteral("int"), QStringLiteral("1")) +
               QStringLiteral("CREATE CAST (qr_c AS int) WITH FUNCTION qr_c_int(qr_c) AS IMPLICIT;");
    if (route == QLatin1String("domain"))
        return marking(QStringLiteral("qr_ok(int)"), QStringLiteral("bool"), QStringLiteral("true")) +
               QStringLiteral("CREATE DOMAIN qr_d AS int CHECK (qr_ok(VALUE));");
    return {};
}

// What the database holds that a route's function or a hidden statement
// would change.
const QString kSnapshot =
    QStringLiteral("SELECT (SELECT last_value || '/' || is_called FROM qr_seq), (SELECT count(*) FROM qr_t)");

QString psql(const QString &database, const QString &sql)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), qwtest::postgresPassword());
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                                        QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                        QStringLiteral("-h"), qwtest::postgresHost(), QStringLiteral("-p"),
                                        qwtest::postgresPort(), QStringLiteral("-U"), qwtest::postgresUser(),
                                        QStringLiteral("-d"), database, QStringLiteral("-c"), sql});
    if (!tool.waitForFinished(30000))
        return QStringLiteral("<psql did not finish>");
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

} // namespace

class TestQuestionRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<mdiMother> m_window;

    frmSQL *editor()
    {
        if (!m_window) {
            psql(qwtest::postgresDatabase(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
            psql(qwtest::postgresDatabase(), QStringLiteral("CREATE DATABASE %1").arg(kDatabase));
            m_window = shelltest::startConnected(qwtest::postgresConnectionString(kDatabase));
        }
        return m_window ? shelltest::firstWindowOf<frmSQL>(*m_window) : nullptr;
    }

    // The editor on the database holding the base and `extra`; null, with
    // psql's complaint, when they could not be written.
    frmSQL *editorWith(const QString &extra)
    {
        frmSQL *sql = editor();
        const QString made = psql(kDatabase, kBase + extra);
        if (made.contains(QLatin1String("ERROR"))) {
            qWarning("%s", qPrintable(made));
            return nullptr;
        }
        return sql;
    }


    // The command on the whole text, every message box answered; the boxes.
    QList<rt::Prompt> runOn(frmSQL *editor, const QString &text, Command command, int answer)
    {
        editor->txtSQL->SetText(text);
        editor->txtSQL->SetSelStart(0);
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
        rt::DialogScript script;
        for (int i = 0; i < 4; ++i)
            script.answerMsgBox(answer);
        editortest::press(*m_window, editor, command);
        // A statement that went unasked to a result window runs from the
        // event loop: its window is done once it stops running.
        if (!QTest::qWaitFor([&] { return !editor->Running(); }, 20000))
            qFatal("the editor's run did not end");
        const bool answered = QTest::qWaitFor(
            [&] {
                for (frmHirarchy *result : shelltest::windowsOf<frmHirarchy>(*m_window))
                    if (result->windowTitle() == QLatin1String("Loading Results..."))
                        return false;
                return true;
            },
            20000);
        if (!answered)
            qFatal("a result window was still running its statement");
        return script.prompts(rt::PromptKind::MessageBox);
    }



private slots:
    void cleanup() { editortest::closeOutputs(m_window.get()); }
    void cleanupTestCase()
    {
        m_window.reset();
        modMain::gConn.reset();
    }

    void routes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("asks");
        const QList<std::tuple<const char *, const char *, const char *>> asking = {
            {"attribute notation", "attribute", "SELECT t.qr_tw FROM qr_t t"},
            {"attribute notation on a whole row", "attribute", "SELECT (t).qr_tw FROM qr_t t"},
            {"attribute notation on the table", "attribute", "SELECT qr_t.qr_tw FROM qr_t"},
            {"stable operator", "operator", "SELECT 1 ### 2"},
            {"operator any subquery", "operator", "SELECT 1 ### ANY (SELECT id FROM qr_t)"},
            {"operator all subquery", "operator", "SELECT 1 ### ALL (SELECT id FROM qr_t)"},
            {"join using", "comparison", "SELECT * FROM qr_a JOIN qr_b USING (k)"},
            {"natural join", "comparison", "SELECT * FROM qr_a NATURAL JOIN qr_b"},
            {"case when", "comparison", "SELECT CASE k WHEN k THEN 1 END FROM qr_a"},
            {"in subquery", "comparison", "SELECT * FROM qr_a WHERE k IN (SELECT k FROM qr_b)"},
            {"between", "comparison", "SELECT * FROM qr_a WHERE k BETWEEN k AND k"},
            {"not between", "comparison", "SELECT * FROM qr_a WHERE k NOT BETWEEN k AND k"},
            {"cast by ::", "cast", "SELECT 5::qr_c"},
            {"cast by CAST", "cast", "SELECT CAST(5 AS qr_c)"},
            {"cast to a catalogue type", "cast", "SELECT c::text FROM qr_ct"},
            {"implicit cast", "implicit cast", "SELECT c + 1 FROM qr_ct"},
            {"domain check by CAST", "domain", "SELECT CAST(5 AS qr_d)"},
            {"domain check by ::", "domain", "SELECT 5::qr_d"},
        };
        for (const auto &[name, route, statement] : asking)
            QTest::newRow(name) << QString::fromLatin1(route) << QString::fromLatin1(statement) << true;
        // The catalogue's own operators, casts and implied comparisons, in a
        // database that defines none of its own.
        const QList<std::pair<const char *, const char *>> quiet = {
            {"catalogue between", "SELECT id FROM qr_t WHERE id BETWEEN 1 AND 2 AND v NOT BETWEEN 5 AND 9"},
            {"catalogue joins", "SELECT * FROM qr_t a JOIN qr_t b USING (id) NATURAL JOIN qr_t c"},
            {"catalogue case, in, any", "SELECT CASE id WHEN 1 THEN 'one' END FROM qr_t t WHERE id IN "
                                        "(SELECT id FROM qr_t) AND v = ANY (SELECT v FROM qr_t) AND (t).id > 0"},
            {"catalogue casts", "SELECT id::text, CAST(v AS bigint), t.v::numeric(5, 1), '1'::int FROM qr_t t"},
        };
        for (const auto &[name, statement] : quiet)
            QTest::newRow(name) << QString() << QString::fromLatin1(statement) << false;
    }

    // F5 asks before each route to a function that writes; answered No,
    // nothing has changed. The catalogue's own ask nothing and run.
    void routes()
    {
        QFETCH(QString, route);
        QFETCH(QString, statement);
        QFETCH(bool, asks);
        QW_REQUIRE_POSTGRES();
        frmSQL *sql = editorWith(fixture(route));
        QVERIFY(sql);
        const QString before = psql(kDatabase, kSnapshot);
        const QList<rt::Prompt> prompts = runOn(sql, statement, Command::Run, rt::vbNo);
        QCOMPARE(psql(kDatabase, kSnapshot), before);
        if (asks) {
            QCOMPARE(prompts.size(), 1);
            QCOMPARE(prompts.first().text, kQuestion);
        } else {
            QVERIFY(prompts.isEmpty());
            // It ran: its rows are in a result window.
            const QList<frmHirarchy *> results = shelltest::windowsOf<frmHirarchy>(*m_window);
            QCOMPARE(results.size(), 1);
            QVERIFY2(results.first()->mfg->Rows() > 1, qPrintable(results.first()->panelText(1)));
        }
    }

    // With a client encoding other than UTF8 the server may read a byte of a
    // character outside ASCII with the byte after it: in SJIS the literal
    // below ends before "; COMMIT", so that the TRUNCATE would run. Such a
    // text is not readable here: F5 asks, F7 cannot check it, the plan is
    // refused, and nothing changes.
    void clientEncodingHidesTheText()
    {
        QW_REQUIRE_POSTGRES();
        frmSQL *sql = editorWith(QString());
        QVERIFY(sql);
        const QString before = psql(kDatabase, kSnapshot);
        const QString hidden = QStringLiteral("SELECT E'\u00C3\\'; COMMIT; TRUNCATE qr_t; -- '");
        modMain::gConn->Execute(QStringLiteral("SET client_encoding = 'SJIS'"));
        const QList<rt::Prompt> asked = runOn(sql, hidden, Command::Run, rt::vbNo);
        const QList<rt::Prompt> checked = runOn(sql, hidden, Command::Check, rt::vbOK);
        const QString log = editortest::logText(*m_window);
        editortest::closeOutputs(m_window.get());
        const QList<rt::Prompt> planned = runOn(sql, hidden, Command::Plan, rt::vbOK);
        // Text without such a character reads as ever.
        const QList<rt::Prompt> plain = runOn(sql, QStringLiteral("SELECT id FROM qr_t WHERE v = 1"), Command::Run,
                                              rt::vbNo);
        modMain::gConn->Execute(QStringLiteral("RESET client_encoding"));
        QCOMPARE(psql(kDatabase, kSnapshot), before);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, kQuestion);
        QVERIFY2(checked.isEmpty() && log.contains(kUncheckable), qPrintable(log));
        QCOMPARE(planned.size(), 1);
        QCOMPARE(planned.first().text, kPlanFailure);
        QVERIFY(plain.isEmpty());
    }

    // The program's own catalogue queries name every function with its
    // schema: namesakes that a search path puts before pg_catalog, and that
    // write, are never called by them.
    void catalogueQueriesAreNotShadowed()
    {
        QW_REQUIRE_POSTGRES();
        frmSQL *sql = editorWith(
            marking(QStringLiteral("public.current_setting(text)"), QStringLiteral("text"), QStringLiteral("'on'")) +
            marking(QStringLiteral("public.json_array_elements_text(json)"), QStringLiteral("SETOF text"),
                    QStringLiteral("NEXT 'x'")));
        QVERIFY(sql);
        const QString before = psql(kDatabase, kSnapshot);
        modMain::gConn->Execute(QStringLiteral("SET search_path = public, pg_catalog"));
        const QList<rt::Prompt> prompts = runOn(sql, QStringLiteral("SELECT abs(-1)"), Command::Run, rt::vbNo);
        modMain::gConn->Execute(QStringLiteral("RESET search_path"));
        QCOMPARE(psql(kDatabase, kSnapshot), before);
        QVERIFY(prompts.isEmpty());
    }

    // While the user's own BEGIN has left a transaction open, the check and
    // the plan say that it must be committed or rolled back first; it stays
    // open.
    void openTransactionIsNamed()
    {
        QW_REQUIRE_POSTGRES();
        frmSQL *sql = editorWith(QString());
        QVERIFY(sql);
        runOn(sql, QStringLiteral("BEGIN"), Command::Run, rt::vbYes);
        runOn(sql, QStringLiteral("DELETE FROM qr_t WHERE id = 1"), Command::Run, rt::vbYes);
        for (const Command command : {Command::Check, Command::Plan}) {
            const QList<rt::Prompt> prompts = runOn(sql, QStringLiteral("SELECT id FROM qr_t"), command, rt::vbOK);
            QCOMPARE(prompts.size(), 1);
            QCOMPARE(prompts.first().text, kOpenTransaction);
        }
        QVERIFY(shelltest::windowsOf<frmExecutionPlan>(*m_window).isEmpty());
        runOn(sql, QStringLiteral("ROLLBACK"), Command::Run, rt::vbYes);
        QCOMPARE(psql(kDatabase, QStringLiteral("SELECT count(*) FROM qr_t")).trimmed(), QStringLiteral("2"));
    }
};

QW_TEST_MAIN(TestQuestionRoutes)
#include "tst_question_routes.moc"
