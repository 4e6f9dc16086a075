// Waits for the database and the recordset server, against the real
// `halyard` and PostgreSQL: a statement blocked on a lock stops when the user
// cancels it and when the program closes, and a server that gives no sign of
// life is given up within the bound and replaced by the next command.

#include "tests/support/FirstValue.h"
#include "tests/support/RecordsetServer.h"

#include "platform/ado/OdbcSession.h"
#include "platform/ipc/RemoteSession.h"
#include "session_state/WaitNotice.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <optional>

namespace {

using qwtest::firstValue;

constexpr char kTable[] = "waits_locked_row";

// The end of a request, as a result window hears it.
struct RequestEnd : ipc::RequestHandler {
    quint32 id = 0;
    bool ended = false;
    QString failure;
    void columns(const QVector<ado::ColumnInfo> &) override {}
    void rows(ado::RowBatch &&) override {}
    void done(ipc::BodyReader &) override { ended = true; }
    void failed(const rt::Error &error) override
    {
        ended = true;
        failure = error.Description();
    }
};

// Queues a statement on the server, as a result window's request does.
std::shared_ptr<RequestEnd> postStatement(const ipc::RemoteSession &session, const QString &sql)
{
    ipc::ServerLink &link = ipc::ServerLink::instance();
    auto end = std::make_shared<RequestEnd>();
    ipc::BodyWriter body;
    body << session.serverId() << sql;
    end->id = link.nextId();
    link.post(ipc::Op::QueueStatement, end->id, body.take(), end);
    return end;
}

// The server's own word on a session, read on a connection of the test's
// own: whether its backend waits for a lock, whether it still runs a statement.
class Observer {
public:
    explicit Observer(const QString &connection) { m_session.open(connection); }

    QString waitEventType(const QString &pid)
    {
        return firstValue(m_session, QStringLiteral("SELECT coalesce(wait_event_type, '') FROM pg_stat_activity "
                                                    "WHERE pid = %1").arg(pid))
            .toString();
    }

    bool running(const QString &pid)
    {
        return firstValue(m_session, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 "
                                                    "AND state = 'active'").arg(pid))
                   .toInt()
            > 0;
    }

private:
    ado::OdbcSession m_session;
};

} // namespace

class TestWaits : public QObject {
    Q_OBJECT

    // Runs sql on session and clicks the wait notice's Cancel as soon as it
    // shows: the error the statement ended with, when it ended within a
    // second of the click; else none, and why.
    std::optional<rt::Error> cancelledStatement(ado::Session &session, const QString &sql, QString &why)
    {
        QElapsedTimer sinceCancel;
        QTimer act;
        connect(&act, &QTimer::timeout, this, [&] {
            modMain::WaitNotice *notice = modMain::WaitNotice::instance();
            if (!notice->isVisible() || sinceCancel.isValid())
                return;
            sinceCancel.start();
            QTest::mouseClick(notice->cancelButton(), Qt::LeftButton);
        });
        act.start(50);
        try {
            session.execute(sql, {}, nullptr);
            why = QStringLiteral("the statement was not cancelled");
        } catch (const rt::Error &e) {
            const qint64 took = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
            if (took >= 0 && took < 1000)
                return e;
            why = QStringLiteral("the statement ended %1 ms after the Cancel: %2").arg(took).arg(e.Description());
        }
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        qwtest::useBuiltServer();
        modMain::WaitNotice::install();
    }

    void cleanup()
    {
        ipc::ServerLink::setAnswerBound(10000);
    }

    // How the wait ends: the user's Cancel in the notice, or the program
    // closing (what the main window does when it is closed during a wait).
    void blockedStatementStops_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled by the user") << QStringLiteral("cancel");
        QTest::newRow("the program closes during the call") << QStringLiteral("close");
        QTest::newRow("the program ends while a request runs") << QStringLiteral("end");
        QTest::newRow("a request is cancelled (its window closes)") << QStringLiteral("request");
    }
    void blockedStatementStops()
    {
        QW_REQUIRE_POSTGRES();
        QFETCH(QString, how);
        const QString cs = qwtest::postgresConnectionString();
        const QString table = QString::fromLatin1(kTable);

        // Another session of the database holds the row.
        ado::OdbcSession holder;
        holder.open(cs);
        holder.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table, {}, nullptr);
        holder.execute(QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, v text)").arg(table), {}, nullptr);
        holder.execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'before')").arg(table), {}, nullptr);
        holder.beginTrans();
        firstValue(holder, QStringLiteral("SELECT v FROM %1 WHERE id = 1 FOR UPDATE").arg(table));
        // Were the statement not stopped, the lock goes after a while and
        // the update goes through: the row then says so.
        bool released = false;
        const auto release = [&] {
            if (!released)
                holder.rollbackTrans();
            released = true;
        };
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, this, release);
        Observer observer(cs);
        QString backend; // the update's, once its session is open
        const auto inTheLock = [&] { return observer.waitEventType(backend) == QLatin1String("Lock"); };

        const QString update = QStringLiteral("UPDATE %1 SET v = 'after' WHERE id = 1").arg(table);
        if (how == QLatin1String("end") || how == QLatin1String("request")) {
            // A request runs the update; the program ends, or the request
            // is cancelled, meanwhile.
            ipc::ServerLink &link = ipc::ServerLink::instance();
            ipc::RemoteSession session;
            session.open(cs);
            backend = firstValue(session, QStringLiteral("SELECT pg_backend_pid()")).toString();
            safety.start(8000);
            const std::shared_ptr<RequestEnd> request = postStatement(session, update);
            QVERIFY2(QTest::qWaitFor(inTheLock, 8000),
                     "waited 8 s for the request's backend to wait for the row's lock (pg_stat_activity)");
            QVERIFY(!request->ended);
            if (how == QLatin1String("end")) {
                const qint64 pid = link.serverProcessId();
                link.shutdown();
                QCOMPARE(::kill(pid_t(pid), 0), -1);
            } else {
                link.cancel(request->id);
                QTRY_VERIFY(request->ended);
                QVERIFY(!request->failure.isEmpty());
                QCOMPARE(firstValue(session, QStringLiteral("SELECT 41 + 1")).toInt(), 42);
            }
        } else {
            ipc::RemoteSession session;
            session.open(cs);
            backend = firstValue(session, QStringLiteral("SELECT pg_backend_pid()")).toString();
            safety.start(8000);
            // Keys typed into another window while the call waits.
            QLineEdit typedInto;
            typedInto.show();
            const QString typed = QStringLiteral("kept");
            QString shown;
            QTimer act;
            connect(&act, &QTimer::timeout, this, [&] {
                modMain::WaitNotice *notice = modMain::WaitNotice::instance();
                // The user acts once the statement waits for the lock, not
                // while it is still on its way to it.
                if (!notice->isVisible() || !shown.isEmpty() || !inTheLock())
                    return;
                shown = notice->text();
                for (const QChar c : typed) {
                    const int key = Qt::Key_A + (c.toUpper().unicode() - 'A');
                    QCoreApplication::postEvent(&typedInto, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, c));
                    QCoreApplication::postEvent(&typedInto, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, c));
                }
                QCoreApplication::processEvents(); // they reach the wait, not yet the window
                QVERIFY(typedInto.text().isEmpty());
                if (how == QLatin1String("cancel"))
                    QTest::mouseClick(notice->cancelButton(), Qt::LeftButton);
                else
                    ipc::ServerLink::instance().abandon();
            });
            act.start(50);
            QVERIFY_THROWS_EXCEPTION(rt::Error, session.execute(update, {}, nullptr));
            QVERIFY2(shown.contains(update), qPrintable(shown));
            QVERIFY(!modMain::WaitNotice::instance()->isVisible());
            QTRY_COMPARE(typedInto.text(), typed);
            // The session goes on: the next command works.
            if (how == QLatin1String("cancel"))
                QCOMPARE(firstValue(session, QStringLiteral("SELECT 41 + 1")).toInt(), 42);
        }
        QVERIFY2(safety.isActive(), "the update was not stopped: it ran once the lock went");
        release();
        // An update still on the server would run now that the lock is gone.
        QVERIFY2(QTest::qWaitFor([&] { return !observer.running(backend); }, 10000),
                 "waited 10 s for the update's backend to run no statement (pg_stat_activity)");
        QCOMPARE(firstValue(holder, QStringLiteral("SELECT v FROM %1 WHERE id = 1").arg(table)).toString(),
                 QStringLiteral("before"));
    }

    // A server stopped by a signal answers nothing: the call and the
    // request that wait fail within the bound, and the next command starts
    // a new server.
    void silentServerIsReplaced()
    {
        QW_REQUIRE_POSTGRES();
        const QString cs = qwtest::postgresConnectionString();
        ipc::ServerLink &link = ipc::ServerLink::instance();
        ipc::RemoteSession session;
        session.open(cs);
        const qint64 stopped = link.serverProcessId();
        // Silent from half the bound on, given up past it: a bound that
        // leaves the watch's ticks room to show the notice between the two
        // on a busy machine.
        constexpr int kBound = 4000;
        ipc::ServerLink::setAnswerBound(kBound);
        QVERIFY(::kill(pid_t(stopped), SIGSTOP) == 0);
        // Today's way out, should the bound not hold: end the stopped server.
        QTimer::singleShot(20000, [stopped] { ::kill(pid_t(stopped), SIGKILL); });

        const std::shared_ptr<RequestEnd> request = postStatement(session, QStringLiteral("SELECT 2"));
        QStringList notices;
        QSignalSpy lost(&link, &ipc::ServerLink::serverLost);
        connect(&link, &ipc::ServerLink::waitNotice, this, [&](const QString &text) { notices << text; });
        QElapsedTimer clock;
        clock.start();
        try {
            session.execute(QStringLiteral("SELECT 1"), {}, nullptr);
            QFAIL("a stopped server answered");
        } catch (const rt::Error &e) {
            QVERIFY2(e.Description().contains(QStringLiteral("did not answer")), qPrintable(e.Description()));
            // Whether the statement ran is not known: the message says so,
            // and names it.
            QVERIFY2(e.Description().contains(QStringLiteral("may have completed or not"))
                         && e.Description().contains(QStringLiteral("SELECT 1")),
                     qPrintable(e.Description()));
        }
        disconnect(&link, &ipc::ServerLink::waitNotice, this, nullptr);
        QVERIFY2(clock.elapsed() < 3 * kBound, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(notices.join(QLatin1Char('\n')).contains(QStringLiteral("does not answer")),
                 qPrintable(notices.join(QLatin1Char('\n'))));
        QCOMPARE(lost.count(), 1);
        QVERIFY(!session.isOpen());
        QTRY_VERIFY(request->ended);
        QVERIFY2(request->failure.contains(QStringLiteral("did not answer"))
                     && request->failure.contains(QStringLiteral("may have completed or not"))
                     && request->failure.contains(QStringLiteral("SELECT 2")),
                 qPrintable(request->failure));

        ipc::ServerLink::setAnswerBound(10000);
        ipc::RemoteSession next;
        next.open(cs);
        QVERIFY(link.serverProcessId() != stopped);
        QCOMPARE(firstValue(next, QStringLiteral("SELECT 6 * 7")).toInt(), 42);
    }

    // A statement that waits its turn behind another window's running
    // request stops at the user's Cancel, not once that request has ended;
    // the request runs on.
    void cancelOfACallWaitingItsTurn()
    {
        QW_REQUIRE_POSTGRES();
        ipc::RemoteSession session;
        session.open(qwtest::postgresConnectionString());
        const std::shared_ptr<RequestEnd> request = postStatement(session, QStringLiteral("SELECT pg_sleep(5)"));
        QString why;
        const std::optional<rt::Error> e = cancelledStatement(session, QStringLiteral("SELECT 1"), why);
        QVERIFY2(e, qPrintable(why));
        QCOMPARE(e->Number(), ipc::CancelledNumber);
        QVERIFY(!request->ended);
        QTRY_VERIFY_WITH_TIMEOUT(request->ended, 10000);
        QVERIFY2(request->failure.isEmpty(), qPrintable(request->failure));
    }

    // On SQLite, a write that waits for another process's lock stops within
    // a second of the user's Cancel, and says it was cancelled; the other
    // process's transaction and the row are as they were.
    void sqliteLockWaitEndsOnCancel()
    {
        QTemporaryDir dir;
        // The driver's own wait would give up after this long, well after
        // the Cancel: the statement must not wait for that.
        const QString cs = qwtest::sqliteConnectionString(dir.filePath(QStringLiteral("locked.db")))
            + QStringLiteral(";Timeout=8000");
        ado::OdbcSession holder;
        holder.open(cs);
        holder.execute(QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, v text)"), {}, nullptr);
        holder.execute(QStringLiteral("INSERT INTO t VALUES (1, 'before')"), {}, nullptr);
        holder.execute(QStringLiteral("BEGIN EXCLUSIVE"), {}, nullptr);

        ipc::RemoteSession session;
        session.open(cs);
        QString why;
        const std::optional<rt::Error> e =
            cancelledStatement(session, QStringLiteral("UPDATE t SET v = 'after' WHERE id = 1"), why);
        QVERIFY2(e, qPrintable(why));
        QCOMPARE(e->Number(), ipc::CancelledNumber);
        QVERIFY2(e->Description().contains(QLatin1String("cancelled")), qPrintable(e->Description()));
        holder.execute(QStringLiteral("COMMIT"), {}, nullptr);
        QCOMPARE(firstValue(session, QStringLiteral("SELECT v FROM t WHERE id = 1")).toString(), QStringLiteral("before"));
    }

    // On SQLite, a statement that runs (no lock in its way) stops at the
    // user's Cancel: SQLite is interrupted inside the statement, which
    // would otherwise count for hours before its one row.
    void sqliteRunningStatementEndsOnCancel()
    {
        QTemporaryDir dir;
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(dir.filePath(QStringLiteral("busy.db"))));
        // Should the Cancel not reach it, the server is ended after a while,
        // so that the test fails instead of waiting for the count.
        const qint64 server = ipc::ServerLink::instance().serverProcessId();
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, this, [server] { ::kill(pid_t(server), SIGKILL); });
        safety.start(20000);
        QString why;
        const std::optional<rt::Error> e = cancelledStatement(
            session,
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000000000) "
                           "SELECT count(*) FROM c"),
            why);
        QVERIFY2(e, qPrintable(why));
        QCOMPARE(e->Number(), ipc::CancelledNumber);
        QCOMPARE(firstValue(session, QStringLiteral("SELECT 6 * 7")).toInt(), 42);
    }

    // A busy server is not a silent one: a statement that waits longer
    // than the bound goes on while the server answers beside it.
    void busyServerIsKept()
    {
        QW_REQUIRE_POSTGRES();
        ipc::ServerLink::setAnswerBound(400);
        ipc::RemoteSession session;
        session.open(qwtest::postgresConnectionString());
        QSignalSpy lost(&ipc::ServerLink::instance(), &ipc::ServerLink::serverLost);
        session.execute(QStringLiteral("SELECT pg_sleep(1.5)"), {}, nullptr);
        QCOMPARE(lost.count(), 0);
        QVERIFY(session.isOpen());
    }
};

QW_TEST_MAIN(TestWaits)
#include "tst_waits.moc"
