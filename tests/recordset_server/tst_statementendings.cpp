// A statement never outlives the program that ran it. A program runs an
// UPDATE blocked by another session's lock, or an INSERT that sleeps first,
// through the real `halyard` on the real PostgreSQL server; then the
// program, or its server, ends in each way it can: SIGTERM or SIGKILL of
// the program, SIGKILL of the server, or a server stopped (SIGSTOP) until
// the program gives it up. The database session is gone soon after, and the
// row is as it was, also once the lock has gone.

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
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("guard"); // the database's own guard left on
        for (const bool locked : {true, false}) {
            const char *statement = locked ? "UPDATE blocked by a lock" : "INSERT after pg_sleep";
            for (const char *ending : {"program SIGTERM", "program SIGKILL", "server SIGKILL", "server SIGSTOP"})
                QTest::addRow("%s, %s", statement, ending) << locked << QString::fromLatin1(ending) << true;
        }
        // The user turned the database's guard off in the session: the
        // server stops the statement itself when its program dies.
        QTest::newRow("UPDATE blocked by a lock, program SIGKILL, guard off")
            << true << QStringLiteral("program SIGKILL") << false;
        QTest::newRow("UPDATE blocked by a lock, program SIGTERM, guard off")
            << true << QStringLiteral("program SIGTERM") << false;
    }
    void statementDoesNotCommit()
    {
        QW_REQUIRE_POSTGRES();
        QFETCH(bool, locked);
        QFETCH(QString, ending);
        QFETCH(bool, guard);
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
        const QString statement = locked
            ? QStringLiteral("UPDATE %1 SET v = 'after' WHERE id = 1").arg(table)
            : QStringLiteral("INSERT INTO %1 SELECT 2, 'slept' FROM pg_sleep(%2)").arg(table).arg(kSleepSeconds);
        QStringList input{cs, QString::number(kAnswerBoundMs)};
        if (!guard)
            input << QStringLiteral("SET client_connection_check_interval = 0");
        input << QString() << statement;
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
            QCOMPARE(::kill(pid_t(server), SIGKILL), 0);
            QVERIFY(program.waitForFinished(10000));
            QVERIFY(program.readAll().startsWith("failed "));
        } else {
            QCOMPARE(::kill(pid_t(server), SIGSTOP), 0);
            // The program gives the silent server up, and says so once the
            // server, and with it the statement, is stopped for good.
            QVERIFY(program.waitForFinished(10000));
            const QString told = QString::fromUtf8(program.readAll());
            QVERIFY2(told.startsWith(QLatin1String("failed ")) && told.contains(QLatin1String("did not answer"))
                         && told.contains(QLatin1String("stopped")),
                     qPrintable(told));
            QVERIFY(!processExists(server));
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
