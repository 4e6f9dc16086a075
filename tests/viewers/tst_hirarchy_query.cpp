// The result window runs its statement in the real recordset server, on
// SQLite and PostgreSQL: rows, status panels, the log, errors.

#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/ipc/clsHalyard.h"
#include "platform/runtime/Interaction.h"
#include "tests/support/RecordsetServer.h"
#include "tests/viewers/ResultLog.h"
#include "viewers/frmHirarchy.h"

#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QTabBar>

namespace {

// Waits until the window has handled its answer (the caption goes back to
// the title, or the window closed).
bool waitForAnswer(const QPointer<frmHirarchy> &w, const QString &title)
{
    return QTest::qWaitFor([&] { return !w || w->windowTitle() == title; }, 20000);
}

// The log's message column, from row 2 on.
QStringList messages(const frmHirarchy &w)
{
    return logMessages(w, 2);
}

// Bytes the recordset server has written so far (to the program, mostly).
qint64 serverBytesWritten()
{
    QFile io(QStringLiteral("/proc/%1/io").arg(ipc::ServerLink::instance().serverProcessId()));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class TestHirarchyQuery : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    std::shared_ptr<ado::Connection> open(const QString &backend)
    {
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(backend == QLatin1String("sqlite")
                       ? qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path()))
                       : qwtest::postgresConnectionString());
        return conn;
    }

    // Rows enough for many blocks of the server's stream.
    static constexpr int kBigRows = 100000;
    static constexpr int kScrolledTo = 5000;

    std::shared_ptr<ado::Connection> openWithBigTable()
    {
        auto conn = open(QStringLiteral("sqlite"));
        conn->Execute(QStringLiteral("DROP TABLE IF EXISTS big"));
        conn->Execute(QStringLiteral("CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT)"));
        conn->Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                     "INSERT INTO big SELECT x, 'name ' || x FROM c")
                          .arg(kBigRows));
        return conn;
    }

private slots:
    void rows_data()
    {
        qwtest::addBackendRows();
    }

    void rows()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        auto conn = open(backend);
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        const int beeps = rt::BeepCount();
        const QString sql = QStringLiteral("SELECT 1 AS a, NULL AS b, 'x' AS c\r\nUNION ALL SELECT 2, 'y', 'z'");
        w->ShowRec(sql, conn, QStringLiteral("SQL Result: test"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Loading Results..."));
        QCOMPARE(w->panelText(1), QStringLiteral("SELECT 1 AS a, NULL AS b, 'x' AS c UNION ALL SELECT 2, 'y', 'z'"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: test")));
        QCOMPARE(w->mfg->Rows(), 3);
        QCOMPARE(w->mfg->TextMatrix(0, 2), QStringLiteral("b"));
        QCOMPARE(w->mfg->TextMatrix(1, 2), QString()); // Null: an empty cell
        QCOMPARE(w->mfg->TextMatrix(2, 2), QStringLiteral("y"));
        QCOMPARE(w->panelText(3), QStringLiteral("Record Count= 2"));
        QVERIFY(w->panelText(4).startsWith(QStringLiteral("QueryTime= 00:00:")));
        QCOMPARE(w->ts->currentIndex(), 0);
        QCOMPARE(rt::BeepCount(), beeps + 1);
        const QStringList log = messages(*w);
        QCOMPARE(log.value(0), QStringLiteral("Executing SQL ..."));
        QCOMPARE(log.value(1), w->panelText(4));
        QCOMPARE(log.value(2), QStringLiteral("Loading Results..."));
        QCOMPARE(log.value(3), QStringLiteral("Record Count= 2"));
        delete w;
    }

    void badStatement_data() { rows_data(); }

    void badStatement()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        auto conn = open(backend);
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        const int beeps = rt::BeepCount();
        w->ShowRec(QStringLiteral("SELECT * FROM no_such_table_here"), conn, QStringLiteral("SQL Result: bad"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: bad")));
        QVERIFY(w);
        const QString last = messages(*w).last();
        QVERIFY2(last.startsWith(QStringLiteral("Error: ")) && last.contains(QStringLiteral("no_such_table_here")),
                 qPrintable(last));
        QCOMPARE(w->ts->currentIndex(), 1);
        QCOMPARE(rt::BeepCount(), beeps + 1);

        // The same window runs the next statement.
        w->ShowRec(QStringLiteral("SELECT 5 AS five"), conn, QStringLiteral("SQL Result: again"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: again")));
        QCOMPARE(w->mfg->TextMatrix(1, 1), QStringLiteral("5"));

        // A statement without rows leaves an empty grid.
        const QString table = QStringLiteral("no_rows_%1").arg(QCoreApplication::applicationPid());
        w->ShowRec(QStringLiteral("CREATE TABLE %1 (a INTEGER)").arg(table), conn, QStringLiteral("SQL Result: none"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: none")));
        QCOMPARE(w->panelText(3), QStringLiteral("Record Count= 0"));
        QCOMPARE(w->mfg->TextMatrix(1, 1), QString());
        conn->Execute(QStringLiteral("DROP TABLE %1").arg(table));
        delete w;
    }

    // The previous result goes as soon as the next statement starts: a big
    // result is not held beside the one that replaces it.
    void previousResultReleasedWhenTheNextStarts_data() { rows_data(); }

    void previousResultReleasedWhenTheNextStarts()
    {
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        auto conn = open(backend);
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        std::weak_ptr<ado::Recordset> delivered;
        connect(w->Halyd, &halyard::clsHalyard::RecordsetOpened, this,
                [&](const ado::RecordsetPtr &rec) { delivered = rec; });
        const QString sql = backend == QLatin1String("sqlite")
                                ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                 "WHERE i < 5000) SELECT i, 'row ' || i AS t FROM n")
                                : QStringLiteral("SELECT i, 'row ' || i AS t FROM generate_series(1, 5000) AS i");
        w->ShowRec(sql, conn, QStringLiteral("SQL Result: big"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: big")));
        QCOMPARE(w->mfg->Rows(), 5001);
        std::weak_ptr<ctl::HFlexGridSource> shown = w->mfg->DataSource();
        QVERIFY(!delivered.expired());
        QVERIFY(!shown.expired());

        w->ShowRec(QStringLiteral("SELECT 1 AS one"), conn, QStringLiteral("SQL Result: next"));
        QVERIFY(delivered.expired());
        QVERIFY(shown.expired());
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: next")));
        QCOMPARE(w->mfg->TextMatrix(1, 1), QStringLiteral("1"));
        delete w;
    }

    // A result of many blocks shows its first rows while the rest still
    // arrives; the count, the log and the beep come once it is complete.
    void rowsShowWhileTheResultStreams()
    {
        auto conn = openWithBigTable();
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        const int beeps = rt::BeepCount();
        struct Seen {
            qint64 rows;
            QString title, countPanel;
            bool gridShown, firstRowVisible;
            QString firstCell;
        };
        QVector<Seen> seen;
        int widened = 0;
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, this, [&] {
            ctl::HFlexGrid *grid = w->mfg;
            const QRect first = grid->visualRect(grid->model()->index(0, 0));
            seen.append({grid->Rows() - 1, w->windowTitle(), w->panelText(3),
                         grid->isVisible() && w->ts->currentIndex() == 0,
                         !first.isEmpty() && grid->viewport()->rect().intersects(first), grid->TextMatrix(1, 1)});
            // The user scrolls down and widens a column while the rest arrives.
            if (seen.size() == 1) {
                grid->SetTopRow(kScrolledTo);
                grid->SetColWidth(2, widened = grid->ColWidth(2) * 3);
            }
        });
        w->ShowRec(QStringLiteral("SELECT * FROM big"), conn, QStringLiteral("SQL Result: big"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: big")));
        QVERIFY(!seen.isEmpty());
        const Seen &firstSeen = seen.first();
        QVERIFY2(firstSeen.rows > 0 && firstSeen.rows < kBigRows, qPrintable(QString::number(firstSeen.rows)));
        QCOMPARE(firstSeen.title, QStringLiteral("Loading Results..."));
        QCOMPARE(firstSeen.countPanel, QString());
        QVERIFY(firstSeen.gridShown);
        QVERIFY(firstSeen.firstRowVisible);
        QCOMPARE(firstSeen.firstCell, QStringLiteral("1"));

        QVERIFY(!w->isStreaming());
        QCOMPARE(w->mfg->Rows(), kBigRows + 1);
        QCOMPARE(w->mfg->TextMatrix(kBigRows, 1), QString::number(kBigRows));
        QCOMPARE(w->mfg->TextMatrix(kBigRows, 2), QStringLiteral("name %1").arg(kBigRows));
        QCOMPARE(w->panelText(3), QStringLiteral("Record Count= %1").arg(kBigRows));
        QCOMPARE(rt::BeepCount(), beeps + 1);
        // The complete result left the view as the user made it.
        QCOMPARE(w->mfg->TopRow(), kScrolledTo);
        QCOMPARE(w->mfg->ColWidth(2), widened);
        const QStringList log = messages(*w);
        QCOMPARE(log, (QStringList{QStringLiteral("Executing SQL ..."), w->panelText(4),
                                   QStringLiteral("Loading Results..."), w->panelText(3)}));
        delete w;
    }

    // A header click while rows arrive sorts once all of them are in: a
    // sort of the first block would leave the later rows out of order.
    void sortWaitsForTheWholeResult()
    {
        auto conn = openWithBigTable();
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->resize(800, 500);
        w->show();
        bool clicked = false;
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, this, [&] {
            if (std::exchange(clicked, true))
                return;
            QHeaderView *header = w->mfg->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
            QCOMPARE(w->mfg->TextMatrix(1, 1), QStringLiteral("1")); // not yet
        });
        w->ShowRec(QStringLiteral("SELECT * FROM big"), conn, QStringLiteral("SQL Result: sorted"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: sorted")));
        QVERIFY(clicked);
        // The window's first click sorts descending, over every row.
        QCOMPARE(w->mfg->TextMatrix(1, 1), QString::number(kBigRows));
        QCOMPARE(w->mfg->TextMatrix(kBigRows, 1), QStringLiteral("1"));
        delete w;
    }

    // A failure after some blocks were shown: the error is logged, the rows
    // shown go, no count is given, and the window runs the next statement.
    void errorWhileRowsArriveLeavesNoPartialResult()
    {
        auto conn = openWithBigTable();
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        qint64 shown = 0;
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, this, [&] { shown = w->mfg->Rows() - 1; });
        // abs() of the smallest integer fails when the row is read.
        w->ShowRec(QStringLiteral("SELECT id, CASE WHEN id < %1 THEN id ELSE abs(-9223372036854775807 - 1) END "
                                  "FROM big")
                       .arg(kBigRows - 10),
                   conn, QStringLiteral("SQL Result: broken"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: broken")));
        QVERIFY(shown > 0);
        QVERIFY(!w->isStreaming());
        const QString last = messages(*w).last();
        QVERIFY2(last.startsWith(QStringLiteral("Error: ")), qPrintable(last));
        QVERIFY(!messages(*w).join('\n').contains(QStringLiteral("Record Count=")));
        QCOMPARE(w->panelText(3), QString());
        QCOMPARE(w->mfg->Rows(), 2);
        QCOMPARE(w->mfg->TextMatrix(1, 1), QString());

        w->ShowRec(QStringLiteral("SELECT 5 AS five"), conn, QStringLiteral("SQL Result: again"));
        QVERIFY(waitForAnswer(w, QStringLiteral("SQL Result: again")));
        QCOMPARE(w->mfg->TextMatrix(1, 1), QStringLiteral("5"));
        QCOMPARE(w->panelText(3), QStringLiteral("Record Count= 1"));
        delete w;
    }

    // Closing the window while its rows arrive: the rest is dropped, and the
    // server and the connection serve the next window.
    void closingWhileRowsArriveIsSafe()
    {
        auto conn = openWithBigTable();
        const qint64 server = ipc::ServerLink::instance().serverProcessId();
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, w, [&] { w->close(); });
        w->ShowRec(QStringLiteral("SELECT * FROM big"), conn, QStringLiteral("SQL Result: closed"));
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 20000));

        QPointer<frmHirarchy> next = new frmHirarchy;
        next->show();
        next->ShowRec(QStringLiteral("SELECT count(*) FROM big"), conn, QStringLiteral("SQL Result: next"));
        QVERIFY(waitForAnswer(next, QStringLiteral("SQL Result: next")));
        QCOMPARE(next->mfg->TextMatrix(1, 1), QString::number(kBigRows));
        QCOMPARE(ipc::ServerLink::instance().serverProcessId(), server);
        delete next;
    }

    // A result far larger than what the server sends ahead of the program:
    // stopped in the server, it is never sent whole.
    void stoppedResultIsNotFetchedToItsEnd_data()
    {
        QTest::addColumn<bool>("closeWindow"); // else a new statement in the same window
        QTest::addRow("window closed") << true;
        QTest::addRow("next statement") << false;
    }
    void stoppedResultIsNotFetchedToItsEnd()
    {
        QFETCH(bool, closeWindow);
        constexpr int kHugeRows = 1000000;
        auto conn = open(QStringLiteral("sqlite"));
        conn->Execute(QStringLiteral("CREATE TABLE huge(id INTEGER PRIMARY KEY, name TEXT, amount REAL, note TEXT, "
                                     "day TEXT)"));
        conn->Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                     "INSERT INTO huge SELECT x, 'name ' || x, x * 0.25, 'note ' || (x % 97), "
                                     "'2026-12-13' FROM c")
                          .arg(kHugeRows));
        // What the whole result costs the server to send.
        qint64 before = serverBytesWritten();
        QVERIFY(before >= 0);
        QCOMPARE(conn->Execute(QStringLiteral("SELECT * FROM huge"))->RecordCount(), kHugeRows);
        const qint64 whole = serverBytesWritten() - before;

        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        QPointer<frmHirarchy> next = closeWindow ? new frmHirarchy : w.data();
        next->show();
        bool stopped = false;
        connect(w->Halyd, &halyard::clsHalyard::RowsArrived, this, [&] {
            if (std::exchange(stopped, true))
                return;
            if (closeWindow)
                w->close();
            next->ShowRec(QStringLiteral("SELECT count(*), max(name) FROM huge"), conn,
                          QStringLiteral("SQL Result: next"));
        });
        before = serverBytesWritten();
        w->ShowRec(QStringLiteral("SELECT * FROM huge"), conn, QStringLiteral("SQL Result: huge"));
        QVERIFY(waitForAnswer(next, QStringLiteral("SQL Result: next")));
        QVERIFY(stopped);
        const qint64 sent = serverBytesWritten() - before;
        QVERIFY2(sent < whole / 2, qPrintable(QStringLiteral("%1 of %2 bytes").arg(sent).arg(whole)));
        QVERIFY(closeWindow ? QTest::qWaitFor([&] { return w.isNull(); }) : !w->isStreaming());
        // The next statement's own result, and nothing of the stopped one.
        QCOMPARE(next->mfg->Rows(), 2);
        QCOMPARE(next->mfg->TextMatrix(1, 1), QString::number(kHugeRows));
        QCOMPARE(next->mfg->TextMatrix(1, 2), QStringLiteral("name 999999"));
        QCOMPARE(next->panelText(3), QStringLiteral("Record Count= 1"));
        QVERIFY(!messages(*next).join('\n').contains(QStringLiteral("Error")));
        delete next;
        delete w;
    }

    void killOnErrorClosesTheWindow()
    {
        auto conn = open(QStringLiteral("sqlite"));
        QPointer<frmHirarchy> w = new frmHirarchy;
        w->show();
        w->KillOnError = true;
        w->ShowRec(QStringLiteral("SELEC nonsense"), conn, QStringLiteral("never"));
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 20000));
    }
};

QW_SERVER_TEST_MAIN(TestHirarchyQuery)
#include "tst_hirarchy_query.moc"
