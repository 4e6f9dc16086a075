// A session held by the real recordset server: calls, streamed rows, one
// session per connection, and what happens when the server dies.

#include "tests/support/QwTest.h"

#include "platform/ado/Connection.h"
#include "platform/ado/RowBatch.h"
#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/ServerLink.h"

#include <QDir>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>

namespace {

class Collect : public ado::RowSink {
public:
    void columns(const QVector<ado::ColumnInfo> &c) override { cols = c; }
    void rows(ado::RowBatch &&batch) override
    {
        ++batches;
        for (int r = 0; r < batch.rowCount(); ++r) {
            QVector<QVariant> row;
            for (int c = 0; c < batch.columnCount(); ++c)
                row.append(batch.value(r, c));
            values.append(row);
        }
    }
    QVector<ado::ColumnInfo> cols;
    QVector<QVector<QVariant>> values;
    int batches = 0;
};

} // namespace

// The recordset servers this program has started that still run.
QList<qint64> serversOfThisProgram()
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid ...
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(halyard)") && after.size() > 1 && after.at(0) != "Z"
            && after.at(1).toLongLong() == QCoreApplication::applicationPid())
            found << entry.toLongLong();
    }
    return found;
}

class TestRemoteSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard"));
    }

    void callsRunInTheServer_data()
    {
        qwtest::addBackendRows();
    }
    void callsRunInTheServer()
    {
        QW_BACKEND_CONNECTION(cs, qwtest::copySampleDb(m_dir.path()))
        ipc::RemoteSession session;
        QVERIFY(!session.isOpen());
        session.open(cs);
        QVERIFY(session.isOpen());
        const qint64 server = ipc::ServerLink::instance().serverProcessId();
        QVERIFY(server > 0 && server != QCoreApplication::applicationPid());
        // The connection string crossed the socket only, never the server's command line.
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(server));
        QVERIFY(commandLine.open(QIODevice::ReadOnly));
        const QByteArray arguments = commandLine.readAll();
        QVERIFY(arguments.contains("--connect"));
        QVERIFY(!arguments.contains("Driver="));
        QVERIFY(!arguments.contains(cs.toUtf8()));
        // The server is this program's own: its child, not one shared with other programs.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(server));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> afterName = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        QCOMPARE(afterName.value(1).toLongLong(), QCoreApplication::applicationPid());

        // A temporary table made by one call is seen by the next: one session.
        const QString table = QStringLiteral("tmp_rs_%1").arg(QCoreApplication::applicationPid());
        session.execute(QStringLiteral("CREATE TEMPORARY TABLE %1 (id INTEGER, name VARCHAR(20))").arg(table), {}, nullptr);
        const ado::ExecuteResult inserted = session.execute(
            QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table), {7, QStringLiteral("seven")}, nullptr);
        QCOMPARE(inserted.recordsAffected, 1);

        Collect sink;
        const ado::ExecuteResult result = session.execute(QStringLiteral("SELECT id, name FROM %1").arg(table), {}, &sink);
        QVERIFY(result.hasRows);
        QCOMPARE(sink.cols.size(), 2);
        QCOMPARE(sink.cols.at(1).name, QStringLiteral("name"));
        QCOMPARE(sink.values.size(), 1);
        QCOMPARE(sink.values.at(0).at(0).toInt(), 7);
        QCOMPARE(sink.values.at(0).at(1).toString(), QStringLiteral("seven"));

        // A transaction begun through the session is seen and rolled back.
        session.beginTrans();
        session.execute(QStringLiteral("INSERT INTO %1 VALUES (8, 'eight')").arg(table), {}, nullptr);
        Collect during;
        session.execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, &during);
        QCOMPARE(during.values.at(0).at(0).toInt(), 2);
        session.rollbackTrans();
        Collect after;
        session.execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, &after);
        QCOMPARE(after.values.at(0).at(0).toInt(), 1);

        Collect tables;
        session.openSchema(ado::SchemaKind::Tables, {}, &tables);
        QVERIFY(tables.cols.size() >= 4);
        QCOMPARE(tables.cols.at(2).name, QStringLiteral("TABLE_NAME"));

        session.close();
        QVERIFY(!session.isOpen());
    }

    void errorsCarryTheProviderMessage()
    {
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        try {
            session.execute(QStringLiteral("SELEC nonsense"), {}, nullptr);
            QFAIL("a bad statement must fail");
        } catch (const rt::Error &error) {
            QVERIFY(error.Number() != 0);
            QVERIFY(!error.Description().isEmpty());
        }
        QVERIFY(session.isOpen());
        try {
            ipc::RemoteSession bad;
            bad.open(QStringLiteral("Driver={No Such Driver};"));
            QFAIL("a bad connection string must fail");
        } catch (const rt::Error &error) {
            QVERIFY(!error.Description().isEmpty());
        }
    }

    // Statements carried together in one call come back one outcome each, in
    // order: a failure stops the call only when asked, and a spent time
    // budget stops it after at least one statement.
    void statementsRunTogether_data()
    {
        QTest::addColumn<bool>("stopAtError");
        QTest::addColumn<int>("budgetMs");
        QTest::addColumn<int>("outcomes");
        QTest::addColumn<int>("rows");
        QTest::newRow("go on after a failure") << false << 60000 << 5 << 3;
        QTest::newRow("stop at the failure") << true << 60000 << 3 << 2;
        QTest::newRow("no time: one statement") << false << 0 << 1 << 1;
    }
    void statementsRunTogether()
    {
        QFETCH(bool, stopAtError);
        QFETCH(int, budgetMs);
        QFETCH(int, outcomes);
        QFETCH(int, rows);
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        session.execute(QStringLiteral("CREATE TEMPORARY TABLE each_t (id INTEGER)"), {}, nullptr);
        const QStringList statements{QStringLiteral("INSERT INTO each_t VALUES (1)"),
                                     QStringLiteral("INSERT INTO each_t SELECT id + 1 FROM each_t"),
                                     QStringLiteral("INSERT INTO no_such_table VALUES (1)"),
                                     QStringLiteral("INSERT INTO each_t VALUES (5)"),
                                     QStringLiteral("DELETE FROM each_t WHERE id > 100")};
        const QVector<ado::StatementOutcome> got = session.executeEach(statements, stopAtError, budgetMs);
        QCOMPARE(got.size(), outcomes);
        QCOMPARE(got.at(0).recordsAffected, 1);
        QVERIFY(!got.at(0).error);
        if (outcomes > 2) {
            QCOMPARE(got.at(1).recordsAffected, 1);
            QVERIFY(got.at(2).error);
            QVERIFY2(got.at(2).error->Description().contains(QStringLiteral("no_such_table")),
                     qPrintable(got.at(2).error->Description()));
        }
        if (outcomes > 3)
            QCOMPARE(got.at(4).recordsAffected, 0);
        Collect count;
        session.execute(QStringLiteral("SELECT COUNT(*) FROM each_t"), {}, &count);
        QCOMPARE(count.values.at(0).at(0).toInt(), rows);
        QVERIFY(session.isOpen());
    }

    void manyRowsArriveInBatches()
    {
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        Collect sink;
        session.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                       "SELECT i, 'row ' || i FROM n"),
                        {}, &sink);
        QCOMPARE(sink.values.size(), 100000);
        QVERIFY(sink.batches > 1);
        QCOMPARE(sink.values.last().at(0).toInt(), 100000);
        QCOMPARE(sink.values.last().at(1).toString(), QStringLiteral("row 100000"));
    }

    // Rows that find no memory where they land end their call with "Out of
    // memory"; the server stops the fetch, and it and the program go on.
    void rowsWithoutRoomEndTheirCallAlone()
    {
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        const qint64 server = ipc::ServerLink::instance().serverProcessId();
        struct NoRoom : Collect {
            void rows(ado::RowBatch &&) override
            {
                ++batches;
                throw std::bad_alloc();
            }
        } full;
        try {
            session.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < 3000000) SELECT i, 'row ' || i FROM n"),
                            {}, &full);
            QFAIL("rows without room were taken as stored");
        } catch (const rt::Error &error) {
            QCOMPARE(error.Number(), ipc::OutOfMemoryNumber);
            QVERIFY2(error.Description().contains(QStringLiteral("Out of memory")), qPrintable(error.Description()));
        }
        QCOMPARE(full.batches, 1);
        QCOMPARE(ipc::ServerLink::instance().serverProcessId(), server);
        Collect after;
        session.execute(QStringLiteral("SELECT 'after'"), {}, &after);
        QCOMPARE(after.values, (QVector<QVector<QVariant>>{{QStringLiteral("after")}}));
    }

    void serverDeathClosesSessionsAndTheNextUseStartsAnother()
    {
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        const qint64 pid = ipc::ServerLink::instance().serverProcessId();
        QVERIFY(pid > 0);
        QSignalSpy lost(&ipc::ServerLink::instance(), &ipc::ServerLink::serverLost);
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(lost.wait(5000));
        QVERIFY(!session.isOpen());
        QVERIFY_THROWS_EXCEPTION(rt::Error, session.execute(QStringLiteral("SELECT 1"), {}, nullptr));

        session.open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        QVERIFY(session.isOpen());
        QVERIFY(ipc::ServerLink::instance().serverProcessId() != pid);
        Collect sink;
        session.execute(QStringLiteral("SELECT 1"), {}, &sink);
        QCOMPARE(sink.values.at(0).at(0).toInt(), 1);
    }

    // A start waits for the server in an event loop; a use of the link that
    // comes in there (a timer, a window's answer) is refused instead of
    // starting a second server over the first, and the first start goes on
    // to one server that works.
    void startIsNotEnteredTwice()
    {
        ipc::ServerLink &link = ipc::ServerLink::instance();
        link.shutdown();
        QVERIFY(!link.isRunning());
        QString inner;
        QTimer::singleShot(0, &link, [&] {
            try {
                link.ensureRunning();
                inner = QStringLiteral("started");
            } catch (const rt::Error &e) {
                inner = e.Description();
            }
        });
        link.ensureRunning();
        QVERIFY2(inner.contains(QLatin1String("still starting")), qPrintable(inner));
        QCOMPARE(serversOfThisProgram(), QList<qint64>{link.serverProcessId()});
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        Collect sink;
        session.execute(QStringLiteral("SELECT 1"), {}, &sink);
        QCOMPARE(sink.values.at(0).at(0).toInt(), 1);
    }

    // The schema of a result's base table crosses the socket too: an edit is
    // written to the table the rows came from, not to a table of the same
    // name elsewhere on the search path.
    void editsReachTheTableOfTheRightSchema()
    {
        QW_REQUIRE_POSTGRES();
        const QString suffix = QStringLiteral("%1").arg(QCoreApplication::applicationPid());
        const QString schema = QStringLiteral("rs_schema_") + suffix;
        const QString table = QStringLiteral("rs_items_") + suffix;
        ado::Connection conn(std::make_unique<ipc::RemoteSession>());
        conn.Open(qwtest::postgresConnectionString());
        conn.Execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        const auto cleanUp = qScopeGuard([&] {
            conn.Execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
            conn.Execute(QStringLiteral("DROP TABLE IF EXISTS public.%1").arg(table));
        });
        for (const QString &owner : {schema, QStringLiteral("public")}) {
            conn.Execute(QStringLiteral("CREATE TABLE %1.%2 (id INTEGER PRIMARY KEY, name VARCHAR(20))").arg(owner, table));
            conn.Execute(QStringLiteral("INSERT INTO %1.%2 VALUES (1, '%1')").arg(owner, table));
        }

        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT id, name FROM %1.%2").arg(schema, table), conn, ado::adOpenStatic,
                ado::adLockOptimistic);
        rs.Fields()[QStringLiteral("name")].setValue(QStringLiteral("changed"));
        rs.Update();

        const ado::RecordsetPtr own = conn.Execute(QStringLiteral("SELECT name FROM %1.%2").arg(schema, table));
        QCOMPARE(own->Fields()[0].Value().toString(), QStringLiteral("changed"));
        const ado::RecordsetPtr other = conn.Execute(QStringLiteral("SELECT name FROM public.%1").arg(table));
        QCOMPARE(other->Fields()[0].Value().toString(), QStringLiteral("public"));
    }

private:
    QTemporaryDir m_dir;
};

QW_TEST_MAIN(TestRemoteSession)
#include "tst_remotesession.moc"
