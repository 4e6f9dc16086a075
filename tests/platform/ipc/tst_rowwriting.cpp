// Blocks of rows written through the recordset server: parameter arrays in
// the caller's transaction, every failing row reported with its own error,
// and a malformed block refused at the wire.

#include "tests/support/QwTest.h"

#include "platform/ado/RowBatch.h"
#include "platform/ado/TableSink.h"
#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/ServerLink.h"
#include "platform/runtime/Error.h"

#include <QFile>
#include <QScopeGuard>
#include <sys/mman.h>

namespace {

constexpr char kInsert[] = "INSERT INTO qw_rows (id, name, score) VALUES (?, ?, ?)";

ado::RowBatch rowsOf(const QVector<QVector<QVariant>> &rows)
{
    ado::RowBatch batch(3);
    for (const QVector<QVariant> &row : rows)
        batch.appendRow(row);
    return batch;
}

QVector<qlonglong> storedIds(ado::Session &session)
{
    ado::TableSink sink;
    session.execute(QStringLiteral("SELECT id FROM qw_rows ORDER BY id"), {}, &sink);
    QVector<qlonglong> ids;
    for (const QVector<QVariant> &row : sink.table)
        ids << row[0].toLongLong();
    return ids;
}

// Bytes a process has read so far, from whatever it read them.
qint64 bytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

} // namespace

class TestRowWriting : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    void makeTable(ado::Session &session)
    {
        session.execute(QStringLiteral("DROP TABLE IF EXISTS qw_rows"), {}, nullptr);
        session.execute(QStringLiteral("CREATE TABLE qw_rows (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, "
                                       "score DOUBLE PRECISION)"),
                        {}, nullptr);
    }

private slots:
    void initTestCase() { ipc::ServerLink::setProgram(qwtest::binDir() + QStringLiteral("/halyard")); }

    // A block with a duplicate key and a missing name in its middle: the
    // other rows are stored, the two come back by their place in the block,
    // and the transaction goes on to commit.
    void failingRowsInABlock_data() { qwtest::addBackendRows(); }
    void failingRowsInABlock()
    {
        QW_BACKEND_CONNECTION(cs, m_dir.filePath(QStringLiteral("block.db")))
        ipc::RemoteSession session;
        session.open(cs);
        makeTable(session);
        session.beginTrans();
        const ado::RowWriteResult first = session.writeRows(
            QString::fromLatin1(kInsert), rowsOf({{1, "a", 1.5}, {2, "b", QVariant()}, {3, "c", 2.0}}));
        QCOMPARE(first.written, 3);
        QVERIFY(first.rejected.isEmpty());
        const ado::RowWriteResult second = session.writeRows(
            QString::fromLatin1(kInsert),
            rowsOf({{4, "d", 0.0}, {1, "dup", 0.0}, {5, QVariant(), 0.0}, {6, "f", 0.0}, {7, "g", 0.0}}));
        QCOMPARE(second.written, 3);
        QCOMPARE(second.rejected.size(), 2);
        QCOMPARE(second.rejected[0].row, 1);
        QCOMPARE(second.rejected[1].row, 2);
        QVERIFY(!second.rejected[0].description.isEmpty());
        session.commitTrans();
        QCOMPARE(storedIds(session), (QVector<qlonglong>{1, 2, 3, 4, 6, 7}));
    }

    // Many rows in one block, and a column whose values are of two kinds.
    void largeAndMixedBlocks_data() { qwtest::addBackendRows(); }
    void largeAndMixedBlocks()
    {
        QW_BACKEND_CONNECTION(cs, m_dir.filePath(QStringLiteral("large.db")))
        ipc::RemoteSession session;
        session.open(cs);
        makeTable(session);
        session.beginTrans();
        QVector<QVector<QVariant>> rows;
        for (int i = 1; i <= 5000; ++i)
            rows.append({i, QStringLiteral("name %1").arg(i), i / 4.0});
        QCOMPARE(session.writeRows(QString::fromLatin1(kInsert), rowsOf(rows)).written, 5000);
        const ado::RowWriteResult mixed = session.writeRows(
            QString::fromLatin1(kInsert), rowsOf({{6001, "x", 1}, {6002, "y", 2.5}}));
        QCOMPARE(mixed.written, 2);
        session.rollbackTrans();
        QCOMPARE(storedIds(session).size(), 0);
    }

    // Outside a transaction each row stands alone.
    void withoutTransaction_data() { qwtest::addBackendRows(); }
    void withoutTransaction()
    {
        QW_BACKEND_CONNECTION(cs, m_dir.filePath(QStringLiteral("auto.db")))
        ipc::RemoteSession session;
        session.open(cs);
        makeTable(session);
        const ado::RowWriteResult result = session.writeRows(
            QString::fromLatin1(kInsert), rowsOf({{1, "a", 0.0}, {1, "again", 0.0}, {2, "b", 0.0}}));
        QCOMPARE(result.written, 2);
        QCOMPARE(result.rejected.size(), 1);
        QCOMPARE(result.rejected[0].row, 1);
        QCOMPARE(storedIds(session), (QVector<qlonglong>{1, 2}));
    }

    // A block whose bytes do not hold what they claim fails before the
    // database sees it, and the session stays usable.
    void malformedBlockRefused()
    {
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("bad.db"))));
        makeTable(session);
        ipc::BodyWriter out;
        QByteArray bytes = rowsOf({{1, "a", 0.0}}).serialize();
        bytes[5] = char(0x7F); // the row count
        out << session.serverId() << QString::fromLatin1(kInsert) << bytes;
        try {
            ipc::ServerLink::instance().call(ipc::Op::SessionWriteRows, out.take());
            QFAIL("a malformed block was accepted");
        } catch (const rt::Error &error) {
            QVERIFY2(error.Description().contains(QStringLiteral("Malformed")), qPrintable(error.Description()));
        }
        QVERIFY(session.isOpen());
        QCOMPARE(storedIds(session).size(), 0);
    }

    // The room a block has in its message, whatever the statement: the
    // message around the largest block is just as large as the wire takes.
    void roomForABlockFollowsTheStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("short") << QString::fromLatin1(kInsert);
        QTest::newRow("long, not Latin-1") << QStringLiteral("INSERT INTO \"r\u00e9sum\u00e9\" VALUES (?) -- %1").arg(QString(5000, u'\u4e2d'));
    }
    void roomForABlockFollowsTheStatement()
    {
        QFETCH(QString, sql);
        const QByteArray block = rowsOf({{1, "a", 0.0}}).serialize();
        ipc::BodyWriter out;
        out << quint32(7) << sql << block;
        QCOMPARE(out.take().size() - block.size(), qint64(ipc::MaxBodyBytes) - ipc::RemoteSession::maxRowBlockBytes(sql));
    }

    // A block over the wire's limit fails at once with a clear error and
    // is never sent: the server goes on, and so does every session on it.
    void oversizedBlockRefusedBeforeItIsSent()
    {
        ipc::RemoteSession session, other;
        session.open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("big.db"))));
        other.open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("other.db"))));
        makeTable(session);
        const qint64 server = ipc::ServerLink::instance().serverProcessId();
        const qint64 readBefore = bytesRead(server);
        QVERIFY(readBefore >= 0);
        // 600 MB of untouched anonymous memory, which costs nothing to read.
        constexpr qint64 bytes = qint64(600) * 1000 * 1000;
        void *mapped = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        const auto unmap = qScopeGuard([&] { ::munmap(mapped, size_t(bytes)); });
        try {
            ipc::ServerLink::instance().call(ipc::Op::SessionWriteRows,
                                             QByteArray::fromRawData(static_cast<const char *>(mapped), bytes));
            QFAIL("a block over the limit was sent");
        } catch (const rt::Error &error) {
            QVERIFY2(error.Description().contains(QStringLiteral("too large")), qPrintable(error.Description()));
        }
        QCOMPARE(ipc::ServerLink::instance().serverProcessId(), server);
        const qint64 sent = bytesRead(server) - readBefore;
        QVERIFY2(sent < 1024 * 1024, qPrintable(QStringLiteral("the server read %1 bytes").arg(sent)));
        QVERIFY(session.isOpen() && other.isOpen());
        QCOMPARE(session.writeRows(QString::fromLatin1(kInsert), rowsOf({{1, "a", 0.0}})).written, 1);
        QCOMPARE(storedIds(session), QVector<qlonglong>{1});
        ado::TableSink sink;
        other.execute(QStringLiteral("SELECT 5"), {}, &sink);
        QCOMPARE(sink.table.value(0).value(0).toInt(), 5);
    }
};

QW_TEST_MAIN(TestRowWriting)
#include "tst_rowwriting.moc"
