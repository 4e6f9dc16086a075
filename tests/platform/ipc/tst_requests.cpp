// Requests to the real recordset server: cursor location bookkeeping, the
// order of answers, one session per connection, a busy server, a dead one.

#include "tests/support/FirstValue.h"
#include "tests/support/QwTest.h"

#include "platform/ado/Connection.h"
#include "platform/ado/OdbcSession.h"
#include "platform/ipc/ServerLink.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/ipc/clsHalyard.h"

#include <QThread>
#include <csignal>

using halyard::clsHalyard;

// Skips a PostgreSQL row of a table when the test command started no server.
#define REQUIRE_BACKEND(backend)                      \
    do {                                              \
        if ((backend) == QLatin1String("postgres"))   \
            QW_REQUIRE_POSTGRES();                    \
    } while (0)

namespace {

// Everything one request object reported, in order, with the connection's
// cursor location as each handler saw it.
struct Events {
    explicit Events(clsHalyard &h, const std::shared_ptr<ado::Connection> &conn = {})
    {
        QObject::connect(&h, &clsHalyard::RecordsetOpened, &h, [this, conn](ado::RecordsetPtr rec) {
            log.append(QStringLiteral("opened"));
            recordsets.append(rec);
            locations.append(conn ? conn->CursorLocation() : -1);
        });
        QObject::connect(&h, &clsHalyard::ErrorOccured, &h, [this, conn](long number, const QString &description) {
            log.append(QStringLiteral("error"));
            errors.append({number, description});
            locations.append(conn ? conn->CursorLocation() : -1);
        });
    }
    QStringList log;
    QVector<ado::RecordsetPtr> recordsets;
    QVector<std::pair<long, QString>> errors;
    QVector<int> locations;
};

QVariant firstValue(const ado::RecordsetPtr &rec)
{
    return rec->Fields().Item(0).Value();
}

} // namespace

class TestRequests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));
        ipc::UseRecordsetServer();
    }

    void backends_data()
    {
        qwtest::addBackendRows();
    }

    void cursorLocationDuringAndAfter_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("asked"); // 0: left out
        QTest::addColumn<int>("during");
        for (const char *backend : {"sqlite", "postgres"}) {
            QTest::addRow("%s omitted", backend) << backend << int(ado::adUseClient) << 0 << int(ado::adUseServer);
            QTest::addRow("%s client", backend) << backend << int(ado::adUseServer) << int(ado::adUseClient)
                                                << int(ado::adUseClient);
            QTest::addRow("%s server", backend) << backend << int(ado::adUseClient) << int(ado::adUseServer)
                                                << int(ado::adUseServer);
        }
    }
    void cursorLocationDuringAndAfter()
    {
        QFETCH(QString, backend);
        REQUIRE_BACKEND(backend);
        QFETCH(int, before);
        QFETCH(int, asked);
        QFETCH(int, during);
        auto conn = open(backend);
        conn->setCursorLocation(ado::CursorLocationEnum(before));
        clsHalyard halyd;
        Events events(halyd, conn);
        if (asked == 0)
            halyd.OpenRec(QStringLiteral("SELECT 42"), conn);
        else
            halyd.OpenRec(QStringLiteral("SELECT 42"), conn, asked);
        QVERIFY(events.log.isEmpty()); // the call returned before the statement ran
        QCOMPARE(int(conn->CursorLocation()), during);
        QTRY_COMPARE(events.log, QStringList{"opened"});
        QCOMPARE(events.locations, QVector<int>{during});
        QCOMPARE(int(conn->CursorLocation()), before);
        QCOMPARE(firstValue(events.recordsets.at(0)).toInt(), 42);
    }

    void badStatementGivesOneError_data() { backends_data(); }
    void badStatementGivesOneError()
    {
        QFETCH(QString, backend);
        REQUIRE_BACKEND(backend);
        auto conn = open(backend);
        conn->setCursorLocation(ado::adUseClient);
        clsHalyard halyd;
        Events events(halyd, conn);
        halyd.OpenRec(QStringLiteral("SELECT * FROM no_such_table_anywhere"), conn);
        QTRY_COMPARE(events.log.size(), 1);
        QTest::qWait(50);
        QCOMPARE(events.log, QStringList{"error"});
        QVERIFY(events.errors.at(0).first != 0);
        QVERIFY(events.errors.at(0).second.contains(QStringLiteral("no_such_table_anywhere")));
        QCOMPARE(conn->CursorLocation(), ado::adUseClient);
        // The connection stays usable.
        QCOMPARE(firstValue(conn->Execute(QStringLiteral("SELECT 1"))).toInt(), 1);
    }

    void answersComeInQueueOrder()
    {
        auto conn = open(QStringLiteral("sqlite"));
        clsHalyard first;
        clsHalyard second;
        QStringList order;
        for (clsHalyard *h : {&first, &second})
            connect(h, &clsHalyard::RecordsetOpened, this, [&order, h, &first](ado::RecordsetPtr rec) {
                order.append((h == &first ? QStringLiteral("first:") : QStringLiteral("second:"))
                             + firstValue(rec).toString());
            });
        first.OpenRec(QStringLiteral("SELECT 1"), conn);
        second.OpenRec(QStringLiteral("SELECT 2"), conn);
        first.OpenRec(QStringLiteral("SELECT 3"), conn);
        // Two requests queued on one connection each restore what they found.
        conn->setCursorLocation(ado::adUseClient);
        first.OpenRec(QStringLiteral("SELECT 4"), conn, ado::adUseServer);
        QTRY_COMPARE(order.size(), 4);
        QCOMPARE(order, (QStringList{"first:1", "second:2", "first:3", "first:4"}));
        QCOMPARE(conn->CursorLocation(), ado::adUseClient);
    }

    void answersWaitWhileACallIsInProgress()
    {
        auto conn = open(QStringLiteral("sqlite"));
        clsHalyard halyd;
        bool inCall = false;
        QVector<bool> seenInCall;
        connect(&halyd, &clsHalyard::RecordsetOpened, this, [&](ado::RecordsetPtr) { seenInCall.append(inCall); });
        halyd.OpenRec(QStringLiteral("SELECT 1"), conn);
        // Let the request run in the server before the call below reaches it,
        // so that its answer arrives while the call is waiting.
        QThread::msleep(50);
        inCall = true;
        const ado::RecordsetPtr rec = conn->Execute(QStringLiteral("SELECT COUNT(*) FROM (WITH RECURSIVE n(i) AS "
                                                                  "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                                                  "SELECT i FROM n)"));
        inCall = false;
        QCOMPARE(firstValue(rec).toInt(), 200000);
        QTRY_COMPARE(seenInCall.size(), 1);
        QCOMPARE(seenInCall.at(0), false);
    }

    void statementWithoutRowsGivesAClosedRecordset()
    {
        auto conn = open(QStringLiteral("sqlite"));
        conn->Execute(QStringLiteral("CREATE TEMPORARY TABLE nothing_here (id INTEGER)"));
        clsHalyard halyd;
        Events events(halyd, conn);
        halyd.OpenRec(QStringLiteral("INSERT INTO nothing_here VALUES (1)"), conn);
        QTRY_COMPARE(events.log, QStringList{"opened"});
        QCOMPARE(events.recordsets.at(0)->State(), ado::adStateClosed);
    }

    void schemaRequestLeavesTheCursorAlone_data() { backends_data(); }
    void schemaRequestLeavesTheCursorAlone()
    {
        QFETCH(QString, backend);
        REQUIRE_BACKEND(backend);
        auto conn = open(backend);
        conn->setCursorLocation(ado::adUseClient);
        clsHalyard halyd;
        Events events(halyd, conn);
        halyd.OpenSchemaRec(20, conn); // tables
        QCOMPARE(conn->CursorLocation(), ado::adUseClient);
        halyd.OpenSchemaRec(9999, conn); // a kind no provider has
        QTRY_COMPARE(events.log.size(), 2);
        QCOMPARE(events.log, (QStringList{"opened", "error"}));
        QCOMPARE(events.locations, (QVector<int>{ado::adUseClient, ado::adUseClient}));
        QCOMPARE(conn->CursorLocation(), ado::adUseClient);
        QVERIFY(events.recordsets.at(0)->Fields().Count() >= 3);
        QVERIFY_THROWS_EXCEPTION(rt::Error, halyd.OpenSchemaRec(20, nullptr));
    }

    void oneSessionPerConnection_data() { backends_data(); }
    void oneSessionPerConnection()
    {
        QFETCH(QString, backend);
        REQUIRE_BACKEND(backend);
        auto conn = open(backend);
        const QString table = QStringLiteral("tmp_req_%1").arg(QCoreApplication::applicationPid());
        conn->Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (id INTEGER)").arg(table));
        conn->Execute(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table));
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);

        clsHalyard halyd;
        Events events(halyd, conn);
        halyd.OpenRec(count, conn);
        QTRY_COMPARE(events.log.size(), 1);
        QCOMPARE(firstValue(events.recordsets.at(0)).toInt(), 1);

        conn->BeginTrans();
        conn->Execute(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(table));
        halyd.OpenRec(count, conn);
        QTRY_COMPARE(events.log.size(), 2);
        QCOMPARE(firstValue(events.recordsets.at(1)).toInt(), 2);
        conn->RollbackTrans();
        halyd.OpenRec(count, conn);
        QTRY_COMPARE(events.log.size(), 3);
        QCOMPARE(firstValue(events.recordsets.at(2)).toInt(), 1);

        // A second connection has a session of its own.
        auto other = open(backend);
        clsHalyard elsewhere;
        Events otherEvents(elsewhere, other);
        elsewhere.OpenRec(count, other);
        QTRY_COMPARE(otherEvents.log, QStringList{"error"});
    }

    void receiverGoneIsDroppedQuietly()
    {
        auto conn = open(QStringLiteral("sqlite"));
        conn->setCursorLocation(ado::adUseClient);
        auto *halyd = new clsHalyard;
        QSignalSpy destroyed(halyd, &QObject::destroyed);
        halyd->OpenRec(QStringLiteral("SELECT 1"), conn);
        delete halyd;
        QCOMPARE(destroyed.size(), 1);
        // The request still runs and sets the cursor location back.
        QTRY_COMPARE(conn->CursorLocation(), ado::adUseClient);
        clsHalyard after;
        Events events(after, conn);
        after.OpenRec(QStringLiteral("SELECT 2"), conn);
        QTRY_COMPARE(events.log.size(), 1);
        QCOMPARE(firstValue(events.recordsets.at(0)).toInt(), 2);
    }

    // A statement stopped before its turn never runs and raises nothing;
    // the cursor location it changed is set back, and the requests after
    // it run.
    void cancelledStatementNeverRuns()
    {
        auto conn = open(QStringLiteral("sqlite"));
        conn->Execute(QStringLiteral("CREATE TEMPORARY TABLE never_filled (id INTEGER)"));
        conn->setCursorLocation(ado::adUseClient);
        clsHalyard halyd;
        Events events(halyd, conn);
        halyd.OpenRec(QStringLiteral("INSERT INTO never_filled VALUES (1)"), conn, ado::adUseServer);
        halyd.CancelRec();
        QTRY_COMPARE(conn->CursorLocation(), ado::adUseClient);
        QVERIFY(events.log.isEmpty());
        halyd.OpenRec(QStringLiteral("SELECT count(*) FROM never_filled"), conn);
        QTRY_COMPARE(events.log, QStringList{"opened"});
        QCOMPARE(firstValue(events.recordsets.at(0)).toInt(), 0);

        // Stopped while it waits behind a result being fetched (itself
        // stopped then): neither ends with events, and the server goes on.
        clsHalyard streaming, waiting;
        Events streamed(streaming, conn), waited(waiting, conn);
        int blocks = 0;
        connect(&streaming, &clsHalyard::RowsArrived, this, [&] {
            if (++blocks > 1)
                return;
            waiting.CancelRec();
            streaming.CancelRec();
        });
        streaming.OpenRec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                         "WHERE x < 3000000) SELECT x, 'a row of the long result ' || x FROM c"),
                          conn);
        waiting.OpenRec(QStringLiteral("INSERT INTO never_filled VALUES (2)"), conn);
        QTRY_COMPARE_WITH_TIMEOUT(blocks, 1, 20000);
        waiting.OpenRec(QStringLiteral("SELECT count(*) FROM never_filled"), conn);
        QTRY_COMPARE_WITH_TIMEOUT(waited.log, QStringList{"opened"}, 20000);
        QCOMPARE(firstValue(waited.recordsets.at(0)).toInt(), 0);
        QCOMPARE(streamed.log, QStringList());
        QCOMPARE(blocks, 1);
    }

    void closedConnectionIsReportedWhenTheRequestRuns()
    {
        auto conn = std::make_shared<ado::Connection>();
        clsHalyard halyd;
        Events events(halyd, conn);
        halyd.OpenRec(QStringLiteral("SELECT 1"), conn);
        QTRY_COMPARE(events.log, QStringList{"error"});
        // Without a connection the restore fails too: a second error.
        Events none(halyd);
        halyd.OpenRec(QStringLiteral("SELECT 1"), nullptr);
        QTRY_COMPARE(none.log.size(), 2);
        QTest::qWait(50);
        QCOMPARE(none.log, (QStringList{"error", "error"}));
        QCOMPARE(none.errors.at(1).first, 91L);
    }

    void eventLoopTurnsDuringALongQuery()
    {
        QW_REQUIRE_POSTGRES();
        auto conn = open(QStringLiteral("postgres"));
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(100);
        // A call waits for the server without stopping the program's loop.
        conn->Execute(QStringLiteral("SELECT pg_sleep(3)"));
        QVERIFY2(ticks >= 20, qPrintable(QStringLiteral("only %1 ticks").arg(ticks)));
        // A request does not even wait.
        clsHalyard halyd;
        Events events(halyd, conn);
        ticks = 0;
        halyd.OpenRec(QStringLiteral("SELECT pg_sleep(1), 7"), conn);
        QCOMPARE(ticks, 0);
        QTRY_COMPARE_WITH_TIMEOUT(events.log.size(), 1, 10000);
        QVERIFY(ticks >= 5);
        QCOMPARE(events.recordsets.at(0)->Fields().Item(1).Value().toInt(), 7);
    }

    void serverKilledDuringARequest()
    {
        QW_REQUIRE_POSTGRES();
        auto conn = open(QStringLiteral("postgres"));
        clsHalyard halyd;
        Events events(halyd, conn);
        halyd.OpenRec(QStringLiteral("SELECT pg_sleep(10) AS killed_during_it"), conn);
        halyd.OpenRec(QStringLiteral("SELECT 'after the sleep'"), conn);
        clsHalyard other;
        Events otherEvents(other, conn);
        other.OpenRec(QStringLiteral("SELECT 'last'"), conn);
        // The server dies while the first request runs: once the database,
        // asked on a connection of the test's own, shows it running.
        ado::OdbcSession observer;
        observer.open(qwtest::postgresConnectionString());
        const auto sleeping = [&] {
            return qwtest::firstValue(observer, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = "
                                                               "'active' AND pid <> pg_backend_pid() AND query LIKE "
                                                               "'%pg_sleep(10) AS killed_during_it%'"))
                       .toInt()
                > 0;
        };
        QVERIFY2(QTest::qWaitFor(sleeping, 20000), "waited 20 s for the first request's sleep to run (pg_stat_activity)");
        const qint64 pid = ipc::ServerLink::instance().serverProcessId();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        // Every pending request ends with an error, in the order they were made.
        QTRY_COMPARE(otherEvents.log, QStringList{"error"});
        QCOMPARE(events.log, (QStringList{"error", "error"}));
        QCOMPARE(events.errors.at(0).first, ipc::ServerError::CallFailed);
        QCOMPARE(conn->State(), ado::adStateClosed);
        QCOMPARE(conn->CursorLocation(), ado::adUseServer);
        events.log.clear();
        events.recordsets.clear();

        // The next use starts a new server.
        auto again = open(QStringLiteral("postgres"));
        const qint64 second = ipc::ServerLink::instance().serverProcessId();
        QVERIFY(second != pid);
        halyd.OpenRec(QStringLiteral("SELECT 5"), again);
        QTRY_COMPARE(events.log, QStringList{"opened"});
        QCOMPARE(firstValue(events.recordsets.at(0)).toInt(), 5);

        // A call waiting for a server that dies fails with the same error.
        QTimer::singleShot(500, [second] { ::kill(pid_t(second), SIGKILL); });
        try {
            again->Execute(QStringLiteral("SELECT pg_sleep(10)"));
            QFAIL("the call must fail when its server dies");
        } catch (const rt::Error &error) {
            QCOMPARE(error.Number(), ipc::ServerError::CallFailed);
        }
        QCOMPARE(again->State(), ado::adStateClosed);
    }

private:
    std::shared_ptr<ado::Connection> open(const QString &backend)
    {
        const QString cs = backend == QLatin1String("postgres") ? qwtest::postgresConnectionString()
                                                                : qwtest::sqliteConnectionString(m_db);
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(cs);
        return conn;
    }

    QTemporaryDir m_dir;
    QString m_db = qwtest::copySampleDb(m_dir.path());
};

QW_TEST_MAIN(TestRequests)
#include "tst_requests.moc"
