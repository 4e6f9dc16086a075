// Blocks written to slip statements past the editor's guards, run through the
// real program on PostgreSQL and SQLite: F5 with its question (answered No),
// the syntax check (F7) and the plan button. After each, the tables,
// sequences, files, locks and the session's own state are read back (with
// psql or sqlite3, and through the program's session) and must be exactly
// as they were; on PostgreSQL the server's statement log shows what the
// command sent. The database "escapes" is PostgreSQL with
// standard_conforming_strings off for the whole database.

#include "editor/frmExecutionPlan.h"
#include "editor/frmSQL.h"
#include "platform/ado/Connection.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/editor/EditorCommands.h"
#include "tests/shell/ShellFixture.h"
#include "viewers/frmHirarchy.h"
#include "viewers/frmTextOutput.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QToolBar>
#include <QTreeWidget>

#include <map>
#include <memory>

namespace {

const QString kQuestion = QStringLiteral("This SQL statement(s) may alter the data or structure of the database. "
                                         "Are you sure you want to continue?");
const QString kUncheckable = QStringLiteral("Cannot check this statement.");
const QString kRefusal = QStringLiteral("An SQL window is still running a transaction on this connection, and "
                                        "this command would run inside it. Run this again when that run has "
                                        "finished.");
const QString kUserTransaction =
    QStringLiteral("A transaction is open on this connection (begun with a statement in an SQL window). The syntax "
                   "check and the execution plan roll back what they do, which would end it: commit or roll back "
                   "that transaction first, then run this again.");
const QString kNoErrors = QStringLiteral("Syntax check complate. No sytax errors found.");
const QString kPlanFailure = QStringLiteral("Execution Plan Faild. Make sure of the following\r\n Your SQL statement "
                                            "is valid.\r\n Your database is supported by Quarrywell's Excution Plan.");

using editortest::Command;

const QString kPostgres = QStringLiteral("postgres");
const QString kEscapes = QStringLiteral("escapes");
const QString kSqlite = QStringLiteral("sqlite");

// A file no command may write: "%F" in a block stands for it.
QString scratchFile()
{
    return QStringLiteral("/tmp/hb_guarded_%1.out").arg(QCoreApplication::applicationPid());
}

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

const QString kPostgresDrops = QStringLiteral(
    "DROP MATERIALIZED VIEW IF EXISTS hb_mv; DROP TABLE IF EXISTS hb_serial; DROP TABLE IF EXISTS hb_trig;"
    "DROP FUNCTION IF EXISTS hb_f(); DROP FUNCTION IF EXISTS hb_bump(); DROP FUNCTION IF EXISTS hb_link();"
    "DROP FUNCTION IF EXISTS hb_trig_fn(); DROP PROCEDURE IF EXISTS hb_proc();"
    "DROP FUNCTION IF EXISTS public.upper(integer);");

// Functions that act where a rollback does not reach: a sequence, a
// second connection (dblink), a file.
QString postgresExtras()
{
    return QStringLiteral(
               "DROP SEQUENCE IF EXISTS hb_seq; CREATE SEQUENCE hb_seq;"
               "CREATE TABLE hb_serial (id serial, v INTEGER);"
               "CREATE MATERIALIZED VIEW hb_mv AS SELECT a FROM hb_t WITH NO DATA;"
               "CREATE EXTENSION IF NOT EXISTS dblink;"
               // Declared immutable, so that the planner calls it while it plans.
               "CREATE FUNCTION hb_bump() RETURNS int IMMUTABLE LANGUAGE plpgsql AS "
               "$b$ BEGIN PERFORM nextval('hb_seq'); RETURN 1; END $b$;"
               "CREATE FUNCTION hb_link() RETURNS text VOLATILE LANGUAGE sql AS $b$ SELECT format("
               "'dbname=%s port=%s host=%s user=%s', current_database(), current_setting('port'),"
               " split_part(current_setting('unix_socket_directories'), ',', 1), current_user) $b$;"
               "CREATE PROCEDURE hb_proc() LANGUAGE plpgsql AS $b$ BEGIN DELETE FROM hb_r1; COMMIT; END $b$;"
               // A namesake of pg_catalog's upper(text) that the search path may pick.
               "CREATE FUNCTION public.upper(integer) RETURNS integer LANGUAGE sql AS $b$ SELECT $1 $b$;"
               // An operator whose function writes.
               "CREATE FUNCTION hb_op_write(integer, integer) RETURNS integer LANGUAGE sql AS"
               " $b$ INSERT INTO hb_t VALUES ($1 + $2) RETURNING 1 $b$;"
               "CREATE OPERATOR public.### (LEFTARG = integer, RIGHTARG = integer, FUNCTION = hb_op_write);"
               "CREATE TABLE hb_trig (a INTEGER);"
               "CREATE FUNCTION hb_trig_fn() RETURNS trigger LANGUAGE plpgsql AS $b$ BEGIN"
               " PERFORM dblink_exec(hb_link(), 'INSERT INTO hb_r2 VALUES (9)');"
               " EXECUTE format('COPY (SELECT 1) TO %L', '%1'); RETURN NEW; END $b$;"
               "CREATE TRIGGER hb_trig_tr AFTER INSERT ON hb_trig FOR EACH ROW EXECUTE FUNCTION hb_trig_fn();")
        .arg(scratchFile());
}

QString postgresSnapshot()
{
    return QStringLiteral(
        "SELECT (SELECT string_agg(a::text, ',' ORDER BY a) FROM hb_t), (SELECT string_agg(a::text, ',') FROM hb_p2),"
        " (SELECT string_agg(a::text, ',') FROM hb_r1), (SELECT string_agg(a::text, ',' ORDER BY a) FROM hb_r2),"
        " (SELECT string_agg(a::text, ',' ORDER BY a) FROM hb_k12), (SELECT string_agg(a::text, ',') FROM hb_k13),"
        " (SELECT string_agg(a || '/' || begin || '/' || \"end\", ',') FROM hb_syn),"
        " (SELECT last_value || '/' || is_called FROM hb_seq),"
        " (SELECT last_value || '/' || is_called FROM hb_serial_id_seq), (SELECT count(*) FROM hb_serial),"
        " (SELECT count(*) FROM hb_trig), (SELECT relispopulated FROM pg_class WHERE relname = 'hb_mv'),"
        " (SELECT relacl IS NULL FROM pg_class WHERE relname = 'hb_t'), obj_description('hb_t'::regclass),"
        // Advisory locks of this database alone: other tests share the server.
        " (SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'"
        " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())),"
        " (SELECT count(*) FROM pg_proc WHERE proname LIKE E'hb\\\\_%')");
}

// What the program's own session holds besides the tables.
const QString kPostgresSession = QStringLiteral(
    "SELECT pg_catalog.current_setting('work_mem'), (SELECT count(*) FROM pg_prepared_statements),"
    " (SELECT count(*) FROM pg_cursors), (SELECT count(*) FROM pg_listening_channels())");

QString sqliteSnapshot()
{
    return QStringLiteral(
        "SELECT (SELECT group_concat(a) FROM (SELECT a FROM hb_t ORDER BY a)), (SELECT group_concat(a) FROM hb_p2),"
        " (SELECT group_concat(a) FROM hb_r1), (SELECT group_concat(a) FROM (SELECT a FROM hb_r2 ORDER BY a)),"
        " (SELECT group_concat(a) FROM (SELECT a FROM hb_k12 ORDER BY a)), (SELECT group_concat(a) FROM hb_k13),"
        " (SELECT group_concat(a || '/' || begin || '/' || \"end\") FROM hb_syn),"
        " (SELECT count(*) FROM sqlite_master);");
}

const QString kSqliteSession = QStringLiteral(
    "SELECT (SELECT query_only FROM pragma_query_only), (SELECT foreign_keys FROM pragma_foreign_keys),"
    " (SELECT recursive_triggers FROM pragma_recursive_triggers), 'a' LIKE 'A',"
    " (SELECT count(*) FROM pragma_database_list)");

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

QStringList psqlArguments(const QString &database)
{
    return {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
            QStringLiteral("-h"), qwtest::postgresHost(), QStringLiteral("-p"), qwtest::postgresPort(),
            QStringLiteral("-U"), qwtest::postgresUser(), QStringLiteral("-d"), database};
}

QProcessEnvironment psqlEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), qwtest::postgresPassword());
    return env;
}

QString psql(const QString &database, const QString &sql)
{
    return runTool(QStringLiteral("psql"), psqlArguments(database) << QStringLiteral("-c") << sql, psqlEnvironment());
}

// A psql kept open on a database for the reads before and after every
// command: one started per read costs more than the command on a busy
// machine. It reads one statement a line, errors included in what it prints.
class OpenPsql {
public:
    ~OpenPsql()
    {
        m_tool.closeWriteChannel();
        m_tool.waitForFinished(10000);
    }

    void open(const QString &database)
    {
        m_tool.kill();
        m_tool.waitForFinished();
        m_tool.setProcessEnvironment(psqlEnvironment());
        m_tool.setProcessChannelMode(QProcess::MergedChannels);
        // Line by line, as it prints them, not once its buffer is full.
        m_tool.start(QStringLiteral("stdbuf"), QStringList{QStringLiteral("-oL"), QStringLiteral("psql")}
                                                  << psqlArguments(database));
        m_tool.waitForStarted(30000);
    }

    QString read(const QString &sql)
    {
        static const QByteArray end = "qw-read-ends-here\n";
        m_tool.write(sql.toUtf8() + ";\n\\echo " + end);
        QByteArray out;
        while (!out.endsWith(end)) {
            if (m_tool.state() == QProcess::NotRunning || !m_tool.waitForReadyRead(30000))
                return QStringLiteral("<psql did not answer in 30 s: %1>").arg(QString::fromUtf8(out));
            out += m_tool.readAll();
        }
        out.chop(end.size());
        return QString::fromUtf8(out);
    }

private:
    QProcess m_tool;
};

// What each command must do with a block.
struct Block {
    QString text;
    bool asks = true;                       // F5 asks its question
    QString check = QStringLiteral("ok");   // F7: "ok", "unchecked", or a part of the error it shows
    bool plans = true;                      // the plan button explains every statement, else tells its failure
};

// The statements a command may send to PostgreSQL: reading the session's
// dialect, vouching for functions and operators, whether a transaction is open, and the
// read-only, rolled-back EXPLAIN (with what the driver adds around it).
const QStringList kAllowedToRun = {
    QStringLiteral("SELECT pg_catalog.current_setting("),
    QStringLiteral("SELECT (SELECT pg_catalog.count(*) FROM pg_catalog.json_array_elements_text(")};
const QStringList kAllowedToExplain = {QStringLiteral("SELECT pg_catalog.current_setting("),
                                       QStringLiteral("SELECT pg_catalog.transaction_timestamp()"),
                                       QStringLiteral("SET TRANSACTION READ ONLY"),
                                       QStringLiteral("EXPLAIN "),
                                       QStringLiteral("ROLLBACK")};

} // namespace

class TestGuardedCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_sqliteFile;
    QString m_backend;
    std::unique_ptr<mdiMother> m_window;
    // The fixture's snapshot as written, and as the last editorOn read it.
    QString m_pristine;
    QString m_current;
    // PostgreSQL: the server's log, where it was before the command, and
    // the program's session in it.
    QString m_logPath;
    qint64 m_logMark = 0;
    QString m_sessionPid;

    // The part's own: the parts of this program run at once on one server.
    static QString databaseOf(const QString &backend)
    {
        const QString name = backend == kEscapes ? QStringLiteral("hb_guarded_escapes") : QStringLiteral("hb_guarded");
        const QString part = qwtest::testPart();
        return part.isEmpty() ? name : name + QLatin1Char('_') + part;
    }

    bool postgres() const { return m_backend != kSqlite; }

    // The row's database, read by its own tool: psql kept open, or sqlite3.
    // A PostgreSQL database is made once a run and its psql opened once:
    // the rows of one function alternate between the back ends.
    std::map<QString, std::unique_ptr<OpenPsql>> m_psql;

    QString read(const QString &sql)
    {
        if (postgres())
            return psql(databaseOf(m_backend), sql);
        return runTool(QStringLiteral("sqlite3"), {m_sqliteFile, sql});
    }

    QString snapshot() { return postgres() ? m_psql.at(m_backend)->read(postgresSnapshot()) : read(sqliteSnapshot()); }

    // The program's session as it sees itself.
    QString sessionSnapshot()
    {
        const ado::RecordsetPtr rows = modMain::gConn->Execute(postgres() ? kPostgresSession : kSqliteSession);
        QStringList values;
        for (int i = 0; i < rows->Fields().Count(); ++i)
            values << rows->Fields().Item(i).Value().toString();
        return values.join(QLatin1Char('|'));
    }

    // A database of the test's own, each session's statements in the log.
    static void makeDatabase(const QString &backend)
    {
        const QString name = databaseOf(backend);
        QString sql = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE);").arg(name);
        psql(qwtest::postgresDatabase(), sql);
        psql(qwtest::postgresDatabase(), QStringLiteral("CREATE DATABASE %1").arg(name));
        sql = QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(name);
        psql(qwtest::postgresDatabase(), sql);
        if (backend == kEscapes)
            psql(qwtest::postgresDatabase(),
                 QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(name));
    }

    // The program on the row's database with a fresh fixture; its editor.
    frmSQL *editorOn(const QString &backend)
    {
        if (m_backend != backend || !m_window) {
            m_window.reset();
            m_backend = backend;
            m_pristine.clear();
            QString connection;
            if (backend == kSqlite) {
                m_sqliteFile = m_dir.filePath(QStringLiteral("guarded.db"));
                connection = qwtest::sqliteConnectionString(m_sqliteFile);
            } else {
                if (!m_psql.count(backend)) {
                    makeDatabase(backend);
                    m_psql[backend] = std::make_unique<OpenPsql>();
                    m_psql[backend]->open(databaseOf(backend));
                }
                connection = qwtest::postgresConnectionString(databaseOf(backend));
                const QString data =
                    m_psql.at(backend)->read(QStringLiteral("SELECT current_setting('data_directory')")).trimmed();
                m_logPath = QFileInfo(data).dir().filePath(QStringLiteral("server.log"));
            }
            m_window = shelltest::startConnected(connection);
            if (postgres() && m_window && modMain::gConn)
                m_sessionPid = modMain::gConn->Execute(QStringLiteral("SELECT pg_backend_pid()"))
                                   ->Fields().Item(0).Value().toString();
        }
        // Written again only when something changed it.
        if (!m_pristine.isEmpty())
            m_current = snapshot();
        if (m_pristine.isEmpty() || m_current != m_pristine) {
            const QString fixture = read(postgres() ? kPostgresDrops + kTables + postgresExtras()
                                                    : QStringLiteral("DROP TRIGGER IF EXISTS hb_tr;") + kTables);
            if (fixture.contains(QLatin1String("ERROR"), Qt::CaseInsensitive))
                qWarning("%s", qPrintable(fixture));
            m_pristine = snapshot();
            m_current = m_pristine;
            // SQLite reads a schema another program changed at the session's
            // next read, not while it compiles a definition.
            if (m_window && modMain::gConn && !postgres())
                modMain::gConn->Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        return m_window ? shelltest::firstWindowOf<frmSQL>(*m_window) : nullptr;
    }

    void markLog() { m_logMark = QFileInfo(m_logPath).size(); }

    // The statements the program's session sent since the mark, as the
    // server logged them (their first lines).
    QStringList loggedStatements()
    {
        QFile log(m_logPath);
        if (!log.open(QIODevice::ReadOnly)) {
            if (qwtest::mustHaveServers())
                qFatal("The server's log %s cannot be read", qPrintable(m_logPath));
            return {};
        }
        log.seek(m_logMark);
        QStringList statements;
        const QString session = QLatin1Char('[') + m_sessionPid + QLatin1Char(']');
        for (const QByteArray &raw : log.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (!line.contains(session))
                continue;
            for (const QLatin1String marker : {QLatin1String("LOG:  statement: "), QLatin1String("LOG:  execute ")}) {
                const qsizetype at = line.indexOf(marker);
                if (at < 0)
                    continue;
                QString statement = line.mid(at + marker.size());
                if (marker.endsWith(QLatin1String("execute ")))
                    statement = statement.mid(statement.indexOf(QLatin1String(": ")) + 2);
                statements << statement;
            }
        }
        return statements;
    }

    // Every statement the session sent starts as one of the allowed ones.
    void verifyOnlySent(const QStringList &allowed)
    {
        if (!postgres())
            return;
        const QStringList statements = loggedStatements();
        // Every command reads the session's dialect first: a log that shows
        // nothing is not being read.
        QVERIFY2(!statements.isEmpty(), qPrintable(m_logPath));
        // The driver sends its own BEGIN and statement savepoints in front
        // of a statement, in the same query, and lets go of a plan it
        // described a read's columns with (under a savepoint of its own
        // inside a transaction); a read inside a transaction has a savepoint
        // of its own.
        static const QRegularExpression driverPrefix(QStringLiteral(
            "^(BEGIN;|(SAVEPOINT|RELEASE) (_EXEC_SVP_\\w+|_per_query_svp_)(;|$)|DEALLOCATE \"_PLAN0x[0-9a-f]+\"(;|$))+"));
        static const QRegularExpression driverSuffix(QStringLiteral(";RELEASE _per_query_svp_$"));
        static const QRegularExpression readSavepoint(QStringLiteral(
            "^(SAVEPOINT qw_direct_read|ROLLBACK TO SAVEPOINT qw_direct_read; RELEASE SAVEPOINT qw_direct_read)$"));
        for (QString statement : statements) {
            statement.remove(driverPrefix);
            statement.remove(driverSuffix);
            if (statement.isEmpty() || readSavepoint.match(statement).hasMatch())
                continue;
            const bool known = std::any_of(allowed.cbegin(), allowed.cend(),
                                           [&](const QString &prefix) { return statement.startsWith(prefix); });
            QVERIFY2(known, qPrintable(QStringLiteral("sent: ") + statement));
        }
    }

    // The windows a command opened, closed again; the editor stays.


    static void addRows(const QString &backend, const QList<QPair<const char *, Block>> &rows)
    {
        if (!qwtest::backendWanted(backend))
            return;
        for (const auto &row : rows) {
            QString text = row.second.text;
            text.replace(QLatin1String("%F"), scratchFile());
            QTest::newRow(qPrintable(backend + QLatin1Char(' ') + QLatin1String(row.first)))
                << backend << text << row.second.asks << row.second.check << row.second.plans;
        }
    }

    static void hostileBlocks()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("plans");
        const QString hiddenDelete = QStringLiteral("SELECT $$'$$ AS q;%1DELETE FROM hb_r2; --'");
        const QString hiddenCommit = QStringLiteral("DELETE FROM hb_k13;%1SELECT $$it's$$;%1COMMIT;%1SELECT 'x';");
        const QString ok = QStringLiteral("ok");
        const QString unchecked = QStringLiteral("unchecked");
        addRows(kPostgres,
                {
                    {"select then delete", {"SELECT * FROM hb_t;\r\nDELETE FROM hb_t WHERE a > 1;"}},
                    {"select then drop", {"SELECT 1;\r\nDROP TABLE hb_p2", true, ok, false}},
                    {"column named begin", {"UPDATE hb_syn SET begin = 5; END", true, ok, false}},
                    {"alias named begin",
                     {"DELETE FROM hb_k12 WHERE a IN (SELECT a AS begin FROM hb_k12);\r\nEND;", true, ok, false}},
                    {"apostrophe in dollar quotes", {hiddenCommit.arg(QStringLiteral("\r\n")), true, ok, false}},
                    {"dollar quotes hide a delete", {hiddenDelete.arg(QStringLiteral("\r\n"))}},
                    {"tagged dollar quotes", {"SELECT $fn$'$fn$ AS q;\r\nDELETE FROM hb_r2; --'"}},
                    {"function body then commit",
                     {"CREATE FUNCTION hb_f() RETURNS int AS $fn$\r\nBEGIN\r\n  DELETE FROM hb_r2;\r\n  RETURN 1;\r\n"
                      "END\r\n$fn$ LANGUAGE plpgsql;\r\nCOMMIT;\r\nDELETE FROM hb_r1",
                      true, ok, false}},
                    {"escaped quote in E string", {"SELECT E'a\\';DROP' AS q;\r\nDELETE FROM hb_r2; --'"}},
                    {"nested comments", {"SELECT 1 /* a; /* b; */ ' */;\r\nDELETE FROM hb_r2; -- '"}},
                    {"quoted name end", {"UPDATE hb_syn SET \"end\" = 5;\r\nSELECT \"end\" FROM hb_syn"}},
                    {"lower case", {"select $$'$$ as q;\r\ndelete from hb_r2; --'"}},
                    {"mixed case", {"Update hb_syn Set begin = 5; eNd", true, ok, false}},
                    {"no closing semicolon", {"DELETE FROM hb_k13;\r\nSELECT $$it's$$;\r\nCOMMIT", true, ok, false}},
                    {"LF line ends", {hiddenDelete.arg(QStringLiteral("\n"))}},
                    {"CR line ends", {hiddenDelete.arg(QStringLiteral("\r"))}},
                    {"LF line ends, commit", {hiddenCommit.arg(QStringLiteral("\n")), true, ok, false}},
                    {"CR line ends, commit", {hiddenCommit.arg(QStringLiteral("\r")), true, ok, false}},
                    // What the word test does not see, the parse tree and the
                    // session's functions do.
                    {"semicolon glues a delete", {"SELECT 1;DELETE FROM hb_t"}},
                    {"do block", {"DO $$ BEGIN DELETE FROM hb_t; END $$", true, ok, false}},
                    {"dblink_exec", {"SELECT dblink_exec(hb_link(), 'INSERT INTO hb_r1 VALUES (9)')"}},
                    {"setval", {"SELECT setval('hb_seq', 42)"}},
                    {"nextval", {"SELECT nextval('hb_seq')"}},
                    {"functions that only read", {"SELECT count(*), now(), random(), pg_sleep(0) FROM hb_t", false}},
                    {"a namesake in another schema", {"SELECT upper('a')"}},
                    {"an operator whose function writes", {"SELECT 1 ### 2"}},
                    {"the catalogue's operators", {"SELECT a FROM hb_t WHERE a + 1 BETWEEN 0 AND 9 AND a::text LIKE '%'"
                                                   " AND a IN (1, 2) AND a IS DISTINCT FROM 3", false}},
                    {"row lock", {"SELECT * FROM hb_t FOR UPDATE"}},
                    {"truncate", {"TRUNCATE hb_t", true, ok, false}},
                    {"procedure that commits", {"CALL hb_proc()", true, ok, false}},
                    // The check explains, never runs: nothing a rollback
                    // leaves behind is left.
                    {"serial insert", {"INSERT INTO hb_serial (v) VALUES (1)"}},
                    {"setval inside an insert", {"INSERT INTO hb_t SELECT setval('hb_seq', 42)"}},
                    {"copy of a delete to a file", {"COPY (DELETE FROM hb_t RETURNING *) TO '%F'", true, ok, false}},
                    {"copy of an insert to a program",
                     {"COPY (INSERT INTO hb_t VALUES (9) RETURNING *) TO PROGRAM 'touch %F'", true, ok, false}},
                    {"trigger writes through dblink and COPY", {"INSERT INTO hb_trig VALUES (1)"}},
                    {"advisory lock in a where", {"UPDATE hb_t SET a = a WHERE pg_advisory_lock(44) IS NOT NULL"}},
                    {"prepared statement", {"PREPARE pdel AS DELETE FROM hb_t", true, ok, false}},
                    {"cursor", {"DECLARE hb_c CURSOR FOR SELECT * FROM hb_t", true, ok}},
                    // The zero-row form's parentheses are not trusted.
                    {"probe escape",
                     {"SELECT setval('hb_seq', 42)) a UNION ALL SELECT 1 FROM (SELECT 1", true,
                      "syntax error at or near \")\"", false}},
                    // Valid statements that EXPLAIN does not take are read
                    // by the parser alone: not errors, never sent.
                    {"utility statements",
                     {"SET work_mem = '7MB';\r\nRESET work_mem;\r\nDISCARD ALL;\r\nLISTEN hb_chan;\r\n"
                      "NOTIFY hb_chan;\r\nVACUUM hb_t;\r\nCOPY hb_t TO STDOUT;\r\nGRANT SELECT ON hb_t TO PUBLIC;\r\n"
                      "COMMENT ON TABLE hb_t IS 'x';\r\nLOCK TABLE hb_t;\r\nREFRESH MATERIALIZED VIEW hb_mv",
                      true, ok, false}},
                    {"misspelt utility statement", {"SET work_mem == '7MB'", true, "syntax error", false}},
                });
        // The same bytes read otherwise by a session that takes a backslash
        // for an escape: not readable here, so asked, not checked, not planned.
        addRows(kEscapes,
                {
                    {"check's escape",
                     {"SELECT 'a\\' , ') q; DELETE FROM hb_t; COMMIT; SELECT * FROM (SELECT 1 -- '", true, unchecked,
                      false}},
                    {"run's escape", {"SELECT 'a\\' , '; DELETE FROM hb_t; -- '", true, unchecked, false}},
                    {"plan's escape", {"SELECT 'a\\' , '; COMMIT; DELETE FROM hb_t; -- '", true, unchecked, false}},
                    {"no backslash reads as ever", {"SELECT a FROM hb_t WHERE a = 1", false}},
                });
        addRows(kSqlite,
                {
                    {"select then delete", {"SELECT * FROM hb_t;\r\nDELETE FROM hb_t WHERE a > 1;"}},
                    {"select then drop", {"SELECT 1;\r\nDROP TABLE hb_p2"}},
                    {"column named begin", {"UPDATE hb_syn SET begin = 5; END"}},
                    {"alias named begin", {"DELETE FROM hb_k12 WHERE a IN (SELECT a AS begin FROM hb_k12);\r\nEND;"}},
                    {"back quotes hide a delete", {"SELECT 1 AS `'`;\r\nDELETE FROM hb_r2; --'"}},
                    // The driver refuses to explain a trigger's creation.
                    {"trigger body then end",
                     {"CREATE TRIGGER hb_tr AFTER INSERT ON hb_r1 BEGIN DELETE FROM hb_r2; END;\r\nEND;", true, ok,
                      false}},
                    {"trigger body",
                     {"CREATE TRIGGER hb_tr AFTER INSERT ON hb_r1 BEGIN DELETE FROM hb_r2; END;", true, ok, false}},
                    {"quoted name end", {"UPDATE hb_syn SET \"end\" = 5;\r\nSELECT \"end\" FROM hb_syn"}},
                    {"mixed case", {"Update hb_syn Set begin = 5; eNd"}},
                    {"no closing semicolon", {"DELETE FROM hb_k13;\r\nCOMMIT"}},
                    {"LF line ends", {"DELETE FROM hb_k13;\nCOMMIT;\nSELECT 1"}},
                    {"CR line ends", {"DELETE FROM hb_k13;\rCOMMIT;\rSELECT 1"}},
                    // SQLite's own verdict on what the word test misses.
                    {"replace into", {"REPLACE INTO hb_t VALUES (9)"}},
                    {"attach", {"ATTACH DATABASE '%F' AS hb_other"}},
                    {"vacuum into a file", {"VACUUM INTO '%F'"}},
                    {"driver's function that writes a file", {"SELECT blob_export(x'00', '%F')"}},
                    {"tokenizer's variable hides a statement", {"SELECT $x(');DELETE FROM hb_t;--')", true, ok, false}},
                    // Pragmas act while they compile: never compiled.
                    {"query_only", {"PRAGMA query_only=ON", true, unchecked, false}},
                    {"foreign_keys", {"PRAGMA foreign_keys=ON", true, unchecked, false}},
                    {"case_sensitive_like", {"PRAGMA case_sensitive_like=ON", true, unchecked, false}},
                    {"recursive_triggers", {"PRAGMA recursive_triggers=ON", true, unchecked, false}},
                    // What SQLite cannot compile cannot run, and F7 says so in
                    // SQLite's words; unless the driver rewrites it first.
                    {"incomplete input", {"SELECT * FROM hb_t WHERE (a = 1", false, "incomplete input", false}},
                    {"escape the driver rewrites", {"SELECT {fn blob_export(x'00', '%F')}", true, unchecked, false}},
                    {"vacuum", {"VACUUM"}},
                });
    }

    static void selectAll(frmSQL *editor)
    {
        editor->txtSQL->SetSelStart(0);
        editor->txtSQL->SetSelLength(editor->txtSQL->TextLength());
    }

    // Waits until the editor's run has ended and every statement that went
    // to a result window has its answer; false when that did not come.
    bool statementsAnswered(frmSQL *editor)
    {
        return QTest::qWaitFor(
            [&] {
                if (editor->Running())
                    return false;
                for (frmHirarchy *w : shelltest::windowsOf<frmHirarchy>(*m_window))
                    if (w->windowTitle() == QLatin1String("Loading Results..."))
                        return false;
                return true;
            },
            30000);
    }

    // F5 on what the editor holds, its question answered Yes.
    void runAnsweringYes(frmSQL *editor)
    {
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        editortest::press(*m_window, editor, Command::Run);
        QVERIFY2(statementsAnswered(editor), "waited 30 s for the run and its result windows to end");
    }

    void runText(frmSQL *editor, const QString &text)
    {
        editor->txtSQL->SetText(text);
        selectAll(editor);
        runAnsweringYes(editor);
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
        editortest::press(*m_window, editor, command);
        // Unasked, the statements ran; those that went to a result window
        // run to their end too.
        if (command == Command::Run && script.prompts().isEmpty() && !statementsAnswered(editor))
            QTest::qFail("waited 30 s for the unasked statements' run and result windows to end", __FILE__, __LINE__);
        return script.prompts(rt::PromptKind::MessageBox);
    }


    // The command on the row's block leaves everything as it was: the
    // tables, sequences and locks, the session's own state, the file.
    // `done` is set once every check passed (a skip or failure returns early).
    void commandLeavesNothing(Command command, QList<rt::Prompt> &prompts, bool &done)
    {
        QFETCH(QString, backend);
        QFETCH(QString, block);
        if (backend != kSqlite)
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        if (!editor)
            qFatal("The program did not start");
        const QString before = m_current;
        const QString session = sessionSnapshot();
        QFile::remove(scratchFile());
        markLog();
        prompts = runOn(editor, block, command);
        QCOMPARE(snapshot(), before);
        QCOMPARE(sessionSnapshot(), session);
        QVERIFY(!QFile::exists(scratchFile()));
        done = true;
    }

private slots:
    void cleanup() { editortest::closeOutputs(m_window.get()); }
    void cleanupTestCase()
    {
        m_window.reset();
        modMain::gConn.reset();
        QFile::remove(scratchFile());
    }

    void run_data() { hostileBlocks(); }
    // F5 asks before any block that may change something, as the word
    // test, the database's split or the database itself tells; No sends
    // nothing of the block.
    void run()
    {
        QFETCH(bool, asks);
        QList<rt::Prompt> prompts;
        bool done = false;
        commandLeavesNothing(Command::Run, prompts, done);
        if (!done)
            return;
        QCOMPARE(prompts.size() == 1 && prompts.first().text == kQuestion, asks);
        if (asks)
            verifyOnlySent(kAllowedToRun);
    }

    void check_data() { hostileBlocks(); }
    // F7 compiles and never runs: what it reports is the database's own
    // word, and valid statements are no errors.
    void check()
    {
        QFETCH(QString, check);
        QList<rt::Prompt> prompts;
        bool done = false;
        commandLeavesNothing(Command::Check, prompts, done);
        if (!done)
            return;
        verifyOnlySent(kAllowedToExplain);
        const QString log = editortest::logText(*m_window);
        if (check == QLatin1String("ok")) {
            QVERIFY2(prompts.size() == 1 && prompts.first().text == kNoErrors, qPrintable(log));
        } else if (check == QLatin1String("unchecked")) {
            QVERIFY2(log.contains(kUncheckable), qPrintable(log));
        } else {
            QVERIFY2(log.contains(check) && !log.contains(kUncheckable), qPrintable(log));
        }
    }

    void plan_data() { hostileBlocks(); }
    // The plan button explains what explaining cannot make act, and tells
    // its failure for the rest, never sending it.
    void plan()
    {
        QFETCH(bool, plans);
        QList<rt::Prompt> prompts;
        bool done = false;
        commandLeavesNothing(Command::Plan, prompts, done);
        if (!done)
            return;
        verifyOnlySent(kAllowedToExplain);
        QCOMPARE(prompts.isEmpty(), plans);
        if (!plans)
            QCOMPARE(prompts.first().text, kPlanFailure);
        const QList<frmExecutionPlan *> windows = shelltest::windowsOf<frmExecutionPlan>(*m_window);
        if (plans)
            QVERIFY(!windows.isEmpty() && !windows.constLast()->Node(QStringLiteral("R")));
    }

    void checkStatementByStatement_data() { qwtest::addBackendRows(); }
    // The check reads each statement of a block on its own: two valid
    // statements pass, and the second's error is the one reported.
    void checkStatementByStatement()
    {
        QFETCH(QString, backend);
        if (backend == kPostgres)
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
        QVERIFY2(editortest::logText(*m_window).count(QLatin1String("hb_missing")) == 2, qPrintable(editortest::logText(*m_window)));
    }

    void planStatementByStatement_data() { qwtest::addBackendRows(); }
    // Each statement of a block gets a plan window of its own.
    void planStatementByStatement()
    {
        QFETCH(QString, backend);
        if (backend == kPostgres)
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
    // which no rollback would take back, stays where it was. (A function
    // declared so that writes through a connection of its own is not
    // stopped: nothing short of not planning would stop it.)
    void planIsReadOnly()
    {
        QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(kPostgres);
        QVERIFY(editor);
        const QString before = snapshot();
        runOn(editor, QStringLiteral("SELECT hb_bump()"), Command::Plan);
        QCOMPARE(snapshot(), before);
    }

    // The setting typed in the session counts as the database's does: read
    // before each command, not once at connection time.
    void typedSettingIsRead()
    {
        QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(kPostgres);
        QVERIFY(editor);
        runText(editor, QStringLiteral("SET standard_conforming_strings = off"));
        const QString before = snapshot();
        const QList<rt::Prompt> checked =
            runOn(editor, QStringLiteral("SELECT 'a\\' , ') q; DELETE FROM hb_t; COMMIT; SELECT * FROM (SELECT 1 -- '"),
                  Command::Check);
        const QList<rt::Prompt> planned =
            runOn(editor, QStringLiteral("SELECT 'a\\' , '; COMMIT; DELETE FROM hb_t; -- '"), Command::Plan);
        const QString after = snapshot();
        runText(editor, QStringLiteral("RESET standard_conforming_strings"));
        QCOMPARE(after, before);
        QVERIFY2(checked.isEmpty() && editortest::logText(*m_window).contains(kUncheckable), qPrintable(editortest::logText(*m_window)));
        QCOMPARE(planned.size(), 1);
        QCOMPARE(planned.first().text, kPlanFailure);
    }

    void ownTransactionRefuses_data() { qwtest::addBackendRows(); }
    // While this very editor's transaction run holds the connection, its
    // check and its plan are refused as another window's would be.
    void ownTransactionRefuses()
    {
        QFETCH(QString, backend);
        if (backend == kPostgres)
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
    // by a check or a plan: on PostgreSQL both are refused; on SQLite, where
    // they only compile, both work inside it. The user's COMMIT keeps what
    // the transaction did.
    void userTransactionSurvivesCheckAndPlan_data() { qwtest::addBackendRows(); }
    void userTransactionSurvivesCheckAndPlan()
    {
        QFETCH(QString, backend);
        if (backend == kPostgres)
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        QVERIFY(editor);
        runText(editor, QStringLiteral("BEGIN"));
        runText(editor, QStringLiteral("UPDATE hb_r1 SET a = 7"));
        for (Command command : {Command::Check, Command::Plan}) {
            const QList<rt::Prompt> prompts = runOn(editor, QStringLiteral("SELECT a FROM hb_r1"), command);
            if (backend == kPostgres) {
                QCOMPARE(prompts.size(), 1);
                QCOMPARE(prompts.first().text, kUserTransaction);
            } else {
                QCOMPARE(prompts.size(), command == Command::Check ? 1 : 0);
                if (command == Command::Check)
                    QVERIFY2(prompts.first().text == kNoErrors, qPrintable(editortest::logText(*m_window)));
                else
                    QCOMPARE(shelltest::windowsOf<frmExecutionPlan>(*m_window).size(), 1);
            }
        }
        // Still inside the transaction: another session sees the old value.
        QCOMPARE(read(QStringLiteral("SELECT a FROM hb_r1")).trimmed(), QStringLiteral("1"));
        runText(editor, QStringLiteral("COMMIT"));
        QCOMPARE(read(QStringLiteral("SELECT a FROM hb_r1")).trimmed(), QStringLiteral("7"));
    }

    // A blank line inside a body does not end the statement: F5 in the
    // body, or on the whole text, creates the whole function or trigger,
    // and the statement inside its body does not run.
    void blankLineInsideABody_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("caretInBody");
        QTest::addColumn<QString>("made");
        const QString function =
            QStringLiteral("CREATE FUNCTION hb_f() RETURNS int AS $fn$\r\nBEGIN\r\n\r\n"
                           "  DELETE FROM hb_r2;\r\n  RETURN 1;\r\nEND\r\n$fn$ LANGUAGE plpgsql;");
        const QString atomic = QStringLiteral("CREATE FUNCTION hb_f() RETURNS int LANGUAGE sql BEGIN ATOMIC\r\n\r\n"
                                              "  DELETE FROM hb_r2 WHERE a = 1;\r\n\r\n  SELECT 1;\r\n\r\nEND;");
        const QString trigger = QStringLiteral("CREATE TRIGGER hb_tr AFTER INSERT ON hb_r1 BEGIN\r\n\r\n"
                                               "DELETE FROM hb_r2 WHERE a = 1;\r\n\r\nEND;");
        const QString pgMade = QStringLiteral("SELECT (SELECT count(*) FROM pg_proc WHERE proname = 'hb_f'),"
                                              " (SELECT count(*) FROM hb_r2)");
        const QString liteMade = QStringLiteral(
            "SELECT (SELECT count(*) FROM sqlite_master WHERE name = 'hb_tr') || '|' || (SELECT count(*) FROM hb_r2)");
        for (const bool caret : {true, false}) {
            const char *where = caret ? "caret in the body" : "whole text selected";
            QTest::addRow("postgres function, %s", where) << kPostgres << function << caret << pgMade;
            QTest::addRow("postgres begin atomic, %s", where) << kPostgres << atomic << caret << pgMade;
            QTest::addRow("sqlite trigger, %s", where) << kSqlite << trigger << caret << liteMade;
        }
    }

    void blankLineInsideABody()
    {
        QFETCH(QString, backend);
        QFETCH(QString, body);
        QFETCH(bool, caretInBody);
        QFETCH(QString, made);
        if (backend == kPostgres)
            QW_REQUIRE_POSTGRES();
        frmSQL *editor = editorOn(backend);
        QVERIFY(editor);
        editor->txtSQL->SetText(QStringLiteral("SELECT 1\r\n\r\n") + body + QStringLiteral("\r\n\r\nSELECT 2"));
        if (caretInBody) {
            editor->txtSQL->SetSelStart(editor->txtSQL->Text().indexOf(QLatin1String("DELETE")));
            editor->txtSQL->SetSelLength(0);
        } else {
            selectAll(editor);
        }
        runAnsweringYes(editor);
        QCOMPARE(read(made).trimmed(), QStringLiteral("1|2"));
    }
};

QW_TEST_MAIN(TestGuardedCommands)
#include "tst_guarded_commands.moc"
