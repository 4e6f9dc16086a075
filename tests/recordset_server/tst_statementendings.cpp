// A statement never outlives the program that ran it. A program runs an
// UPDATE blocked by another session's lock, an INSERT that sleeps first, or
// a statement that ignores every cancel, through the real `halyard` on the
// real PostgreSQL server; then the program, or its server, ends in each way
// it can: SIGTERM or SIGKILL of the program, SIGKILL, SIGTERM, SIGHUP or
// SIGINT of the server alone, or a server stopped (SIGSTOP) until the
// program gives it up. The database session is gone soon after, and the
// row is as it was, also once the lock has gone; what the program says
// claims only what it knows.

#include "tests/support/FirstValue.h"
#include "tests/support/QwTest.h"

#include "platform/ado/OdbcSession.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>

#include <csignal>

namespace {

using qwtest::firstValue;

constexpr char kTable[] = "endings_row";
// How long the database may take to be rid of the session once its program
// or server has ended: the server looks for its client once a second.
constexpr int kSessionGoneMs = 5000;
// The sleeping INSERT sleeps longer than that, so that it would still be
// running, and commit later, if nothing stopped it.
constexpr int kSleepSeconds = 8;
// How long the program may go without a sign of life from its server.
constexpr int kAnswerBoundMs = 1500;
// How long a program may take to end once its server ended: a server
// whose statement ignores the cancel ends without it after five seconds.
constexpr int kProgramEndsMs = 15000;

bool processExists(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1").arg(pid)).exists();
}

} // namespace

class TestStatementEndings : public QObject {
    Q_OBJECT
private slots:
    void statementDoesNotCommit_data()
    {
        QTest::addColumn<QString>("statement"); // "lock", "sleep" or "deaf" (ignores cancels)
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("guard"); // the database's own guard left on
        for (const char *statement : {"lock", "sleep"}) {
            const char *name = qstrcmp(statement, "lock") == 0 ? "UPDATE blocked by a lock" : "INSERT after pg_sleep";
            for (const char *ending : {"program SIGTERM", "program SIGKILL", "server SIGKILL", "server SIGSTOP"})
                QTest::addRow("%s, %s", name, ending)
                    << QString::fromLatin1(statement) << QString::fromLatin1(ending) << true;
        }
        // The user turned the database's guard off in the session: the
        // server stops the statement itself when its program dies, or when
        // a signal ends the server alone.
        for (const char *ending : {"program SIGKILL", "program SIGTERM", "server SIGTERM", "server SIGHUP",
                                   "server SIGINT"})
            QTest::addRow("UPDATE blocked by a lock, %s, guard off", ending)
                << QStringLiteral("lock") << QString::fromLatin1(ending) << false;
        QTest::newRow("INSERT after pg_sleep, server SIGTERM, guard off")
            << QStringLiteral("sleep") << QStringLiteral("server SIGTERM") << false;
        // The driver never comes back from the statement: the server ends
        // without it, and the database, once it misses the server, stops it.
        QTest::newRow("a statement that ignores cancels, server SIGTERM")
            << QStringLiteral("deaf") << QStringLiteral("server SIGTERM") << true;
    }
    void statementDoesNotCommit()
    {
        QW_REQUIRE_POSTGRES();
        QFETCH(QString, statement);
        QFETCH(QString, ending);
        QFETCH(bool, guard);
        const bool locked = statement == QLatin1String("lock");
        const QString cs = qwtest::postgresConnectionString();
        const QString table = QString::fromLatin1(kTable);

        ado::OdbcSession holder;
        holder.open(cs);
        // Sessions are watched from outside any transaction, whose view of
        // them would stand still.
        ado::OdbcSession watcher;
        watcher.open(cs);
        holder.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table, {}, nullptr);
        holder.execute(QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, v text)").arg(table), {}, nullptr);
        holder.execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'before')").arg(table), {}, nullptr);
        if (locked) {
            holder.beginTrans();
            firstValue(holder, QStringLiteral("SELECT v FROM %1 WHERE id = 1 FOR UPDATE").arg(table));
        }
        auto release = qScopeGuard([&] {
            if (locked)
                holder.rollbackTrans();
        });

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/statement_client"),
                      {qwtest::binDir() + QStringLiteral("/halyard")});
        QVERIFY(program.waitForStarted(10000));
        qint64 server = 0;
        const auto cleanUp = qScopeGuard([&] {
            program.kill();
            program.waitForFinished(5000);
            if (server > 0 && processExists(server))
                ::kill(pid_t(server), SIGKILL);
        });
        QString sql;
        if (locked)
            sql = QStringLiteral("UPDATE %1 SET v = 'after' WHERE id = 1").arg(table);
        else if (statement == QLatin1String("sleep"))
            sql = QStringLiteral("INSERT INTO %1 SELECT 2, 'slept' FROM pg_sleep(%2)").arg(table).arg(kSleepSeconds);
        else
            sql = QStringLiteral("DO $$ BEGIN LOOP BEGIN PERFORM pg_sleep(0.05); EXCEPTION WHEN query_canceled THEN "
                                 "NULL; END; END LOOP; END $$");
        // A server that cannot stop its statement is not given up by its
        // program meanwhile: it must end by itself.
        const int answerBound = statement == QLatin1String("deaf") ? 4 * kProgramEndsMs : kAnswerBoundMs;
        QStringList input{cs, QString::number(answerBound)};
        if (!guard)
            input << QStringLiteral("SET client_connection_check_interval = 0");
        input << QString() << sql;
        program.write((input.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        QVERIFY(program.waitForReadyRead(20000));
        const QList<QByteArray> ready = program.readLine().trimmed().split(' ');
        QCOMPARE(ready.value(0), QByteArray("ready"));
        server = ready.value(1).toLongLong();
        const int backend = ready.value(2).toInt();
        QVERIFY(server > 0 && backend > 0);

        // The statement runs in the database: waiting for the lock, or asleep.
        const auto state = [&] {
            return firstValue(watcher, QStringLiteral("SELECT coalesce(wait_event_type, '') || ':' || state FROM "
                                                     "pg_stat_activity WHERE pid = %1")
                                          .arg(backend))
                .toString();
        };
        const QString running = locked ? QStringLiteral("Lock:active") : QStringLiteral("Timeout:active");
        QTRY_COMPARE_WITH_TIMEOUT(state(), running, 10000);

        // What the program says when its server ended under the statement.
        QString told;
        const auto serverEnded = [&](int signal) {
            QCOMPARE(::kill(pid_t(server), signal), 0);
            QVERIFY2(program.waitForFinished(kProgramEndsMs), "the program did not end after its server was ended");
            told = QString::fromUtf8(program.readAll());
            QVERIFY2(told.startsWith(QLatin1String("failed ")), qPrintable(told));
            QVERIFY(!processExists(server));
        };
        if (ending == QLatin1String("program SIGTERM")) {
            QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
            QVERIFY(program.waitForFinished(10000));
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);
            // The program ended by the signal, once its server had closed.
            QVERIFY(!processExists(server));
        } else if (ending == QLatin1String("program SIGKILL")) {
            QCOMPARE(::kill(pid_t(program.processId()), SIGKILL), 0);
            QVERIFY(program.waitForFinished(10000));
        } else if (ending == QLatin1String("server SIGKILL")) {
            serverEnded(SIGKILL);
            if (QTest::currentTestFailed())
                return;
            // Nobody knows how far the statement got: the program says so,
            // and names it.
            QVERIFY2(told.contains(QLatin1String("killed by SIGKILL")), qPrintable(told));
            QVERIFY2(told.contains(QLatin1String("may have completed or not")) && told.contains(sql), qPrintable(told));
        } else if (ending == QLatin1String("server SIGSTOP")) {
            QCOMPARE(::kill(pid_t(server), SIGSTOP), 0);
            // The program gives the silent server up, and says so once the
            // server is stopped for good; what it ran may have completed
            // meanwhile, in the database, or not.
            QVERIFY(program.waitForFinished(10000));
            told = QString::fromUtf8(program.readAll());
            QVERIFY2(told.startsWith(QLatin1String("failed ")) && told.contains(QLatin1String("did not answer"))
                         && told.contains(QLatin1String("stopped")),
                     qPrintable(told));
            QVERIFY2(told.contains(QLatin1String("may have completed or not")) && told.contains(sql), qPrintable(told));
            QVERIFY2(!told.contains(QLatin1String("with it what it ran")), qPrintable(told));
            QVERIFY(!processExists(server));
        } else {
            // A signal from outside ended the server alone: the user
            // cancelled nothing, and is told what ended it.
            const int signal = ending.endsWith(QLatin1String("SIGHUP")) ? SIGHUP
                : ending.endsWith(QLatin1String("SIGINT"))              ? SIGINT
                                                                        : SIGTERM;
            serverEnded(signal);
            if (QTest::currentTestFailed())
                return;
            const QString name = ending.mid(ending.indexOf(QLatin1Char(' ')) + 1);
            QVERIFY2(told.contains(QStringLiteral("ended by %1 from outside the program").arg(name)), qPrintable(told));
            QVERIFY2(!told.contains(QLatin1String("cancelled")), qPrintable(told));
        }

        // The database is rid of the session and of what it ran.
        QTRY_VERIFY_WITH_TIMEOUT(state().isEmpty(), kSessionGoneMs);
        release.dismiss();
        if (locked)
            holder.rollbackTrans();
        QCOMPARE(firstValue(holder, QStringLiteral("SELECT string_agg(v, ',' ORDER BY id) FROM %1").arg(table)).toString(),
                 QStringLiteral("before"));
    }
};

QW_TEST_MAIN(TestStatementEndings)
#include "tst_statementendings.moc"
