// Blocks of rows written through the recordset server, always on the
// caller's own session and in its transaction: one statement per block
// (over one text parameter a column on PostgreSQL, on the driver's own
// connection on SQLite, when the caller names the table), parameter arrays
// elsewhere;
// every failing row reported with its own error, a refused block halved to
// find them; a cancel or a failure of the session ending the load; and a
// malformed block refused at the wire.

#include "tests/support/QwTest.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/PgInputText.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/TableSink.h"
#include "platform/ipc/RemoteSession.h"
#include "platform/ipc/ServerLink.h"
#include "platform/runtime/Error.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <cstring>
#include <functional>
#include <limits>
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

const ado::RowTarget kTarget{QStringLiteral("qw_rows"), {QStringLiteral("id"), QStringLiteral("name"),
                                                        QStringLiteral("score")}};

QVector<QVector<QVariant>> resultOf(ado::Session &session, const QString &sql)
{
    ado::TableSink sink;
    session.execute(sql, {}, &sink);
    return sink.table;
}

// The statements the session's row writing has run so far.
struct RowWrites {
    qint64 blocks = 0;
    qint64 arrays = 0;
    qint64 halvings = 0;
    qint64 rows = 0;
    RowWrites operator-(const RowWrites &before) const
    {
        return {blocks - before.blocks, arrays - before.arrays, halvings - before.halvings, rows - before.rows};
    }
};

RowWrites rowWrites(ado::Session &session)
{
    const QString text = session.property(QString::fromLatin1(ado::kRowWritesProperty)).toString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^blocks=(\\d+) arrays=(\\d+) halvings=(\\d+) rows=(\\d+)$")).match(text);
    if (!m.hasMatch())
        qFatal("unexpected row writes: %s", qPrintable(text));
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong(),
            m.captured(4).toLongLong()};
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

    // The session writing qw_rows, made afresh, and another one watching it.
    void openWatched(const QString &cs, ipc::RemoteSession &session, ipc::RemoteSession &other)
    {
        session.open(cs);
        makeTable(session);
        other.open(cs);
    }

    static ado::RowWriteResult writeTarget(ado::Session &session, const QVector<QVector<QVariant>> &values)
    {
        return session.writeRows(QString::fromLatin1(kInsert), rowsOf(values), kTarget);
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

    // Refused rows spread over a large block: each comes back by its place
    // in the block with its own error, found by halving the block rather
    // than by writing it again row by row, and every other row is stored
    // once.
    void refusedRowsAmongManyCopied()
    {
        QW_REQUIRE_POSTGRES();
        ipc::RemoteSession session;
        session.open(qwtest::postgresConnectionString());
        makeTable(session);
        session.beginTrans();
        // Rows 0 and 1 have no name, 500 and 999 repeat the key of the row
        // before them, 700 holds a NUL.
        const QVector<int> refused{0, 1, 500, 700, 999};
        QVector<QVector<QVariant>> rows;
        QVector<qlonglong> kept;
        for (int i = 0; i < 1000; ++i) {
            QVector<QVariant> row{10 + i, QStringLiteral("row %1").arg(i), 0.0};
            if (i < 2)
                row[1] = QVariant();
            else if (i == 500 || i == 999)
                row[0] = 10 + i - 1;
            else if (i == 700)
                row[1] = QStringLiteral("a") + QChar(0);
            else
                kept << 10 + i;
            rows.append(row);
        }
        const RowWrites before = rowWrites(session);
        const ado::RowWriteResult result = session.writeRows(QString::fromLatin1(kInsert), rowsOf(rows), kTarget);
        const RowWrites ran = rowWrites(session) - before;
        QVector<int> places;
        for (const ado::RowWriteResult::Rejected &r : result.rejected) {
            places << r.row;
            QVERIFY(!r.description.isEmpty());
        }
        QCOMPARE(places, refused);
        QCOMPARE(result.written, 1000 - refused.size());
        // The NUL never went; the other four cost a few halvings each, and
        // a few rows on their own.
        QVERIFY2(ran.halvings > 0 && ran.halvings <= 4 * 10, qPrintable(QString::number(ran.halvings)));
        QVERIFY2(ran.rows >= 4 && ran.rows <= 4 * 8, qPrintable(QString::number(ran.rows)));
        session.commitTrans();
        QCOMPARE(storedIds(session), kept);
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

    // Every value comes back as it was written, all of them in the block's
    // one statement: NULL apart from empty text, the characters a text form
    // escapes (quotes, backslashes, control characters) and texts that look
    // like escapes, non-ASCII, bytes, a megabyte of text, exact doubles.
    void valuesCrossExactly_data() { qwtest::addBackendRows(); }
    void valuesCrossExactly()
    {
        QW_BACKEND_CONNECTION(cs, m_dir.filePath(QStringLiteral("values.db")))
        const bool postgres = backend == QLatin1String("postgres");
        ipc::RemoteSession session;
        session.open(cs);
        session.execute(QStringLiteral("DROP TABLE IF EXISTS qw_values"), {}, nullptr);
        session.execute(QStringLiteral("CREATE TABLE qw_values (id INTEGER, t TEXT, d DOUBLE PRECISION, b %1)")
                            .arg(postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")),
                        {}, nullptr);
        QString big;
        for (int i = 0; big.size() < 1024 * 1024; ++i)
            big += QStringLiteral("row %1\\t\tend\n\r\n").arg(i);
        const QList<QVariant> texts{QVariant(), QString(""), QStringLiteral("\\N"), QStringLiteral("\\."),
                                    QStringLiteral("\\"), QStringLiteral("a\tb"), QStringLiteral("line\nfeed"),
                                    QStringLiteral("cr\rlf\r\n"), QStringLiteral("back\\slash\\"),
                                    QStringLiteral("quote'\"s"), QStringLiteral("K\u00F6ln \u65E5\u672C \U0001F600"),
                                    QStringLiteral("  blanks  "), big};
        const QList<double> doubles{0.1, -2.5e300, 1.0 / 3.0, 0.0};
        const QByteArray bytes("\0\t\\\n\xff\x01 z", 9);
        ado::RowBatch rows(4);
        for (int i = 0; i < texts.size(); ++i)
            rows.appendRow({i, texts[i], doubles[i % doubles.size()], i % 2 ? QVariant(bytes) : QVariant()});
        session.beginTrans();
        const RowWrites before = rowWrites(session);
        const ado::RowWriteResult result =
            session.writeRows(QStringLiteral("INSERT INTO qw_values (id, t, d, b) VALUES (?, ?, ?, ?)"), rows,
                              {QStringLiteral("qw_values"),
                               {QStringLiteral("id"), QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("b")}});
        QCOMPARE(result.written, qint64(texts.size()));
        // All of them in the one statement of the block.
        const RowWrites ran = rowWrites(session) - before;
        QCOMPARE(ran.blocks, 1);
        QCOMPARE(ran.arrays + ran.halvings + ran.rows, 0);
        session.commitTrans();
        const auto stored = resultOf(session, QStringLiteral("SELECT id, t, d, b FROM qw_values ORDER BY id"));
        QCOMPARE(stored.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(stored[i][1].isNull(), texts[i].isNull());
            QCOMPARE(stored[i][1].toString(), texts[i].toString());
            QCOMPARE(stored[i][2].toDouble(), doubles[i % doubles.size()]);
            QCOMPARE(stored[i][3].toByteArray(), i % 2 ? bytes : QByteArray());
        }
    }

    // A load into SQLite runs on the driver's own connection, yet every
    // value is stored as the driver stores it: the same block written with
    // the table named (the direct path) and without (the driver's) gives
    // the same storage class and text in columns of every affinity. A block
    // holding a text with a NUL, which the driver cuts there, is left to
    // it. Dates and times go as their text, which the driver stores as it
    // stands even where the data source has it write its date structures
    // as Julian day numbers.
    void sqliteRowsStoredAsTheDriverStoresThem_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("datesDirect");
        QTest::newRow("dates as text") << QString() << true;
        QTest::newRow("dates as Julian days") << QStringLiteral("JDConv=1;") << true;
    }
    void sqliteRowsStoredAsTheDriverStoresThem()
    {
        QFETCH(QString, options);
        QFETCH(bool, datesDirect);
        ipc::RemoteSession session;
        session.open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("alike%1.db").arg(int(options.isEmpty()))))
                     + options);
        const QStringList columns{QStringLiteral("id"), QStringLiteral("u"), QStringLiteral("i"), QStringLiteral("r"),
                                  QStringLiteral("n"),  QStringLiteral("t"), QStringLiteral("b")};
        for (const char *table : {"qw_direct", "qw_driver"})
            session.execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, u, i INTEGER, r REAL, n NUMERIC, t TEXT, "
                                           "b BLOB)")
                                .arg(QLatin1String(table)),
                            {}, nullptr);
        QString big;
        while (big.size() < 1024 * 1024)
            big += QStringLiteral("K\u00F6ln %1 ").arg(big.size());
        using Cell = std::function<void(ado::RowBatch &)>;
        const auto variant = [](const QVariant &value) {
            return Cell([value](ado::RowBatch &b) { b.addVariant(value); });
        };
        const auto decimal = [](const char *digits) {
            return Cell([digits](ado::RowBatch &b) { b.addDecimal(digits, qsizetype(std::strlen(digits))); });
        };
        // Text cells whose bytes are not UTF-8.
        const auto utf8 = [](QByteArray bytes) {
            return Cell([bytes](ado::RowBatch &b) { b.addUtf8(bytes.constData(), bytes.size()); });
        };
        // Each block, and whether it goes on the connection itself.
        const QList<QPair<QList<Cell>, bool>> blocks{
            {{variant(QVariant()), variant(QString("")), variant(QStringLiteral("x")), variant(42),
              variant(std::numeric_limits<qlonglong>::min()), variant(std::numeric_limits<qlonglong>::max()),
              variant(9007199254740993LL), variant(0.1), variant(1.0 / 3.0), variant(-2.5e300), variant(3.0),
              variant(std::numeric_limits<double>::infinity()), variant(std::numeric_limits<double>::quiet_NaN()),
              variant(true), variant(false), decimal("12.50"), decimal("-.5"), decimal("007"),
              variant(QStringLiteral(" 7 ")), variant(QStringLiteral("12.50")), variant(QStringLiteral("1e3")),
              variant(QStringLiteral("K\u00F6ln \u65E5\u672C \U0001F600")), variant(QStringLiteral("\uFEFFmark")),
              variant(big), variant(QByteArray("\0\t\\\n\xff\x01 z", 9)), variant(QByteArray()),
              utf8(QByteArray("bad \xff\xfe utf \xc3", 12))},
             true},
            {{variant(QStringLiteral("before")),
              variant(QString(QStringLiteral("nul") + QChar(0) + QStringLiteral("inside")))},
             false},
            {{variant(QDate(2024, 2, 29)), variant(QDate(5, 1, 2)), variant(QDate(9999, 12, 31)),
              variant(QTime(13, 5, 9, 250)), variant(QTime(0, 0)),
              variant(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9, 123))),
              variant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 6))),
              variant(QDateTime(QDate(2000, 1, 1), QTime(0, 0))), variant(QDate(12345, 6, 7)), variant(QDate(-44, 3, 15)),
              variant(QDateTime(QDate(-1, 1, 1), QTime(1, 2, 3)))},
             datesDirect},
        };
        const auto directRuns = [&] {
            return resultOf(session, QStringLiteral("SELECT sum(run) FROM sqlite_stmt WHERE sql LIKE "
                                                    "'INSERT INTO qw_direct%' AND sql NOT LIKE '%),(%'"))
                .value(0).value(0).toInt();
        };
        int id = 0;
        QList<int> ranDirect;
        QList<int> expectedDirect;
        session.beginTrans();
        for (const auto &[block, direct] : blocks) {
            ado::RowBatch rows(int(columns.size()));
            for (const Cell &cell : block) {
                rows.beginRow();
                rows.addInteger(++id);
                for (int c = 1; c < columns.size(); ++c)
                    cell(rows);
                rows.endRow();
            }
            const int runsBefore = directRuns();
            for (const char *table : {"qw_direct", "qw_driver"}) {
                const QString name = QLatin1String(table);
                const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(name, columns.join(QStringLiteral(", ")),
                                                QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
                const ado::RowWriteResult result = session.writeRows(
                    insert, rows, name == QLatin1String("qw_direct") ? ado::RowTarget{name, columns} : ado::RowTarget{});
                QVERIFY2(result.rejected.isEmpty(), qPrintable(result.rejected.value(0).description));
                QCOMPARE(result.written, qint64(block.size()));
            }
            ranDirect << directRuns() - runsBefore;
            expectedDirect << (direct ? int(block.size()) : 0);
            // The driver sees the rows.
            QCOMPARE(resultOf(session, QStringLiteral("SELECT count(*) FROM qw_direct")).value(0).value(0).toInt(), id);
        }
        session.commitTrans();
        QStringList compared;
        for (const QString &c : columns.mid(1))
            // quote() shows a text only up to a NUL; hex() holds all its bytes.
            compared << QStringLiteral("SELECT id, '%1', sd, se FROM (SELECT d.id, typeof(d.%1) || ' ' || quote(d.%1) "
                                       "|| ' ' || hex(d.%1) AS sd, typeof(e.%1) || ' ' || quote(e.%1) || ' ' || "
                                       "hex(e.%1) AS se FROM qw_direct d JOIN qw_driver e USING (id)) WHERE sd IS NOT se")
                            .arg(c);
        const auto differing = resultOf(session, compared.join(QStringLiteral(" UNION ALL ")));
        for (const QVector<QVariant> &row : differing)
            qWarning() << "row" << row[0].toInt() << "column" << row[1].toString() << "direct"
                       << row[2].toString().left(80) << "driver" << row[3].toString().left(80);
        QCOMPARE(differing.size(), 0);
        // A block on the connection itself runs a row a run, not as the
        // driver's multi-row INSERT.
        QCOMPARE(ranDirect, expectedDirect);
        QCOMPARE(resultOf(session, QStringLiteral("SELECT count(*) FROM qw_direct JOIN qw_driver USING (id)"))
                     .value(0).value(0).toInt(),
                 id);
    }

    // Rows written on the driver's SQLite connection belong to the
    // session's transaction: the driver's own statements see them, a
    // rollback leaves none, another session sees them only once committed,
    // and a row SQLite refuses comes back by its place in the block with
    // the other rows stored.
    void sqliteRowsKeepTheDriversTransaction()
    {
        const QString cs = qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("direct.db")));
        ipc::RemoteSession session;
        ipc::RemoteSession other;
        openWatched(cs, session, other);
        const auto written = [&](const QVector<QVector<QVariant>> &values) { return writeTarget(session, values); };
        const auto count = [](ado::Session &s) {
            return resultOf(s, QStringLiteral("SELECT count(*) FROM qw_rows")).value(0).value(0).toInt();
        };

        session.beginTrans();
        QCOMPARE(written({{1, "a", 0.0}, {2, "b", 0.0}, {3, "c", 0.0}}).written, 3);
        QCOMPARE(count(session), 3);
        QCOMPARE(count(other), 0);
        session.rollbackTrans();
        QCOMPARE(count(session), 0);

        session.beginTrans();
        const ado::RowWriteResult refused =
            written({{1, "a", 0.0}, {2, "b", 0.0}, {1, "dup", 0.0}, {4, QVariant(), 0.0}, {5, "e", 0.0}});
        QCOMPARE(refused.written, 3);
        QCOMPARE(refused.rejected.size(), 2);
        QCOMPARE(refused.rejected[0].row, 2);
        QCOMPARE(refused.rejected[1].row, 3);
        QVERIFY(refused.rejected[1].description.contains(QStringLiteral("NOT NULL"), Qt::CaseInsensitive));
        // The driver's own statements and its row-by-row path go on in the
        // same transaction.
        session.execute(QStringLiteral("UPDATE qw_rows SET score = 1.5"), {}, nullptr);
        QCOMPARE(session.writeRows(QString::fromLatin1(kInsert), rowsOf({{6, "f", 2.5}})).written, 1);
        QCOMPARE(written({{7, "g", 0.0}, {8, "h", 0.0}}).written, 2);
        QCOMPARE(count(other), 0);
        session.commitTrans();
        QCOMPARE(storedIds(other), (QVector<qlonglong>{1, 2, 5, 6, 7, 8}));
        QCOMPARE(resultOf(other, QStringLiteral("SELECT sum(score) FROM qw_rows")).value(0).value(0).toDouble(), 7.0);
    }

    // A cell's text as PostgreSQL's input functions read it: NULL as none,
    // texts and decimals as stored, numbers exact, bytes in hex, dates and
    // times as the text they were read in, or in ISO form with BC for the
    // years before 1.
    void pgInputText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("null") << QVariant() << QByteArray();
        QTest::newRow("empty") << QVariant(QString("")) << QByteArray("");
        QTest::newRow("escapes left alone") << QVariant(QStringLiteral("a\tb\"\n\\N")) << QByteArray("a\tb\"\n\\N");
        QTest::newRow("non-ASCII") << QVariant(QStringLiteral("K\u00F6ln \U0001F600"))
                                   << QStringLiteral("K\u00F6ln \U0001F600").toUtf8();
        QTest::newRow("true") << QVariant(true) << QByteArray("1");
        QTest::newRow("false") << QVariant(false) << QByteArray("0");
        QTest::newRow("integer") << QVariant(qlonglong(-9007199254740993)) << QByteArray("-9007199254740993");
        QTest::newRow("double") << QVariant(0.1) << QByteArray("0.1");
        QTest::newRow("infinity") << QVariant(-qInf()) << QByteArray("-Infinity");
        QTest::newRow("not a number") << QVariant(qQNaN()) << QByteArray("NaN");
        QTest::newRow("bytes") << QVariant(QByteArray("\0\xff", 2)) << QByteArray("\\x00ff");
        QTest::newRow("date") << QVariant(QDate(2020, 1, 2)) << QByteArray("2020-01-02");
        QTest::newRow("date after 9999") << QVariant(QDate(12345, 6, 7)) << QByteArray("12345-06-07");
        QTest::newRow("date BC") << QVariant(QDate(-44, 3, 15)) << QByteArray("0044-03-15 BC");
        QTest::newRow("time") << QVariant(QTime(13, 5, 9, 250)) << QByteArray("13:05:09.25");
        QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6)))
                                   << QByteArray("2020-01-02 03:04:05.006");
        QTest::newRow("timestamp BC") << QVariant(QDateTime(QDate(-1, 1, 1), QTime(1, 2, 3)))
                                      << QByteArray("0001-01-01 01:02:03 BC");
        const QByteArray read("2024-02-29T13:14:15.123456-04:30");
        QTest::newRow("clock text as read") << QVariant::fromValue(*ado::ClockValue::fromText(QByteArrayView(read)))
                                            << read;
    }
    void pgInputText()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, text);
        ado::RowBatch rows(1);
        rows.appendRow({value});
        ado::RowBatch::Cell cell;
        rows.rowCells(0, &cell);
        QByteArray out("before|");
        QCOMPARE(ado::appendPgInputText(cell, out), !value.isNull());
        QCOMPARE(out, QByteArray("before|") + text);
    }

    // The dates and times of pgInputText, written into PostgreSQL's own
    // columns through the block statement, read back as PostgreSQL writes
    // them.
    void pgInputTextReadByTheDatabase()
    {
        QW_REQUIRE_POSTGRES();
        ipc::RemoteSession session;
        session.open(qwtest::postgresConnectionString());
        session.execute(QStringLiteral("DROP TABLE IF EXISTS qw_clock"), {}, nullptr);
        session.execute(QStringLiteral("CREATE TABLE qw_clock (d DATE, t TIME(3), ts TIMESTAMP(3))"), {}, nullptr);
        ado::RowBatch rows(3);
        rows.appendRow({QDate(12345, 6, 7), QTime(13, 5, 9, 250), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6))});
        rows.appendRow({QDate(-44, 3, 15), QTime(0, 0), QDateTime(QDate(-1, 1, 1), QTime(1, 2, 3))});
        session.beginTrans();
        const ado::RowWriteResult result =
            session.writeRows(QStringLiteral("INSERT INTO qw_clock (d, t, ts) VALUES (?, ?, ?)"), rows,
                              {QStringLiteral("qw_clock"), {QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("ts")}});
        QVERIFY2(result.rejected.isEmpty(), qPrintable(result.rejected.value(0).description));
        session.commitTrans();
        session.execute(QStringLiteral("SET DateStyle = ISO"), {}, nullptr);
        const auto stored =
            resultOf(session, QStringLiteral("SELECT d::text || '|' || t::text || '|' || ts::text FROM qw_clock ORDER BY ts"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0][0].toString(), QStringLiteral("0044-03-15 BC|00:00:00|0001-01-01 01:02:03 BC"));
        QCOMPARE(stored[1][0].toString(), QStringLiteral("12345-06-07|13:05:09.25|2020-01-02 03:04:05.006"));
    }

    // Each value of a PostgreSQL block is read as the session's INSERT of
    // it reads it, whatever the session's array_nulls says: a NULL stays
    // NULL and a text "NULL" a text (an array column's own text, read by
    // the array type, still follows the setting); a text too long for its
    // varchar(n), or for a domain over one, is refused with its field left
    // out, not cut; a numeric(p,s) rounds as the INSERT rounds it. Texts
    // holding the characters a block splits at, or standing for a NULL,
    // and a one-row block of an empty text, come back as they went.
    void pgValuesAsTheInsertReadsThem_data()
    {
        QTest::addColumn<bool>("arrayNulls");
        QTest::newRow("array_nulls on") << true;
        QTest::newRow("array_nulls off") << false;
    }
    void pgValuesAsTheInsertReadsThem()
    {
        QW_REQUIRE_POSTGRES();
        QFETCH(bool, arrayNulls);
        ipc::RemoteSession session;
        session.open(qwtest::postgresConnectionString());
        for (const char *sql : {"DROP TABLE IF EXISTS qw_typed", "DROP DOMAIN IF EXISTS qw_short",
                                "CREATE DOMAIN qw_short AS VARCHAR(3)",
                                "CREATE TABLE qw_typed (id INTEGER, t TEXT, v VARCHAR(5), s qw_short, "
                                "n NUMERIC(5,2), j JSON, a TEXT[])"})
            session.execute(QString::fromLatin1(sql), {}, nullptr);
        session.execute(QStringLiteral("SET array_nulls = %1").arg(arrayNulls ? "on" : "off"), {}, nullptr);
        const ado::RowTarget target{QStringLiteral("qw_typed"),
                                    {QStringLiteral("id"), QStringLiteral("t"), QStringLiteral("v"), QStringLiteral("s"),
                                     QStringLiteral("n"), QStringLiteral("j"), QStringLiteral("a")}};
        const QString insert = QStringLiteral("INSERT INTO qw_typed (id, t, v, s, n, j, a) VALUES (?, ?, ?, ?, ?, ?, ?)");
        const QString marks = QStringLiteral("a\x1f" "b\x1e" "c\x01");
        ado::RowBatch rows(7);
        rows.appendRow({1, QVariant(), QStringLiteral("NULL"), QVariant(), QStringLiteral("1.005"),
                        QStringLiteral("{\"k\": [1, null]}"), QStringLiteral("{x,NULL}")});
        rows.appendRow({2, QStringLiteral("NULL"), QStringLiteral("toolong"), QStringLiteral("abc"),
                        QStringLiteral("123.456"), QVariant(), QStringLiteral("{}")});
        rows.appendRow({3, marks, QStringLiteral("abcde  "), QStringLiteral("abcd"), QStringLiteral("-0.125"),
                        QStringLiteral("\"\\u001e\""), QVariant()});
        rows.appendRow({4, QStringLiteral("\x1e"), QString(""), QString(""), QVariant(), QStringLiteral("null"),
                        QStringLiteral("{y}")});
        session.beginTrans();
        const ado::RowWriteResult result = session.writeRows(insert, rows, target);
        QCOMPARE(result.written, 4);
        // The two values too long, each refused by itself, their fields
        // left out of rows that are stored.
        QCOMPARE(result.rejected.size(), 2);
        QCOMPARE(result.rejected[0].row, 1);
        QVERIFY2(result.rejected[0].description.startsWith(QStringLiteral("The field v was left out")),
                 qPrintable(result.rejected[0].description));
        QCOMPARE(result.rejected[1].row, 2);
        QVERIFY2(result.rejected[1].description.startsWith(QStringLiteral("The field s was left out")),
                 qPrintable(result.rejected[1].description));
        // A block of one row whose text is empty.
        ado::RowBatch empty(7);
        empty.appendRow({5, QString(""), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        QCOMPARE(session.writeRows(insert, empty, target).written, 1);
        session.commitTrans();

        session.execute(QStringLiteral("RESET array_nulls"), {}, nullptr);
        const auto stored = resultOf(
            session, QStringLiteral("SELECT coalesce(t, '<null>'), coalesce(v, '<null>'), coalesce(s, '<null>'), "
                                    "coalesce(n::text, '<null>'), coalesce(j::text, '<null>'), "
                                    "coalesce(a::text, '<null>'), a[2] IS NULL FROM qw_typed ORDER BY id"));
        QCOMPARE(stored.size(), 5);
        const auto row = [&](int r) {
            QStringList texts;
            for (const QVariant &v : stored[r])
                texts << v.toString();
            return texts;
        };
        QCOMPARE(row(0), (QStringList{"<null>", "NULL", "<null>", "1.01", "{\"k\": [1, null]}",
                                     arrayNulls ? "{x,NULL}" : "{x,\"NULL\"}", arrayNulls ? "true" : "false"}));
        QCOMPARE(row(1), (QStringList{"NULL", "<null>", "abc", "123.46", "<null>", "{}", "true"}));
        QCOMPARE(row(2), (QStringList{marks, "abcde", "<null>", "-0.13", "\"\\u001e\"", "<null>", "true"}));
        QCOMPARE(row(3), (QStringList{"\x1e", "", "", "<null>", "null", "{y}", "true"}));
        QCOMPARE(row(4), (QStringList{"", "<null>", "<null>", "<null>", "<null>", "<null>", "true"}));
        for (const char *sql : {"DROP TABLE qw_typed", "DROP DOMAIN qw_short"})
            session.execute(QString::fromLatin1(sql), {}, nullptr);
    }

    // The rows written in blocks belong to the session's transaction: nobody
    // sees them before the commit, a rollback leaves none, and what the
    // session itself did first (a row written, a temporary table, its time
    // zone) holds for them as for rows it writes itself.
    void rowsWrittenInTheSession()
    {
        QW_REQUIRE_POSTGRES();
        const QString cs = qwtest::postgresConnectionString();
        ipc::RemoteSession session;
        ipc::RemoteSession other;
        openWatched(cs, session, other);
        const auto written = [&](const QVector<QVector<QVariant>> &values) { return writeTarget(session, values); };

        session.beginTrans();
        QCOMPARE(written({{1, "a", 0.0}, {2, "b", 0.0}}).written, 2);
        QCOMPARE(storedIds(other).size(), 0);
        session.rollbackTrans();
        QCOMPARE(storedIds(other).size(), 0);

        session.beginTrans();
        QCOMPARE(written({{1, "a", 0.0}, {2, "b", 0.0}}).written, 2);
        session.commitTrans();
        QCOMPARE(storedIds(other), (QVector<qlonglong>{1, 2}));

        // A row the session wrote in this transaction collides with the
        // block: refused, not waited for.
        session.beginTrans();
        session.execute(QStringLiteral("INSERT INTO qw_rows (id, name) VALUES (3, 'mine')"), {}, nullptr);
        const ado::RowWriteResult collided = written({{3, "again", 0.0}, {4, "d", 0.0}});
        QCOMPARE(collided.written, 1);
        QCOMPARE(collided.rejected.size(), 1);
        QCOMPARE(collided.rejected[0].row, 0);
        session.commitTrans();
        QCOMPARE(storedIds(other), (QVector<qlonglong>{1, 2, 3, 4}));

        // A parent row the session wrote in this transaction, for rows
        // that refer to it.
        for (const char *sql : {"DROP TABLE IF EXISTS qw_child", "DROP TABLE IF EXISTS qw_parent",
                                "CREATE TABLE qw_parent (id INTEGER PRIMARY KEY)",
                                "CREATE TABLE qw_child (id INTEGER, parent INTEGER REFERENCES qw_parent(id))"})
            session.execute(QString::fromLatin1(sql), {}, nullptr);
        session.beginTrans();
        session.execute(QStringLiteral("INSERT INTO qw_parent (id) VALUES (5)"), {}, nullptr);
        ado::RowBatch children(2);
        children.appendRow({1, 5});
        children.appendRow({2, 5});
        const ado::RowWriteResult referring =
            session.writeRows(QStringLiteral("INSERT INTO qw_child (id, parent) VALUES (?, ?)"), children,
                              {QStringLiteral("qw_child"), {QStringLiteral("id"), QStringLiteral("parent")}});
        QVERIFY2(referring.rejected.isEmpty(), qPrintable(referring.rejected.value(0).description));
        session.commitTrans();
        QCOMPARE(resultOf(other, QStringLiteral("SELECT count(*) FROM qw_child")).value(0).value(0).toInt(), 2);

        // A temporary table of the session's own.
        session.execute(QStringLiteral("CREATE TEMP TABLE qw_rows (id INTEGER, name TEXT, score FLOAT8)"), {},
                        nullptr);
        session.beginTrans();
        QCOMPARE(written({{7, "temp", 0.0}}).written, 1);
        session.commitTrans();
        QCOMPARE(storedIds(session), QVector<qlonglong>{7});
        session.execute(QStringLiteral("DROP TABLE pg_temp.qw_rows"), {}, nullptr);

        // A time read in the session's zone.
        session.execute(QStringLiteral("SET TimeZone TO 'Pacific/Auckland'"), {}, nullptr);
        ado::RowBatch times(2);
        times.appendRow({1, QDateTime(QDate(2020, 1, 1), QTime(12, 0))});
        times.appendRow({2, QDateTime(QDate(2020, 7, 1), QTime(12, 0))});
        session.execute(QStringLiteral("DROP TABLE IF EXISTS qw_when"), {}, nullptr);
        session.execute(QStringLiteral("CREATE TABLE qw_when (id INTEGER, at TIMESTAMPTZ)"), {}, nullptr);
        session.beginTrans();
        QCOMPARE(session
                     .writeRows(QStringLiteral("INSERT INTO qw_when (id, at) VALUES (?, ?)"), times,
                                {QStringLiteral("qw_when"), {QStringLiteral("id"), QStringLiteral("at")}})
                     .written,
                 2);
        session.commitTrans();
        const auto at = resultOf(other, QStringLiteral("SELECT extract(epoch FROM at)::bigint FROM qw_when ORDER BY id"));
        QCOMPARE(at.size(), 2);
        QCOMPARE(at[0][0].toLongLong(), 1577833200); // 2019-12-31 23:00 UTC
        QCOMPARE(at[1][0].toLongLong(), 1593561600); // 2020-07-01 00:00 UTC
        session.execute(QStringLiteral("DROP TABLE qw_when"), {}, nullptr);
    }

    // A load waiting inside the database (here for a lock another session
    // holds) stops at the user's cancel, its statement cancelled in the
    // session itself: the write fails as cancelled, nothing of it stays,
    // and the session goes on.
    void cancelReachesTheLoad()
    {
        QW_REQUIRE_POSTGRES();
        const QString cs = qwtest::postgresConnectionString();
        ipc::RemoteSession session;
        ipc::RemoteSession other;
        openWatched(cs, session, other);
        for (const char *sql :
             {"CREATE OR REPLACE FUNCTION qw_rows_wait() RETURNS trigger LANGUAGE plpgsql AS "
              "$$BEGIN PERFORM pg_advisory_xact_lock(4242); RETURN NEW; END$$",
              "CREATE TRIGGER qw_rows_wait BEFORE INSERT ON qw_rows FOR EACH ROW EXECUTE FUNCTION qw_rows_wait()",
              // Bounds the wait should the cancel not reach it.
              "SET lock_timeout = '20s'"})
            session.execute(QString::fromLatin1(sql), {}, nullptr);
        other.execute(QStringLiteral("SELECT pg_advisory_lock(4242)"), {}, nullptr);
        const auto unlock = qScopeGuard([&] { other.execute(QStringLiteral("SELECT pg_advisory_unlock_all()"), {}, nullptr); });
        session.beginTrans();
        QTimer::singleShot(500, [] { ipc::ServerLink::instance().cancelCalls(); });
        try {
            writeTarget(session, {{1, "a", 0.0}, {2, "b", 0.0}, {3, "c", 0.0}});
            QFAIL("the load was not cancelled");
        } catch (const rt::Error &error) {
            QVERIFY2(error.Number() == ado::ErrorNumber::Cancelled, qPrintable(error.Description()));
        }
        session.rollbackTrans();
        QCOMPARE(storedIds(other).size(), 0);
        QVERIFY(session.isOpen());
        QCOMPARE(resultOf(session, QStringLiteral("SELECT 5")).value(0).value(0).toInt(), 5);
    }

    // A failure of the session rather than of the rows ends the load with
    // the database's own words after one statement: a lock the session
    // may not wait for longer than its lock_timeout, a read-only session.
    // Halving the block would wait again for every piece, or refuse every
    // row by itself.
    void sessionFailureEndsTheLoad_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("locked"); // another session holds the table
        QTest::addColumn<QString>("said");
        QTest::newRow("lock timeout") << QStringLiteral("SET lock_timeout = '300ms'") << true
                                      << QStringLiteral("lock timeout");
        QTest::newRow("read-only") << QStringLiteral("SET default_transaction_read_only = on") << false
                                   << QStringLiteral("read-only transaction");
    }
    void sessionFailureEndsTheLoad()
    {
        QFETCH(QString, setting);
        QFETCH(bool, locked);
        QFETCH(QString, said);
        QW_REQUIRE_POSTGRES();
        const QString cs = qwtest::postgresConnectionString();
        ipc::RemoteSession session;
        ipc::RemoteSession other;
        openWatched(cs, session, other);
        other.beginTrans();
        if (locked)
            other.execute(QStringLiteral("LOCK TABLE qw_rows IN SHARE MODE"), {}, nullptr);
        // Bounds any wait the case does not mean.
        session.execute(QStringLiteral("SET statement_timeout = '20s'"), {}, nullptr);
        session.execute(setting, {}, nullptr);
        session.beginTrans();
        QVector<QVector<QVariant>> rows;
        for (int i = 0; i < 100; ++i)
            rows.append({i, QStringLiteral("row %1").arg(i), 0.0});
        const RowWrites before = rowWrites(session);
        try {
            writeTarget(session, rows);
            QFAIL("the load went on");
        } catch (const rt::Error &error) {
            QVERIFY2(error.Description().contains(said), qPrintable(error.Description()));
        }
        const RowWrites ran = rowWrites(session) - before;
        QCOMPARE(ran.blocks, 1);
        QCOMPARE(ran.arrays + ran.halvings + ran.rows, 0);
        session.rollbackTrans();
        other.rollbackTrans();
        QVERIFY(session.isOpen());
    }

    // The session tells whether a transaction begun by the user's own
    // statement is open on it, without touching it; beginTrans's own is
    // not the user's.
    void transactionOpenSeesTheUsersBegin_data() { qwtest::addBackendRows(); }
    void transactionOpenSeesTheUsersBegin()
    {
        QW_BACKEND_CONNECTION(cs, m_dir.filePath(QStringLiteral("begin.db")))
        ipc::RemoteSession session;
        session.open(cs);
        makeTable(session);
        const auto open = [&] { return session.property(QString::fromLatin1(ado::kUserTransactionProperty)).toBool(); };
        QVERIFY(!open());
        session.execute(QStringLiteral("BEGIN"), {}, nullptr);
        session.execute(QStringLiteral("INSERT INTO qw_rows (id, name) VALUES (99, 'mine')"), {}, nullptr);
        QVERIFY(open());
        QVERIFY(open());
        session.execute(QStringLiteral("ROLLBACK"), {}, nullptr);
        QVERIFY(!open());
        QCOMPARE(storedIds(session).size(), 0);
        session.beginTrans();
        QVERIFY(!open());
        session.rollbackTrans();
        QVERIFY(!open());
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
