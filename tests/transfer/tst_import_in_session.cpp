// The flat-file import writes inside the user's own session, as the
// session's own INSERTs of the file's lines would: its settings, search
// path, role, temporary tables, locks and their timeouts, rules, identity
// columns, row-level security and sequences apply, values are read as the
// database reads them, a transaction the user began is never committed or
// joined, and a running import cannot be started twice nor closed over: a
// request to close asks to cancel it, and a cancelled import stores nothing.
// Driven through the real dialog and the real recordset server.

#include "TransferFixture.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/ipc/ServerLink.h"
#include "session_state/WaitNotice.h"
#include "transfer/RunControl.h"
#include "transfer/TransferRun.h"
#include "transfer/frmImportFlatFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <functional>

using transfertest::messages;
using transfertest::rowsOf;

namespace {

const QString kSchema = QStringLiteral("import_session_test");
// A second schema, for a search path of two.
const QString kAppSchema = QStringLiteral("import_session_app");

// A role of this test program's own (roles are the whole server's).
QString roleName()
{
    return QStringLiteral("qw_import_rls_%1").arg(QCoreApplication::applicationPid());
}

QStringList withRole(QStringList statements)
{
    for (QString &s : statements)
        s.replace(QStringLiteral("%ROLE%"), roleName());
    return statements;
}

// A message box's answer: No to the questions (no log), OK to the rest.
int answerTo(const QString &text)
{
    return text.contains(QLatin1Char('?')) ? rt::vbNo : rt::vbOK;
}


// Polls, from the event loop the import's run keeps turning, until the import
// waits for the test's advisory lock inside the database (and the waiting
// notice shows, where asked), then runs act once. `missed` names what never
// came when the bound ran out.
class WhenTheImportWaits {
public:
    WhenTheImportWaits(ado::Connection &watcher, bool noticeShown, std::function<void()> act)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, &watcher, noticeShown, act] {
            const bool waits = !rowsOf(watcher, QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE wait_event_type = "
                                                               "'Lock' AND wait_event = 'advisory'"))
                                    .isEmpty();
            if (waits && (!noticeShown || modMain::WaitNotice::instance()->isVisible())) {
                m_poll.stop();
                act();
            } else if (++m_polls > 1500) {
                m_poll.stop();
                missed = noticeShown ? QStringLiteral("never seen: the lock wait with the notice shown")
                                     : QStringLiteral("never seen: the import waiting for the lock");
            }
        });
        m_poll.start(10);
    }

    QString missed;

private:
    QTimer m_poll;
    int m_polls = 0;
};

} // namespace

class TestImportInSession : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString file(const QString &name, const QByteArray &bytes)
    {
        return transfertest::writeFile(m_dir.filePath(name), bytes);
    }

    // The session made fresh: settings, role, locks and temporary tables
    // of the last run gone, the schemas empty.
    static void freshSession(ado::Connection &conn)
    {
        transfertest::exec(conn, {QStringLiteral("RESET ALL"), QStringLiteral("RESET ROLE"),
                                  QStringLiteral("SELECT pg_advisory_unlock_all()"), QStringLiteral("DISCARD TEMP"),
                                  QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(kAppSchema),
                                  QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(kSchema),
                                  QStringLiteral("CREATE SCHEMA %1").arg(kSchema),
                                  QStringLiteral("SET search_path TO %1").arg(kSchema),
                                  // Bounds every wait a case does not mean.
                                  QStringLiteral("SET statement_timeout = '30s'")});
    }

    // What the session's own INSERTs of the file's lines store: each line
    // one INSERT of its fields' texts (an empty field no value), under a
    // savepoint so that a refused one leaves the others, in one
    // transaction committed at the end.
    static void insertAsTheSession(ado::Connection &conn, const QByteArray &bytes, const QString &delimiter)
    {
        QList<QByteArray> lines = bytes.split('\n');
        const QStringList columns = QString::fromUtf8(lines.takeFirst()).split(delimiter);
        const QString sql = QStringLiteral("INSERT INTO t (%1) VALUES (%2)")
                                .arg(columns.join(QStringLiteral(", ")),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        conn.BeginTrans();
        for (const QByteArray &line : std::as_const(lines)) {
            if (line.isEmpty())
                continue;
            QVector<QVariant> values;
            for (const QString &field : QString::fromUtf8(line).split(delimiter))
                values << (field.isEmpty() ? QVariant() : QVariant(field));
            transfertest::insertOrUndo(conn, sql, values);
        }
        try {
            conn.CommitTrans();
        } catch (const rt::Error &) {
            // A refused commit stores nothing, as it does for the import.
        }
    }

private slots:
    void initTestCase()
    {
        // Input for the modal dialog passes a wait, as in the program.
        modMain::WaitNotice::install();
    }

    void cleanup()
    {
        if (modMain::gConn && transfertest::isPostgres(modMain::gConn->ConnectionString())) {
            freshSession(*modMain::gConn);
            transfertest::exec(*modMain::gConn, {QStringLiteral("DROP SCHEMA %1 CASCADE").arg(kSchema),
                                                 QStringLiteral("DROP ROLE IF EXISTS %1").arg(roleName())});
        }
        modMain::gConn.reset();
    }

    // Each case: the database's objects, the user's session as set up
    // before the import, another session's statements held while it runs,
    // the file, what the user is told, and the queries whose rows must be
    // the same after the import as after the session's own INSERTs of the
    // file (side tables, temporary tables and sequences included).
    void sameAsTheSessionsOwnInserts_data()
    {
        QTest::addColumn<QStringList>("objects");
        QTest::addColumn<QStringList>("session");
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("checks");
        const QString auditTrigger = QStringLiteral(
            "CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN %2; RETURN NEW; END$$");
        const QStringList complete{"Import complete. 3 records written, 0 rejected, 0 values left out."};
        const QByteArray three("n\n1\n2\n3\n");

        QTest::newRow("search path")
            << QStringList{QStringLiteral("CREATE SCHEMA %1").arg(kAppSchema),
                           QStringLiteral("CREATE TABLE %1.audit (n int)").arg(kSchema),
                           QStringLiteral("CREATE TABLE %1.audit (n int)").arg(kAppSchema),
                           QStringLiteral("CREATE TABLE %1.t (n int)").arg(kAppSchema),
                           auditTrigger.arg(kAppSchema + QStringLiteral(".t_audit"),
                                            QStringLiteral("INSERT INTO audit VALUES (NEW.n)")),
                           QStringLiteral("CREATE TRIGGER t_audit AFTER INSERT ON %1.t FOR EACH ROW EXECUTE "
                                          "FUNCTION %1.t_audit()")
                               .arg(kAppSchema)}
            << QStringList{QStringLiteral("SET search_path TO %1, %2").arg(kAppSchema, kSchema)} << QStringList{}
            << three << complete
            << QStringList{QStringLiteral("SELECT n FROM %1.t ORDER BY n").arg(kAppSchema),
                           QStringLiteral("SELECT n FROM %1.audit ORDER BY n").arg(kAppSchema),
                           QStringLiteral("SELECT count(*) FROM %1.audit").arg(kSchema)};
        QTest::newRow("custom setting read by a trigger")
            << QStringList{"CREATE TABLE t (n int, who text)",
                           auditTrigger.arg(QStringLiteral("t_who"),
                                            QStringLiteral("NEW.who := current_setting('myapp.username', true)")),
                           "CREATE TRIGGER t_who BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION t_who()"}
            << QStringList{"SET myapp.username = 'alice'"} << QStringList{} << three << complete
            << QStringList{"SELECT n, who FROM t ORDER BY n"};
        QTest::newRow("session_replication_role")
            << QStringList{"CREATE TABLE par (id int PRIMARY KEY)", "CREATE TABLE t (n int REFERENCES par)"}
            << QStringList{"SET session_replication_role = replica"} << QStringList{} << three << complete
            << QStringList{"SELECT n FROM t ORDER BY n"};
        QTest::newRow("read-only session")
            << QStringList{"CREATE TABLE t (n int)"} << QStringList{"SET default_transaction_read_only = on"}
            << QStringList{} << three
            << QStringList{"ERROR: cannot execute INSERT in a read-only transaction"}
            << QStringList{"SELECT count(*) FROM t"};
        QTest::newRow("temporary table written by a trigger")
            << QStringList{"CREATE TEMP TABLE side (n int)", "CREATE TABLE t (n int)",
                           auditTrigger.arg(QStringLiteral("t_side"), QStringLiteral("INSERT INTO side VALUES (NEW.n)")),
                           "CREATE TRIGGER t_side AFTER INSERT ON t FOR EACH ROW EXECUTE FUNCTION t_side()"}
            << QStringList{} << QStringList{} << three << complete
            << QStringList{"SELECT n FROM side ORDER BY n", "SELECT n FROM t ORDER BY n"};
        QTest::newRow("row-level security under a role")
            << withRole({"DO $$BEGIN CREATE ROLE %ROLE% NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END$$",
                         "CREATE TABLE t (tenant text, n int)", "ALTER TABLE t ENABLE ROW LEVEL SECURITY",
                         "CREATE POLICY tenants ON t USING (tenant = current_setting('app.tenant')) "
                         "WITH CHECK (tenant = current_setting('app.tenant'))",
                         QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %ROLE%").arg(kSchema),
                         "GRANT SELECT, INSERT ON t TO %ROLE%"})
            << withRole({"SET app.tenant = 'a'", "SET ROLE %ROLE%"}) << QStringList{}
            << QByteArray("tenant,n\na,1\na,2\nb,3\n")
            << QStringList{"Import complete. 2 records written, 1 rejected, 0 values left out. Would you like to view the log?"}
            << QStringList{"SELECT tenant, n FROM t ORDER BY n", "RESET ROLE",
                           "SELECT tenant, n FROM t ORDER BY n"};
        QTest::newRow("array_nulls off")
            << QStringList{"CREATE TABLE t (id int, a text[])"} << QStringList{"SET array_nulls = off"}
            << QStringList{} << QByteArray("id;a\n1;{NULL,x}\n2;{y,null}\n") << QStringList{"Import complete. 2 records written, 0 rejected, 0 values left out."}
            << QStringList{"SELECT id, a[1] IS NULL, a[2] IS NULL, a::text FROM t ORDER BY id"};
        QTest::newRow("sequence of the session")
            << QStringList{"CREATE TABLE t (id serial, n int)"} << QStringList{} << QStringList{} << three << complete
            << QStringList{"SELECT currval(pg_get_serial_sequence('t', 'id'))", "SELECT id, n FROM t ORDER BY id"};
        QTest::newRow("rule instead")
            << QStringList{"CREATE TABLE t (n int)", "CREATE TABLE elsewhere (n int)",
                           "CREATE RULE t_instead AS ON INSERT TO t DO INSTEAD INSERT INTO elsewhere VALUES (NEW.n)"}
            << QStringList{} << QStringList{} << three << complete
            << QStringList{"SELECT count(*) FROM t", "SELECT n FROM elsewhere ORDER BY n"};
        QTest::newRow("rule also")
            << QStringList{"CREATE TABLE t (n int)", "CREATE TABLE audit (n int)",
                           "CREATE RULE t_also AS ON INSERT TO t DO ALSO INSERT INTO audit VALUES (NEW.n)"}
            << QStringList{} << QStringList{} << three << complete
            << QStringList{"SELECT n FROM t ORDER BY n", "SELECT n FROM audit ORDER BY n"};
        QTest::newRow("identity always, ids in the file")
            << QStringList{"CREATE TABLE t (id int GENERATED ALWAYS AS IDENTITY, n int)"} << QStringList{}
            << QStringList{} << QByteArray("id,n\n1,10\n2,20\n3,30\n")
            << QStringList{"Import failed: none of the 3 records could be written, so nothing was stored. Would "
                           "you like to view the log?"}
            << QStringList{"SELECT count(*) FROM t", "INSERT INTO t (n) VALUES (9) RETURNING id, n"};
        QTest::newRow("deferred foreign key")
            << QStringList{"CREATE TABLE par (id int PRIMARY KEY)",
                           "CREATE TABLE t (n int REFERENCES par DEFERRABLE INITIALLY DEFERRED, note text DEFAULT "
                           "'defaulted')"}
            << QStringList{} << QStringList{} << QByteArray("n\n99\nabc\n")
            << QStringList{"The changes could not be committed, so nothing was stored."}
            << QStringList{"SELECT n, note FROM t"};
        QTest::newRow("unique default after a refused value")
            << QStringList{"CREATE TABLE t (n int, code text UNIQUE DEFAULT 'x')"} << QStringList{} << QStringList{}
            << QByteArray("n\n1\nabc\n")
            << QStringList{"Import complete. 1 record written, 1 rejected, 1 value left out. Would you like to view the log?"}
            << QStringList{"SELECT n, code FROM t"};
        QTest::newRow("advisory lock the session holds")
            << QStringList{"CREATE TABLE t (n int)",
                           auditTrigger.arg(QStringLiteral("t_lock"), QStringLiteral("PERFORM pg_advisory_xact_lock(42)")),
                           "CREATE TRIGGER t_lock BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION t_lock()"}
            << QStringList{"SELECT pg_advisory_lock(42)"} << QStringList{} << three << complete
            << QStringList{"SELECT n FROM t ORDER BY n"};
        QTest::newRow("lock_timeout of the session")
            << QStringList{"CREATE TABLE t (n int)"} << QStringList{"SET lock_timeout = '500ms'"}
            << QStringList{QStringLiteral("LOCK TABLE %1.t IN SHARE MODE").arg(kSchema)} << three
            << QStringList{"ERROR: canceling statement due to lock timeout"}
            << QStringList{"SELECT count(*) FROM t"};
        QTest::newRow("IntervalStyle of the session")
            << QStringList{"CREATE TABLE t (id int, i interval)"} << QStringList{"SET IntervalStyle = sql_standard"}
            << QStringList{} << QByteArray("id,i\n1,-1 2:03:04\n2,1-2\n")
            << QStringList{"Import complete. 2 records written, 0 rejected, 0 values left out."}
            << QStringList{"SELECT id, i::text FROM t ORDER BY id"};
    }
    void sameAsTheSessionsOwnInserts()
    {
        QFETCH(QStringList, objects);
        QFETCH(QStringList, session);
        QFETCH(QStringList, other);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, told);
        QFETCH(QStringList, checks);
        QW_REQUIRE_POSTGRES();
        const QString cs = qwtest::postgresConnectionString();
        transfertest::openGlobal(cs, kSchema);
        ado::Connection &conn = *modMain::gConn;
        const QString delimiter = bytes.startsWith("id;") ? QStringLiteral(";") : QStringLiteral(",");
        ado::Connection holder;
        holder.Open(cs);

        // One run, by the import or by the session's own INSERTs, and the
        // rows the checks then read (a check that is no query only runs).
        const auto run = [&](bool import, QList<QStringList> &read) {
            freshSession(conn);
            transfertest::exec(conn, objects);
            transfertest::exec(conn, session);
            holder.BeginTrans();
            transfertest::exec(holder, other);
            const auto release = qScopeGuard([&] { holder.RollbackTrans(); });
            if (import) {
                frmImportFlatFile dlg;
                transfertest::prepareImport(dlg, file(QStringLiteral("session.csv"), bytes), QStringLiteral("t"), delimiter);
                rt::DialogScript script;
                for (const QString &text : told)
                    script.answerMsgBox(answerTo(text));
                dlg.cmdNext->click();
                const QStringList shown = messages(script);
                QCOMPARE(shown.size(), told.size());
                for (int i = 0; i < told.size(); ++i)
                    QVERIFY2(shown[i].startsWith(told[i]), qPrintable(shown[i]));
            } else {
                insertAsTheSession(conn, bytes, delimiter);
            }
            for (const QString &check : checks) {
                if (check.startsWith(QLatin1String("RESET")))
                    conn.Execute(check);
                else
                    read << rowsOf(conn, check);
            }
        };
        QList<QStringList> imported;
        QList<QStringList> inserted;
        run(true, imported);
        if (QTest::currentTestFailed())
            return;
        run(false, inserted);
        QCOMPARE(imported, inserted);
    }

    // Values as the database reads them: the import of a file and psql's
    // \copy of the same file into a twin table store the same rows, for
    // types the program has no reading of its own (money, bytea, arrays,
    // json, jsonb, interval, uuid, ranges, enums, domains) and for texts
    // and numbers as written.
    void valuesAsTheDatabaseReadsThem()
    {
        QW_REQUIRE_POSTGRES();
        const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
        QVERIFY2(!psql.isEmpty(), "psql is not installed");
        transfertest::openGlobal(qwtest::postgresConnectionString(), kSchema);
        ado::Connection &conn = *modMain::gConn;
        const QString columns = QStringLiteral(
            "(id int, m money, b bytea, a int[], ta text[], j json, jb jsonb, i interval, n numeric(12,3), u uuid, "
            "r int4range, e mood, d positive, v varchar(3), f double precision)");
        transfertest::exec(conn, {QStringLiteral("CREATE TYPE mood AS ENUM ('sad', 'happy')"),
                                  QStringLiteral("CREATE DOMAIN positive AS int CHECK (VALUE > 0)"),
                                  QStringLiteral("CREATE TABLE t ") + columns,
                                  QStringLiteral("CREATE TABLE twin ") + columns});
        const QByteArray bytes =
            "id|m|b|a|ta|j|jb|i|n|u|r|e|d|v|f\n"
            "1|$1,234.50|\\x00ff|{1,2,NULL}|{\"a b\",NULL,c}|{\"x\": [1, 2],  \"y\":null}|{\"b\": 1, \"a\": [true]}|"
            "1 day 02:03:04.5| 12.3456 |a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11|[1,5)|sad|7|ab  |0.1\n"
            "2|-$0.01|\\\\x41|{}|{}|[\"t\", 1.50]|[]|-1 year +2 mons|-0.5e2|A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11|"
            "empty|happy|1|x|1e-3\n";
        const QString path = file(QStringLiteral("values.csv"), bytes);
        frmImportFlatFile dlg;
        transfertest::prepareImport(dlg, path, QStringLiteral("t"), QStringLiteral("|"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 2 records written, 0 rejected, 0 values left out."});

        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), qwtest::postgresPassword());
        copy.setProcessEnvironment(env);
        // No quote character the file holds: every field is read as written.
        copy.start(psql, {QStringLiteral("-h"), qwtest::postgresHost(), QStringLiteral("-p"), qwtest::postgresPort(),
                          QStringLiteral("-U"), qwtest::postgresUser(), QStringLiteral("-d"),
                          qwtest::postgresDatabase(), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-c"),
                          QStringLiteral("\\copy %1.twin FROM '%2' WITH (FORMAT csv, HEADER, DELIMITER '|', QUOTE '`')")
                              .arg(kSchema, path)});
        QVERIFY(copy.waitForFinished(30000));
        QVERIFY2(copy.exitCode() == 0, copy.readAllStandardError().constData());
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT count(*) FROM t")), QStringList{"2"});
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT x::text FROM t x EXCEPT SELECT y::text FROM twin y")), QStringList{});
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT y::text FROM twin y EXCEPT SELECT x::text FROM t x")), QStringList{});
    }

    // A value the database refuses as its column's type reads it leaves its
    // field out of the row, so that the column takes its default, and is
    // one error of its line against the tolerance, logged with the
    // database's own message; a row it still refuses without them is one
    // error more, as is a row refused for no value of its own (a table's
    // check). The rows stored are those the session's own INSERTs store
    // for the lines with those fields left out, up to the line whose error
    // ends the import; without a transaction each row stays as written.
    void refusedValuesLeaveTheirFields_data()
    {
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("lastLine"); // of the lines whose rows are stored
        QTest::addColumn<QStringList>("logged"); // the log shown, if any
        const QStringList exceeded{"Errors have exceeded tolerance level."};
        // Without a transaction, after the question whether to go on without.
        const QStringList notRolledBack{"Errors have exceeded tolerance level.", "Changes have not been rolled back."};
        const QStringList entries{
            "Record 3)|invalid input syntax for type integer: \"x\"|field n was left out",
            "Record 4)|numeric field overflow|field amount was left out",
            "Record 5)|value too long for type character varying(3)|field code was left out",
            "Record 6)|2024-02-30|born",
            "Record 7)|invalid input syntax for type integer: \"y\"|field n was left out",
            "Record 7)|value for domain positive violates check constraint|field p was left out",
            "Record 8)|duplicate key value violates unique constraint",
            "Record 9)|invalid input syntax for type integer: \"z\"|field n was left out",
            "Record 9)|duplicate key value violates unique constraint",
            "Record 11)|invalid input syntax for type integer: \"q\"|field id was left out",
            "Record 11)|invalid input syntax for type integer: \"q\"|field n was left out",
            "Record 11)|invalid input syntax for type numeric: \"q\"|field amount was left out",
            "Record 11)|2024-02-30|born",
            "Record 11)|value too long for type character varying(3)|field code was left out",
            "Record 11)|value for domain positive violates check constraint|field p was left out",
            "Record 12)|violates check constraint \"no_zzz\""};
        QTest::newRow("-1 goes on") << "-1" << true
                                    << QStringList{"Import complete. 8 records written, 3 rejected, 13 values left out. Would you like to view the log?"} << 13
                                    << QStringList{};
        QTest::newRow("0 stops at the first") << "0" << true << exceeded << 1 << QStringList{};
        QTest::newRow("2 stops at the third") << "2" << true << exceeded << 1 << QStringList{};
        QTest::newRow("0, no transaction") << "0" << false << notRolledBack << 3 << entries.mid(0, 1);
        QTest::newRow("2, no transaction") << "2" << false << notRolledBack << 5 << entries.mid(0, 3);
        QTest::newRow("8, no transaction") << "8" << false << notRolledBack << 9 << entries.mid(0, 9);
        QTest::newRow("15, no transaction") << "15" << false << notRolledBack << 13 << entries;
    }
    void refusedValuesLeaveTheirFields()
    {
        QFETCH(QString, tolerance);
        QFETCH(bool, transaction);
        QFETCH(QStringList, told);
        QFETCH(int, lastLine);
        QFETCH(QStringList, logged);
        QW_REQUIRE_POSTGRES();
        transfertest::openGlobal(qwtest::postgresConnectionString(), kSchema);
        ado::Connection &conn = *modMain::gConn;
        const QStringList columns{"id", "n", "amount", "born", "code", "p"};
        // Line 2 is the first of data; lines 8 and 9 repeat the key of line
        // 2; every value of line 11 is refused, so that its row is one of
        // defaults; line 12 breaks the table's check.
        const QList<QStringList> lines{{"1", "1", "1.5", "2024-01-31", "abc", "1"},
                                       {"2", "x", "2.5", "2024-02-01", "ab", "2"},
                                       {"3", "3", "12345.678", "2024-03-01", "c", "3"},
                                       {"4", "4", "4", "2024-04-01", "long", "4"},
                                       {"5", "5", "5", "2024-02-30", "d", "5"},
                                       {"6", "y", "6", "2024-06-01", "e", "-6"},
                                       {"1", "7", "7", "2024-07-01", "f", "7"},
                                       {"1", "z", "8", "2024-08-01", "g", "8"},
                                       {"9", "9", "9", "2024-09-01", "h", "9"},
                                       {"q", "q", "q", "2024-02-30", "long", "-1"},
                                       {"12", "12", "12", "2024-12-01", "zzz", "12"}};
        const QList<QStringList> refused{{},  {"n"}, {"amount"}, {"code"}, {"born"}, {"n", "p"},
                                         {},  {"n"}, {},         columns,  {}};
        QByteArray bytes = columns.join(u',').toUtf8() + '\n';
        for (const QStringList &line : lines)
            bytes += line.join(u',').toUtf8() + '\n';
        const auto freshTable = [&] {
            transfertest::exec(conn, {QStringLiteral("DROP TABLE IF EXISTS t"),
                                      QStringLiteral("DROP DOMAIN IF EXISTS positive"),
                                      QStringLiteral("CREATE DOMAIN positive AS int CHECK (VALUE > 0)"),
                                      QStringLiteral("CREATE TABLE t (id int UNIQUE DEFAULT 0, n int DEFAULT 7, "
                                                     "amount numeric(5,2), born date DEFAULT '2000-01-01', "
                                                     "code varchar(3) DEFAULT 'dft', p positive, "
                                                     "CONSTRAINT no_zzz CHECK (code <> 'zzz'))")});
        };
        const QString stored = QStringLiteral("SELECT id, n, amount, born, code, p FROM t ORDER BY id");

        freshTable();
        // A transaction of the connection's own keeps the import's from
        // beginning: it goes on without one, each row as it is written.
        if (!transaction)
            conn.BeginTrans();
        frmImportFlatFile dlg;
        transfertest::prepareImport(dlg, file(QStringLiteral("refused.csv"), bytes), QStringLiteral("t"));
        dlg.txtErrorCount->setText(tolerance);
        rt::DialogScript script;
        if (!transaction)
            script.answerMsgBox(rt::vbYes);
        for (qsizetype i = 0; i < told.size(); ++i)
            script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script).mid(transaction ? 0 : 1), told);
        const QStringList imported = rowsOf(conn, stored);
        if (!transaction)
            conn.RollbackTrans();
        const QStringList logs = transfertest::logWindows();
        QCOMPARE(logs.size(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty()) {
            const QString amiss =
                transfertest::entriesDiffer(logs[0].split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), logged);
            QVERIFY2(amiss.isEmpty(), qPrintable(amiss));
        }

        freshTable();
        transfertest::insertLeavingOut(conn, QStringLiteral("t"), columns, lines.mid(0, lastLine - 1),
                                       refused.mid(0, lastLine - 1));
        QCOMPARE(imported, rowsOf(conn, stored));
    }

    // A block without a value the database refuses still goes in one
    // statement.
    void cleanBlockInOneStatement()
    {
        QW_REQUIRE_POSTGRES();
        transfertest::openGlobal(qwtest::postgresConnectionString(), kSchema);
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE t (id int, n int, born date)")});
        const auto rowWrites = [&] {
            return conn.session().property(QString::fromLatin1(ado::kRowWritesProperty)).toString();
        };
        const QString before = rowWrites();
        frmImportFlatFile dlg;
        transfertest::prepareImport(dlg, file(QStringLiteral("clean.csv"), "id,n,born\n1,1,2024-01-31\n2,2,2024-02-01\n3,,\n"),
                QStringLiteral("t"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QCOMPARE(messages(script), QStringList{"Import complete. 3 records written, 0 rejected, 0 values left out."});
        QCOMPARE(before, QStringLiteral("blocks=0 arrays=0 halvings=0 rows=0"));
        QCOMPARE(rowWrites(), QStringLiteral("blocks=1 arrays=0 halvings=0 rows=0"));
    }

    // An import never ends a transaction the user began with a statement of
    // their own, nor writes into it: it is refused with the reason, and the
    // user's ROLLBACK still takes back what they wrote.
    void usersOwnTransactionUntouched_data() { qwtest::addBackendRows(); }
    void usersOwnTransactionUntouched()
    {
        QW_BACKEND_CONNECTION(cs, m_dir.filePath(QStringLiteral("begin.db")))
        transfertest::openGlobal(cs, kSchema);
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE mine (n int)"), QStringLiteral("CREATE TABLE t (n int)"),
                                  QStringLiteral("BEGIN"), QStringLiteral("INSERT INTO mine VALUES (99)")});
        frmImportFlatFile dlg;
        transfertest::prepareImport(dlg, file(QStringLiteral("begin.csv"), "n\n1\n2\n"), QStringLiteral("t"));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QVERIFY2(messages(script).value(0).startsWith(QStringLiteral("A transaction is open on this connection")),
                 qPrintable(messages(script).value(0)));
        QVERIFY(dlg.isVisible());
        transfertest::exec(conn, {QStringLiteral("ROLLBACK")});
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT n FROM mine")), QStringList{});
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT n FROM t")), QStringList{});
    }

    // While an import runs, nothing in its dialog starts another: a click
    // on OK and a click that reaches its handler during the run start
    // nothing, and the file is stored once.
    void secondOkStartsNothing()
    {
        QW_REQUIRE_POSTGRES();
        transfertest::openGlobal(qwtest::postgresConnectionString(), kSchema);
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE t (n int)"),
                                  QStringLiteral("CREATE FUNCTION t_slow() RETURNS trigger LANGUAGE plpgsql AS "
                                                 "$$BEGIN PERFORM pg_sleep(0.05); RETURN NEW; END$$"),
                                  QStringLiteral("CREATE TRIGGER t_slow BEFORE INSERT ON t FOR EACH ROW EXECUTE "
                                                 "FUNCTION t_slow()")});
        QByteArray bytes("n\n");
        for (int i = 1; i <= 20; ++i)
            bytes += QByteArray::number(i) + '\n';
        frmImportFlatFile dlg;
        transfertest::prepareImport(dlg, file(QStringLiteral("twice.csv"), bytes), QStringLiteral("t"));
        bool okDisabled = false;
        QTimer::singleShot(300, &dlg, [&] {
            okDisabled = !dlg.cmdNext->isEnabled();
            QTest::mouseClick(dlg.cmdNext, Qt::LeftButton);
            dlg.cmdNext_Click();
        });
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QVERIFY(okDisabled);
        QCOMPARE(messages(script), QStringList{"Import complete. 20 records written, 0 rejected, 0 values left out."});
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT count(*) FROM t")), QStringList{"20"});
    }

    // Escape, the window's close and Cancel, while an import waits inside
    // the database, ask whether to cancel it: Yes stops the statement in
    // the session, nothing of the import is stored, and the dialog closes
    // once the import has ended; No lets it go on to its end.
    void closingAsksToCancel_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Escape") << 0 << true;
        QTest::newRow("window close") << 1 << true;
        QTest::newRow("Cancel button") << 2 << true;
        QTest::newRow("Escape, then No") << 0 << false;
    }
    void closingAsksToCancel()
    {
        QFETCH(int, how);
        QFETCH(bool, cancel);
        QW_REQUIRE_POSTGRES();
        const QString cs = qwtest::postgresConnectionString();
        transfertest::openGlobal(cs, kSchema);
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE t (n int)")});
        transfertest::RowsWaitForLock waiting(conn, cs, QStringLiteral("t"));
        frmImportFlatFile dlg;
        transfertest::prepareImport(dlg, file(QStringLiteral("wait.csv"), "n\n1\n2\n3\n"), QStringLiteral("t"));
        bool asked = false;
        bool heldOpen = false;
        ado::Connection watcher(ado::makeOdbcSession());
        watcher.Open(cs);
        WhenTheImportWaits whenWaiting(watcher, false, [&] {
            asked = !dlg.cmdNext->isEnabled();
            if (how == 0)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else if (how == 1)
                dlg.close();
            else
                dlg.cmdCancel->click();
            heldOpen = dlg.isVisible();
            // A No lets the import wait on: the lock goes, and it ends.
            if (!cancel)
                waiting.release();
        });
        rt::DialogScript script;
        script.answerMsgBox(cancel ? rt::vbYes : rt::vbNo);
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QVERIFY2(whenWaiting.missed.isEmpty(), qPrintable(whenWaiting.missed));
        QVERIFY(asked && heldOpen);
        const QString question = QStringLiteral("The import is still running. Do you want to cancel it?");
        if (cancel) {
            QCOMPARE(messages(script),
                     (QStringList{question, QStringLiteral("The import was cancelled, and nothing of it was stored.")}));
            QCOMPARE(rowsOf(conn, QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        } else {
            QCOMPARE(messages(script),
                     (QStringList{question, QStringLiteral("Import complete. 3 records written, 0 rejected, 0 values left out.")}));
            QCOMPARE(rowsOf(conn, QStringLiteral("SELECT count(*) FROM t")), QStringList{"3"});
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QVERIFY(!dlg.isVisible());
    }

    // The waiting notice's Cancel works over the modal import dialog: a
    // click on it while the import waits on a lock inside the database ends
    // the import, with nothing stored and the dialog left open.
    void noticeCancelOverTheDialog()
    {
        QW_REQUIRE_POSTGRES();
        const QString cs = qwtest::postgresConnectionString();
        transfertest::openGlobal(cs, kSchema);
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE t (n int)")});
        transfertest::RowsWaitForLock waiting(conn, cs, QStringLiteral("t"));
        // Watches the server beside the recordset server, which waits.
        ado::Connection watcher(ado::makeOdbcSession());
        watcher.Open(cs);
        frmImportFlatFile dlg;
        transfertest::prepareImport(dlg, file(QStringLiteral("notice.csv"), "n\n1\n2\n3\n"), QStringLiteral("t"));
        // Once the import waits for the lock and the notice shows, clicks
        // its Cancel as a user does.
        QString clicked;
        QElapsedTimer sinceCancel;
        WhenTheImportWaits whenWaiting(watcher, true, [&] {
            modMain::WaitNotice *notice = modMain::WaitNotice::instance();
            clicked = notice->text();
            sinceCancel.start();
            // Through the notice's window, where the window system delivers
            // a user's click and a modal dialog may block it.
            QPushButton *cancel = notice->cancelButton();
            QTest::mouseClick(notice->windowHandle(), Qt::LeftButton, {}, cancel->mapTo(notice, cancel->rect().center()));
        });
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        dlg.cmdNext->click();
        QVERIFY2(whenWaiting.missed.isEmpty(), qPrintable(whenWaiting.missed));
        QVERIFY2(clicked.startsWith(QLatin1String("Waiting for the database to store a block of rows")),
                 qPrintable(clicked));
        // The statement stopped at the Cancel, well before the lock's own
        // timeout (20 s) would have ended it.
        QVERIFY2(sinceCancel.elapsed() < 10000, qPrintable(QString::number(sinceCancel.elapsed())));
        QCOMPARE(messages(script), QStringList{"The import was cancelled, and nothing of it was stored."});
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});
        QVERIFY(dlg.isVisible());
    }

    // A cancel asked for while the run is between two blocks, with no
    // statement to stop, ends it before the next block, and nothing of
    // what it wrote stays.
    void cancelBetweenBlocksStoresNothing()
    {
        transfertest::openGlobal(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("between.db"))), kSchema);
        ado::Connection &conn = *modMain::gConn;
        transfertest::exec(conn, {QStringLiteral("CREATE TABLE t (n int)")});
        QDialog dialog;
        auto *keep = new QPushButton(&dialog);
        transfer::RunControl control(dialog, keep, QStringLiteral("Import"));
        const transfer::RunControl::Run held(control);
        transfer::TransferRun run(conn, [] { return -1L; }, transfer::TransferRun::LogStyle::Lines,
                                  QStringLiteral("Import"), &control);
        QVERIFY(run.begin());
        transfer::RowWriter writer(conn, QStringLiteral("t"), transfer::ColumnsOf(conn, QStringLiteral("t")));
        std::atomic<int> made{0};
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes);
        script.answerMsgBox(rt::vbOK);
        const bool completed = run.writeAll(
            writer,
            [&] {
                transfer::RowBlock block(1);
                const int n = ++made;
                block.add({n}, n);
                // Asked on the window's thread, while the first block waits
                // to be written.
                if (n == 1)
                    control.holdsClose();
                return block;
            },
            [&] { return made >= 3; });
        QVERIFY(!completed);
        QCOMPARE(messages(script), (QStringList{"The import is still running. Do you want to cancel it?",
                                                "The import was cancelled, and nothing of it was stored."}));
        QCOMPARE(rowsOf(conn, QStringLiteral("SELECT count(*) FROM t")), QStringList{"0"});
    }
};

QW_SERVER_TEST_MAIN(TestImportInSession)
#include "tst_import_in_session.moc"
