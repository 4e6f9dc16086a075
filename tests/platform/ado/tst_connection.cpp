#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/Connection.h"
#include "platform/ado/OdbcSession.h"
#include "platform/ado/OdbcSources.h"
#include "platform/ado/RowBatch.h"
#include "tests/platform/ado/AdoTestDb.h"
#include "tests/support/QwTest.h"

#include <QScopeGuard>
#include <ctime>

using namespace ado;
using adotest::clock;
using adotest::TestDb;

namespace {

// A session that records what it is asked, for the connection's own logic.
class RecordingSession : public Session {
public:
    QString *opened;
    explicit RecordingSession(QString *openedWith) : opened(openedWith) {}
    void open(const QString &cs) override { *opened = cs; m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    ExecuteResult execute(const QString &, const QVector<QVariant> &, RowSink *, EscapeScan) override { return {}; }
    void openSchema(SchemaKind, const QVector<QVariant> &, RowSink *) override {}
    void beginTrans() override {}
    void commitTrans() override {}
    void rollbackTrans() override {}
    QVariant property(const QString &) override { return {}; }

private:
    bool m_open = false;
};

// A session that passes every row batch through its wire form, as the
// recordset server's client does.
class WireSession : public Session {
public:
    struct Relay : RowSink {
        RowSink *target = nullptr;
        int batches = 0;
        void columns(const QVector<ColumnInfo> &c) override { target->columns(c); }
        void rows(RowBatch &&batch) override
        {
            ++batches;
            target->rows(RowBatch::deserialize(batch.serialize()));
        }
    };
    std::unique_ptr<Session> inner = makeOdbcSession();
    int *batches;
    explicit WireSession(int *batchCount) : batches(batchCount) {}
    void open(const QString &cs) override { inner->open(cs); }
    void close() override { inner->close(); }
    bool isOpen() const override { return inner->isOpen(); }
    ExecuteResult execute(const QString &sql, const QVector<QVariant> &p, RowSink *sink, EscapeScan scan) override
    {
        Relay relay;
        relay.target = sink;
        const ExecuteResult r = inner->execute(sql, p, sink ? &relay : nullptr, scan);
        *batches += relay.batches;
        return r;
    }
    void openSchema(SchemaKind kind, const QVector<QVariant> &r, RowSink *sink) override
    {
        Relay relay;
        relay.target = sink;
        inner->openSchema(kind, r, sink ? &relay : nullptr);
    }
    void beginTrans() override { inner->beginTrans(); }
    void commitTrans() override { inner->commitTrans(); }
    void rollbackTrans() override { inner->rollbackTrans(); }
    QVariant property(const QString &name) override { return inner->property(name); }
};

} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void everyMappedTypeRoundTrips_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sqliteType");
        QTest::addColumn<QString>("postgresType");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("adoType");
        QTest::addColumn<qint64>("definedSize");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        const struct {
            const char *name, *sqlite, *postgres;
            QVariant value;
            int type;
            qint64 size;
            int precision = 0; // checked for decimals only
            int scale = 0;
        } cases[] = {
            {"integer", "INTEGER", "integer", 42, adInteger, 4},
            {"negative integer", "INTEGER", "integer", -2147483647, adInteger, 4},
            {"smallint", "SMALLINT", "smallint", 7, adSmallInt, 2},
            {"bigint", "BIGINT", "bigint", qlonglong(9007199254740993LL), adBigInt, 8},
            {"double", "DOUBLE", "double precision", 2.5, adDouble, 8},
            {"decimal with scale", "DECIMAL(10,2)", "numeric(10,2)", QStringLiteral("12345.67"), adNumeric, 19, 10, 2},
            {"negative decimal", "DECIMAL(12,4)", "numeric(12,4)", QStringLiteral("-0.0125"), adNumeric, 19, 12, 4},
            {"numeric with scale", "NUMERIC(12,4)", "numeric(12,4)", QStringLiteral("12.3456"), adNumeric, 19, 12, 4},
            {"decimal without scale", "DECIMAL(7)", "numeric(7)", QStringLiteral("1234567"), adNumeric, 19, 7, 0},
            {"non-ascii text", "VARCHAR(40)", "varchar(40)", QStringLiteral("Zoë Ŋ 日本 😀"), -1, 40},
            {"empty text is not null", "VARCHAR(40)", "varchar(40)", QString(""), -1, 40},
            {"null text", "VARCHAR(40)", "varchar(40)", QVariant(), -1, 40},
            {"long text", "TEXT", "text", QString(20000, QLatin1Char('x')), -2, 0},
            // SQLite keeps text longer than the declared length; it must come back whole.
            {"text beyond its declared length", "VARCHAR(4)", "varchar", QString(300, QLatin1Char('q')) + QStringLiteral("ë end"), -1, 0},
            // Dates come back as the text the database writes, fractions
            // of a second to the microsecond.
            {"date", "DATE", "date", clock("2024-02-29"), adDBDate, 6},
            {"time", "TIME", "time", clock("13:45:30.000125"), adDBTime, 6},
            {"bit", "BIT", "boolean", true, adBoolean, 2},
            {"guid", "GUID", "uuid", QStringLiteral("A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"), -4, 0},
            {"real", "REAL", "real", 1.5, -5, 0},
            {"timestamp", "TIMESTAMP", "timestamp", clock("1999-12-31 23:59:58.123456"), adDBTimeStamp, 16},
            {"binary", "BLOB", "bytea", QByteArray("\0\x01\x7f\xff", 4), -3, 0},
            {"null integer", "INTEGER", "integer", QVariant(), adInteger, 4},
        };
        for (const QString &backend : adotest::backends()) {
            for (const auto &c : cases)
                QTest::addRow("%s: %s", qPrintable(backend), c.name)
                    << backend << QString::fromLatin1(c.sqlite) << QString::fromLatin1(c.postgres) << c.value
                    << c.type << c.size << c.precision << c.scale;
        }
    }
    void everyMappedTypeRoundTrips()
    {
        QFETCH(QString, sqliteType);
        QFETCH(QString, postgresType);
        QFETCH(QVariant, value);
        QFETCH(int, adoType);
        QFETCH(qint64, definedSize);
        QFETCH(int, precision);
        QFETCH(int, scale);
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("types"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v %2)")
                    .arg(table, db.isPostgres() ? postgresType : sqliteType));
        qint64 affected = -1;
        db.conn().Execute(QStringLiteral("INSERT INTO %1 (id, v) VALUES (?, ?)").arg(table), {1, value}, &affected);
        QCOMPARE(affected, 1);

        RecordsetPtr rs = db.conn().Execute(QStringLiteral("SELECT v FROM %1").arg(table));
        QCOMPARE(rs->State(), adStateOpen);
        QCOMPARE(rs->RecordCount(), 1);
        Field &field = rs->Fields().Item(0);
        QCOMPARE(field.Value().isNull(), value.isNull());
        if (!value.isNull()) {
            QCOMPARE(field.Value(), value);
            QCOMPARE(field.Value().metaType(), value.metaType());
        }
        // Text and binary types depend on the driver's character and length
        // handling; the cases give a family instead of one number.
        switch (adoType) {
        case -1:
            QVERIFY2(field.Type() == adVarWChar || field.Type() == adVarChar, qPrintable(QString::number(field.Type())));
            break;
        case -2:
            QVERIFY2(field.Type() == adLongVarWChar || field.Type() == adLongVarChar || field.Type() == adVarWChar,
                     qPrintable(QString::number(field.Type())));
            break;
        case -4:
            // SQLite keeps a GUID as text.
            QCOMPARE(field.Type(), db.isPostgres() ? int(adGUID) : int(adVarChar));
            break;
        case -5:
            // SQLite's REAL is a double.
            QCOMPARE(field.Type(), db.isPostgres() ? int(adSingle) : int(adDouble));
            break;
        case -3:
            QVERIFY2(field.Type() == adLongVarBinary || field.Type() == adVarBinary || field.Type() == adBinary,
                     qPrintable(QString::number(field.Type())));
            break;
        default:
            QCOMPARE(field.Type(), adoType);
        }
        if (definedSize > 0)
            QCOMPARE(field.DefinedSize(), definedSize);
        if (adoType == adNumeric) {
            QCOMPARE(field.Precision(), precision);
            QCOMPARE(field.NumericScale(), scale);
        }
    }

    void valuesLongerThanDeclaredAreReadWholeInsideBlocks_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sqliteType");
        QTest::addColumn<QString>("postgresType");
        QTest::addColumn<int>("longLength");
        for (const QString &backend : adotest::backends()) {
            // PostgreSQL's driver declares unsized varchar as 255 characters.
            QTest::addRow("%s: short declared text", qPrintable(backend))
                << backend << QStringLiteral("VARCHAR(4)") << QStringLiteral("varchar") << 300;
            // Long text is fetched in blocks like any other column; values
            // past the bound width, or past one read chunk, come back whole.
            QTest::addRow("%s: long text", qPrintable(backend))
                << backend << QStringLiteral("TEXT") << QStringLiteral("text") << 300;
            QTest::addRow("%s: long text over a read chunk", qPrintable(backend))
                << backend << QStringLiteral("TEXT") << QStringLiteral("text") << 20000;
        }
    }
    void valuesLongerThanDeclaredAreReadWholeInsideBlocks()
    {
        QFETCH(QString, sqliteType);
        QFETCH(QString, postgresType);
        QFETCH(int, longLength);
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("longs"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v %2, n INTEGER)")
                    .arg(table, db.isPostgres() ? postgresType : sqliteType));
        const auto valueOf = [longLength](int i) {
            return i % 700 == 3 ? QString(longLength, QLatin1Char('a' + i % 26)) + QStringLiteral("ë") + QString::number(i)
                                : QString::number(i);
        };
        db.conn().BeginTrans();
        for (int i = 0; i < 3000; ++i)
            db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(table), {i, valueOf(i), i * 2});
        db.conn().CommitTrans();
        RecordsetPtr rs = db.conn().Execute(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
        QCOMPARE(rs->RecordCount(), 3000);
        for (int i = 0; !rs->Eof(); ++i, rs->MoveNext()) {
            QCOMPARE(rs->Fields().Item(1).Value().toString(), valueOf(i));
            QCOMPARE(rs->Fields().Item(2).Value().toInt(), i * 2);
        }
    }

    // A result of several megabytes reaches the recordset in many batches
    // sharing mappings; one value in the middle is longer than a mapping.
    // Every value of every type comes back as stored, NULLs included, and the
    // closed result gives its memory back.
    void rowsOfManyBatchesKeepEveryValue_data() { qwtest::addBackendRows(); }
    void rowsOfManyBatchesKeepEveryValue()
    {
        ADOTEST_OPEN(db);
        qsizetype sharedWhileOpen = -1;
        adotest::checkManyBatchesKeepEveryValue(db, &sharedWhileOpen);
        if (QTest::currentTestFailed())
            return;
        // The result's batches sit in shared mappings, and closing it gives
        // every one of them back.
        QVERIFY(sharedWhileOpen > 0);
        QCOMPARE(ado::RowBatchBuffer::sharedBytes(), qsizetype(0));
    }

    // Text is read as UTF-8 where the driver hands it out so; values whose
    // UTF-8 outgrows the bound buffer (characters of three and four bytes
    // filling the declared length) are read again whole, NULL stays apart
    // from the empty text, in blocks of many rows.
    void utf8TextKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &backend : adotest::backends())
            QTest::newRow(qPrintable(backend)) << backend;
    }
    void utf8TextKeepsEveryCharacter()
    {
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("utf8"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, short_text VARCHAR(8), long_text %2)")
                    .arg(table, db.isPostgres() ? QStringLiteral("text") : QStringLiteral("TEXT")));
        const QList<QVariant> values = {
            QStringLiteral("日本語のテキスト"),       // eight characters of three bytes
            QStringLiteral("😀😀😀😀😀😀😀😀"),       // eight of four bytes
            QVariant(),                                 // NULL
            QString(""),                                // empty, not NULL
            QStringLiteral("Zoë Ŋ"),
            QStringLiteral("plain"),
        };
        const auto longValue = [](int i) {
            return i % 3 == 0 ? QVariant() : QVariant(QString(300, QChar(0x00e9 + i % 5)) + QString::number(i));
        };
        constexpr int Rows = 2500;
        db.conn().BeginTrans();
        for (int i = 0; i < Rows; ++i)
            db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(table),
                              {i, values.at(i % values.size()), longValue(i)});
        db.conn().CommitTrans();
        RecordsetPtr rs = db.conn().Execute(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
        QCOMPARE(rs->RecordCount(), Rows);
        for (int i = 0; !rs->Eof(); ++i, rs->MoveNext()) {
            const QVariant shortText = rs->Fields().Item(1).Value();
            const QVariant expected = values.at(i % values.size());
            QCOMPARE(shortText.isNull(), expected.isNull());
            QCOMPARE(shortText.toString(), expected.toString());
            const QVariant longText = rs->Fields().Item(2).Value();
            QCOMPARE(longText.isNull(), longValue(i).isNull());
            QCOMPARE(longText.toString(), longValue(i).toString());
        }
    }

    // A value of millions of characters, and a long binary value beside it,
    // come back exactly, read as a first piece and then the rest at once.
    void aTextOfEightMillionCharactersRoundTrips_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &backend : adotest::backends())
            QTest::newRow(qPrintable(backend)) << backend;
    }
    void aTextOfEightMillionCharactersRoundTrips()
    {
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("huge"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v %2, b %3)")
                    .arg(table, db.isPostgres() ? QStringLiteral("text") : QStringLiteral("TEXT"),
                         db.isPostgres() ? QStringLiteral("bytea") : QStringLiteral("BLOB")));
        constexpr qsizetype Length = 8 * 1000 * 1000;
        QString value;
        value.reserve(Length);
        // Every 1000th character is not ASCII, so that a piece boundary in
        // the middle of a character would show.
        for (qsizetype i = 0; i < Length; ++i)
            value.append(i % 1000 == 999 ? QChar(0x0151) : QChar(char16_t(u'a' + i % 26)));
        QByteArray bytes(3 * 1000 * 1000 + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7 + i / 256) & 0xff);
        db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(table), {1, value, bytes});
        db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?)").arg(table),
                          {2, QStringLiteral("after"), QByteArray("\0\1", 2)});
        RecordsetPtr rs = db.conn().Execute(QStringLiteral("SELECT v, b FROM %1 ORDER BY id").arg(table));
        QCOMPARE(rs->RecordCount(), 2);
        const QString read = rs->Fields().Item(0).Value().toString();
        QCOMPARE(read.size(), Length);
        QVERIFY(read == value);
        QVERIFY(rs->Fields().Item(1).Value().toByteArray() == bytes);
        rs->MoveNext();
        QCOMPARE(rs->Fields().Item(0).Value().toString(), QStringLiteral("after"));
        QCOMPARE(rs->Fields().Item(1).Value().toByteArray(), QByteArray("\0\1", 2));
    }

    // A read the server ends the session under says the connection is
    // lost, and the session opens again.
    void aReadWhoseSessionEndsSaysSo()
    {
        QW_REQUIRE_POSTGRES();
        adotest::TestDb db(QStringLiteral("postgres"));
        try {
            db.conn().Execute(QStringLiteral("SELECT pg_catalog.pg_terminate_backend(pg_catalog.pg_backend_pid())"));
            QFAIL("the session went on");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), ErrorNumber::ConnectionLost);
        }
        db.conn().Close();
        db.conn().Open(db.connectionString());
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT 6 * 7"))->Fields().Item(0).Value().toInt(), 42);
    }

    // bytea comes back as its bytes in either form the session's
    // bytea_output writes it.
    // The server's notices during a read, after statements of the kinds
    // the driver runs, are left aside as the driver leaves its own between
    // statements: the rows come, and the session goes on.
    void noticesDuringAReadAreLeftAside()
    {
        QW_REQUIRE_POSTGRES();
        adotest::TestDb db(QStringLiteral("postgres"));
        const QString table = db.table(QStringLiteral("noticed"));
        db.exec(QStringLiteral("CREATE TABLE %1 (i INTEGER)").arg(table));
        db.exec(QStringLiteral("CREATE FUNCTION pg_temp.noisy(i INTEGER) RETURNS INTEGER LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE NOTICE 'row %', i; RETURN i; END$$"));
        db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(table), {1});
        const QString read = QStringLiteral("SELECT pg_temp.noisy(i) FROM %1").arg(table);
        QCOMPARE(db.conn().Execute(read)->Fields().Item(0).Value().toInt(), 1);
        db.conn().Execute(QStringLiteral("DO $$BEGIN RAISE NOTICE 'between'; END$$"));
        QCOMPARE(db.conn().Execute(read)->Fields().Item(0).Value().toInt(), 1);
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT count(*) FROM %1 WHERE i = ?").arg(table), {1})
                     ->Fields().Item(0).Value().toInt(),
                 1);
        QCOMPARE(db.conn().Execute(read)->Fields().Item(0).Value().toInt(), 1);
    }

    void byteaReadsInEitherOutputForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("hex") << QStringLiteral("hex");
        QTest::newRow("escape") << QStringLiteral("escape");
    }
    void byteaReadsInEitherOutputForm()
    {
        QFETCH(QString, form);
        QW_REQUIRE_POSTGRES();
        adotest::TestDb db(QStringLiteral("postgres"));
        db.conn().Execute(QStringLiteral("SET bytea_output = '%1'").arg(form));
        QByteArray every(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            every[i] = char(i);
        RecordsetPtr rs = db.conn().Execute(QStringLiteral(
            "SELECT decode(string_agg(lpad(to_hex(i), 2, '0'), '' ORDER BY i), 'hex') FROM generate_series(0, 255) AS i"));
        QCOMPARE(rs->Fields().Item(0).Value().toByteArray(), every);
    }

    void timestampInADaylightSavingGapIsKept_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &b : adotest::backends())
            QTest::newRow(qPrintable(b)) << b;
    }
    void timestampInADaylightSavingGapIsKept()
    {
        // 02:30 on that day does not exist on a Berlin clock; the value must
        // still come back as written, not as Null.
        QFETCH(QString, backend);
        if (backend == QLatin1String("postgres"))
            QW_REQUIRE_POSTGRES();
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const auto restore = qScopeGuard([&] {
            if (oldTz.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldTz);
            tzset();
        });
        QVERIFY(!QDateTime(QDate(2024, 3, 31), QTime(2, 30)).isValid());

        adotest::TestDb db(backend);
        const QString table = db.table(QStringLiteral("gap"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, t TIMESTAMP)").arg(table));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, '2024-03-31 02:30:00')").arg(table));
        RecordsetPtr rs = db.conn().Execute(QStringLiteral("SELECT t FROM %1").arg(table));
        const QVariant value = rs->Fields().Item(0).Value();
        QCOMPARE(value, clock("2024-03-31 02:30:00"));
        const ClockFields fields = value.value<ClockValue>().fields();
        QCOMPARE(fields.date, QDate(2024, 3, 31));
        QCOMPARE(fields.time(), QTime(2, 30));
    }

    // PostgreSQL's driver writes a timestamp of -infinity as 9999 BC, a
    // date PostgreSQL cannot hold: the value is the -infinity the server
    // wrote, with or without a time zone; the earliest timestamp it holds
    // stays itself.
    void minusInfinityOfATimestampIsKept()
    {
        QW_REQUIRE_POSTGRES();
        adotest::TestDb db(QStringLiteral("postgres"));
        RecordsetPtr read = db.conn().Execute(QStringLiteral(
            "SELECT CAST('-infinity' AS TIMESTAMP), CAST('-infinity' AS TIMESTAMPTZ), "
            "CAST('4713-01-01 00:00:00 BC' AS TIMESTAMP)"));
        QCOMPARE(read->Fields().Item(0).Value(), clock("-infinity"));
        QCOMPARE(read->Fields().Item(1).Value(), clock("-infinity"));
        QCOMPARE(read->Fields().Item(2).Value(), clock("4713-01-01 00:00:00 BC"));
    }

    void statementsWithoutRowsGiveAClosedRecordset_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString &backend : adotest::backends())
            QTest::newRow(qPrintable(backend)) << backend;
    }
    void statementsWithoutRowsGiveAClosedRecordset()
    {
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("norows"));
        RecordsetPtr created = db.conn().Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, name VARCHAR(10))").arg(table));
        QVERIFY(created);
        QCOMPARE(created->State(), adStateClosed);
        QVERIFY_THROWS_EXCEPTION(rt::Error, created->Eof());
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'a')").arg(table));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (2, 'b')").arg(table));
        qint64 affected = -1;
        RecordsetPtr updated = db.conn().Execute(QStringLiteral("UPDATE %1 SET name = 'c'").arg(table), &affected);
        QCOMPARE(updated->State(), adStateClosed);
        QCOMPARE(affected, 2);
        db.conn().Execute(QStringLiteral("DELETE FROM %1 WHERE id = 99").arg(table), &affected);
        QCOMPARE(affected, 0);
        // An empty result is an open recordset at EOF, not a closed one.
        RecordsetPtr empty = db.conn().Execute(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
        QCOMPARE(empty->State(), adStateOpen);
        QVERIFY(empty->Eof() && empty->Bof());
        QCOMPARE(empty->Fields().Count(), 2);
        QCOMPARE(empty->Fields().Item(QStringLiteral("NAME")).Name(), QStringLiteral("name"));
        // With adExecuteNoRecords nothing is fetched.
        RecordsetPtr none = db.conn().Execute(QStringLiteral("SELECT * FROM %1").arg(table), nullptr, adExecuteNoRecords);
        QCOMPARE(none->State(), adStateClosed);
        // Execute runs the text as given; a table needs adCmdTable.
        QVERIFY_THROWS_EXCEPTION(rt::Error, db.conn().Execute(table));
        QCOMPARE(db.conn().Execute(table, nullptr, adCmdTable)->RecordCount(), 2);
        // A recordset opened on a lone name reads the table; a one-word statement stays one.
        Recordset byName;
        byName.Open(table, db.conn());
        QCOMPARE(byName.RecordCount(), 2);
        Recordset statement;
        statement.Open(QStringLiteral("ANALYZE"), db.conn());
        QCOMPARE(statement.State(), adStateClosed);
    }

    void onlyTheFirstResultSetIsKept()
    {
        QW_REQUIRE_POSTGRES();
        TestDb db(QStringLiteral("postgres"));
        RecordsetPtr rs = db.conn().Execute(QStringLiteral("SELECT 1 AS a; SELECT 2 AS b, 3 AS c"));
        QCOMPARE(rs->Fields().Count(), 1);
        QCOMPARE(rs->Fields().Item(QStringLiteral("a")).Value().toInt(), 1);
        QCOMPARE(rs->RecordCount(), 1);
    }

    // A sink hears once that the result is complete, after all its rows,
    // with what the call itself returns.
    void theSinkHearsTheFinishedResultOnce_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("hasRows");
        QTest::addColumn<qint64>("affected");
        QTest::addColumn<int>("rows");
        for (const QString &backend : adotest::backends()) {
            QTest::addRow("%s: rows", qPrintable(backend))
                << backend << QStringLiteral("SELECT id FROM %1") << true << qint64(-1) << 3;
            QTest::addRow("%s: update", qPrintable(backend))
                << backend << QStringLiteral("UPDATE %1 SET id = id + 10 WHERE id > 1") << false << qint64(2) << 0;
            QTest::addRow("%s: update touching none", qPrintable(backend))
                << backend << QStringLiteral("DELETE FROM %1 WHERE id > 100") << false << qint64(0) << 0;
        }
    }
    void theSinkHearsTheFinishedResultOnce()
    {
        QFETCH(QString, statement);
        QFETCH(bool, hasRows);
        QFETCH(qint64, affected);
        QFETCH(int, rows);
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("finished"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(table));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1), (2), (3)").arg(table));

        struct Sink : RowSink {
            int received = 0;
            QList<ExecuteResult> answers;
            QList<int> receivedWhenFinished;
            void columns(const QVector<ColumnInfo> &) override {}
            void rows(RowBatch &&batch) override { received += batch.rowCount(); }
            void finished(const ExecuteResult &result) override
            {
                answers.append(result);
                receivedWhenFinished.append(received);
            }
        } sink;
        OdbcSession session;
        session.open(db.connectionString());
        const ExecuteResult result = session.execute(statement.arg(table), {}, &sink);
        session.close();
        QCOMPARE(result.hasRows, hasRows);
        QCOMPARE(result.recordsAffected, affected);
        QCOMPARE(sink.answers.size(), 1);
        QCOMPARE(sink.answers.first().hasRows, hasRows);
        QCOMPARE(sink.answers.first().recordsAffected, affected);
        QCOMPARE(sink.receivedWhenFinished.first(), rows);
        QCOMPARE(sink.received, rows);
    }

    void transactions_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("commit");
        for (const QString &backend : adotest::backends()) {
            QTest::addRow("%s: rolled back", qPrintable(backend)) << backend << false;
            QTest::addRow("%s: committed", qPrintable(backend)) << backend << true;
        }
    }
    void transactions()
    {
        QFETCH(bool, commit);
        ADOTEST_OPEN(db);
        const QString table = db.table(QStringLiteral("trans"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(20))").arg(table));
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'kept')").arg(table));
        QCOMPARE(db.conn().BeginTrans(), 1L);
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (2, 'new')").arg(table));
        db.exec(QStringLiteral("UPDATE %1 SET name = 'changed' WHERE id = 1").arg(table));
        // The session sees its own changes inside the transaction.
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT * FROM ") + table)->RecordCount(), 2);
        if (commit)
            db.conn().CommitTrans();
        else
            db.conn().RollbackTrans();
        RecordsetPtr rs = db.conn().Execute(QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(table));
        QCOMPARE(rs->RecordCount(), commit ? 2 : 1);
        QCOMPARE(rs->Fields().Item(0).Value().toString(), commit ? QStringLiteral("changed") : QStringLiteral("kept"));
        // Autocommit is back: a further change survives a reconnect.
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (3, 'after')").arg(table));
        Connection other;
        other.Open(db.connectionString());
        QCOMPARE(other.Execute(QStringLiteral("SELECT * FROM %1 WHERE id = 3").arg(table))->RecordCount(), 1);
        QVERIFY_THROWS_EXCEPTION(rt::Error, db.conn().CommitTrans());
    }

    void aFailedCommitEndsTheTransaction_data() { qwtest::addBackendRows(); }
    void aFailedCommitEndsTheTransaction()
    {
        ADOTEST_OPEN(db);
        adotest::checkAFailedCommitEndsTheTransaction(db);
    }

    void badStatementRaisesTheDriversMessage_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("message");
        for (const QString &backend : adotest::backends()) {
            const bool pg = backend == QLatin1String("postgres");
            QTest::addRow("%s: syntax", qPrintable(backend))
                << backend << QStringLiteral("SELEC 1") << ErrorNumber::ErrorsInCommand
                << (pg ? QStringLiteral("syntax error at or near \"SELEC\"") : QStringLiteral("near \"SELEC\": syntax error"));
            QTest::addRow("%s: missing table", qPrintable(backend))
                << backend << QStringLiteral("SELECT * FROM no_such_table_here") << ErrorNumber::TableNotFound
                << (pg ? QStringLiteral("relation \"no_such_table_here\" does not exist")
                       : QStringLiteral("no such table: no_such_table_here"));
        }
    }
    void badStatementRaisesTheDriversMessage()
    {
        QFETCH(QString, sql);
        QFETCH(long, number);
        QFETCH(QString, message);
        ADOTEST_OPEN(db);
        try {
            db.conn().Execute(sql);
            QFAIL("the statement ran");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), number);
            QVERIFY2(e.Description().contains(message), qPrintable(e.Description()));
        }
        // The session stays usable.
        QCOMPARE(db.conn().Execute(QStringLiteral("SELECT 1"))->RecordCount(), 1);
    }

    // A read that fails inside a transaction leaves the transaction as the
    // driver leaves it after any statement that fails: open, holding what
    // it did before, whether the user's own BEGIN or BeginTrans began it.
    void aFailedReadKeepsTheTransaction_data()
    {
        QTest::addColumn<bool>("usersBegin");
        QTest::newRow("the user's BEGIN") << true;
        QTest::newRow("BeginTrans") << false;
    }
    void aFailedReadKeepsTheTransaction()
    {
        QFETCH(bool, usersBegin);
        QW_REQUIRE_POSTGRES();
        adotest::TestDb db(QStringLiteral("postgres"));
        const QString table = db.table(QStringLiteral("read_in_transaction"));
        db.exec(QStringLiteral("CREATE TABLE %1 (i INTEGER)").arg(table));
        const auto count = [&] {
            return db.conn().Execute(QStringLiteral("SELECT count(*) FROM %1").arg(table))->Fields().Item(0).Value().toInt();
        };
        if (usersBegin)
            db.conn().Execute(QStringLiteral("BEGIN"));
        else
            db.conn().BeginTrans();
        db.conn().Execute(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table));
        QCOMPARE(count(), 1);
        try {
            db.conn().Execute(QStringLiteral("SELECT 1 / (i - 1) FROM %1").arg(table));
            QFAIL("the division ran");
        } catch (const rt::Error &e) {
            QVERIFY2(e.Description().contains(QLatin1String("division by zero")), qPrintable(e.Description()));
        }
        QCOMPARE(count(), 1);
        if (usersBegin)
            db.conn().Execute(QStringLiteral("ROLLBACK"));
        else
            db.conn().RollbackTrans();
        QCOMPARE(count(), 0);
    }

    void wrongPasswordRaisesTheLoginNumber()
    {
        QW_REQUIRE_POSTGRES();
        Connection conn;
        const QString cs = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;")
                               .arg(qwtest::postgresHost(), qwtest::postgresPort(), qwtest::postgresDatabase());
        try {
            conn.Open(cs, qwtest::postgresUser(), QStringLiteral("not-the-password"));
            QFAIL("opened with a wrong password");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), ErrorNumber::LoginFailed);
            QVERIFY2(e.Description().contains(QLatin1String("password"), Qt::CaseInsensitive), qPrintable(e.Description()));
        }
        QCOMPARE(conn.State(), adStateClosed);
        // The right credentials, given as arguments, open the same string.
        conn.Open(cs, qwtest::postgresUser(), qwtest::postgresPassword());
        QCOMPARE(conn.State(), adStateOpen);
        QCOMPARE(conn.ConnectionString(), cs);
    }

    void credentialsAreAddedOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("opened");
        QTest::newRow("none") << "DSN=x" << "" << "" << "DSN=x";
        QTest::newRow("both") << "DSN=x" << "sa" << "pw" << "DSN=x;UID=sa;PWD=pw;";
        QTest::newRow("after a separator") << "DSN=x;" << "sa" << "pw" << "DSN=x;UID=sa;PWD=pw;";
        QTest::newRow("user only") << "DSN=x" << "sa" << "" << "DSN=x;UID=sa;";
        QTest::newRow("password with a separator is braced") << "DSN=x" << "sa" << "a;b}c" << "DSN=x;UID=sa;PWD={a;b}}c};";
    }
    void credentialsAreAddedOnlyWhenGiven()
    {
        QFETCH(QString, given);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, opened);
        QString seen;
        Connection conn(std::make_unique<RecordingSession>(&seen));
        conn.Open(given, user, password);
        QCOMPARE(seen, opened);
        QCOMPARE(conn.ConnectionString(), given);
    }

    void theDefaultSessionFactoryCanBeReplaced()
    {
        QString seen;
        const SessionFactory before = Connection::defaultSessionFactory();
        Connection::setDefaultSessionFactory([&seen] { return std::make_unique<RecordingSession>(&seen); });
        {
            Connection conn;
            conn.Open(QStringLiteral("Driver=Remote;"));
        }
        Connection::setDefaultSessionFactory(before);
        QCOMPARE(seen, QStringLiteral("Driver=Remote;"));
        // Back to ODBC: an unknown driver is the driver manager's error.
        Connection conn;
        QVERIFY_THROWS_EXCEPTION(rt::Error, conn.Open(QStringLiteral("Driver=NoSuchDriverAnywhere;")));
    }

    void rowsThatCrossTheWireFillARecordset()
    {
        QTemporaryDir dir;
        int batches = 0;
        Connection conn(std::make_unique<WireSession>(&batches));
        conn.Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(dir.path())));
        conn.Execute(QStringLiteral("CREATE TABLE many (id INTEGER PRIMARY KEY, name VARCHAR(20), amount DOUBLE)"));
        conn.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                                    "INSERT INTO many SELECT i, 'näme ' || i, i / 4.0 FROM n"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM many ORDER BY id"), conn, adOpenStatic, adLockBatchOptimistic);
        QVERIFY2(batches > 1, "the rows arrived in one batch; the test needs several");
        QCOMPARE(rs.RecordCount(), 50000);
        rs.setAbsolutePosition(40000);
        QCOMPARE(rs.Fields().Item(QStringLiteral("name")).Value().toString(), QStringLiteral("näme 40000"));
        QCOMPARE(rs.Fields().Item(QStringLiteral("amount")).Value().toDouble(), 10000.0);
        rs.Fields().Item(QStringLiteral("name")).setValue(QStringLiteral("changed"));
        rs.UpdateBatch();
        QCOMPARE(conn.Execute(QStringLiteral("SELECT id FROM many WHERE name = 'changed'"))->Fields().Item(0).Value(), QVariant(40000));
    }

    // SQLite results stream as they are fetched; statements the driver runs
    // only while fetching (those that open with WITH or PRAGMA) still run
    // when they have no rows to fetch.
    void sqliteStatementsWithoutRowsRun_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QVariant>("expected");
        const QString sum = QStringLiteral("SELECT total(v) FROM t");
        QTest::newRow("insert after WITH") << QStringLiteral("WITH n(i) AS (SELECT 5 UNION ALL SELECT 6) INSERT INTO t SELECT i FROM n")
                                           << sum << QVariant(14.0);
        QTest::newRow("update after WITH, after a comment")
            << QStringLiteral("/* c */ WITH n(i) AS (SELECT 3) UPDATE t SET v = 10 WHERE v IN (SELECT i FROM n)") << sum << QVariant(10.0);
        QTest::newRow("delete after WITH") << QStringLiteral("WITH n(i) AS (SELECT 3) DELETE FROM t WHERE v IN (SELECT i FROM n)")
                                           << sum << QVariant(0.0);
        QTest::newRow("pragma") << QStringLiteral("PRAGMA user_version = 7") << QStringLiteral("PRAGMA user_version") << QVariant(7);
    }
    void sqliteStatementsWithoutRowsRun()
    {
        QFETCH(QString, statement);
        QFETCH(QString, check);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        Connection conn;
        conn.Open(qwtest::sqliteConnectionString(dir.filePath(QStringLiteral("t.db"))));
        conn.Execute(QStringLiteral("CREATE TABLE t (v INTEGER)"));
        conn.Execute(QStringLiteral("INSERT INTO t VALUES (3)"));
        conn.Execute(statement);
        QCOMPARE(conn.Execute(check)->Fields().Item(0).Value().toDouble(), expected.toDouble());
    }

    // A change with parameters on SQLite stores each value by its kind as
    // the driver binds it, for the column's affinity to decide, counts the
    // rows it changed, and fails with the driver's own words.
    void sqliteChangesWithParametersStoreAsTheDriverBinds()
    {
        QTemporaryDir dir;
        Connection conn;
        conn.Open(qwtest::sqliteConnectionString(dir.filePath(QStringLiteral("t.db"))));
        conn.Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, u, r REAL, n NUMERIC, v TEXT UNIQUE)"));
        conn.Execute(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 'one'), (2, 'two')"));
        const QString update = QStringLiteral("UPDATE t SET u = ?, r = ?, n = ? WHERE id = ?");
        const struct {
            QVariant value;
            const char *typeOfU;
            const char *typeOfR;
            const char *typeOfN;
            QString textOfU;
        } cases[] = {
            {QVariant(qint64(9007199254740993)), "integer", "real", "integer", QStringLiteral("9007199254740993")},
            {QVariant(0.30000000000000004), "real", "real", "real", QStringLiteral("0.30000000000000004")},
            {QVariant(true), "integer", "real", "integer", QStringLiteral("1")},
            {QVariant(QStringLiteral("42")), "text", "real", "integer", QStringLiteral("42")},
            {QVariant(QByteArray("\0\xff", 2)), "blob", "blob", "blob", QString()},
            {QVariant(QDate(2024, 2, 29)), "text", "text", "text", QStringLiteral("2024-02-29")},
            {QVariant(), "null", "null", "null", QString()},
        };
        const auto changed = [&](const QString &sql, const QVector<QVariant> &parameters) {
            qint64 count = -1;
            conn.Execute(sql, parameters, &count, adExecuteNoRecords);
            return count;
        };
        for (const auto &c : cases) {
            QCOMPARE(changed(update, {c.value, c.value, c.value, 1}), 1);
            RecordsetPtr rs = conn.Execute(QStringLiteral("SELECT typeof(u), typeof(r), typeof(n), "
                                                          "CASE WHEN typeof(u) IN ('blob', 'null') THEN '' ELSE u END FROM t WHERE id = 1"));
            QCOMPARE(rs->Fields().Item(0).Value().toString(), QString::fromLatin1(c.typeOfU));
            QCOMPARE(rs->Fields().Item(1).Value().toString(), QString::fromLatin1(c.typeOfR));
            QCOMPARE(rs->Fields().Item(2).Value().toString(), QString::fromLatin1(c.typeOfN));
            if (!c.textOfU.isEmpty())
                QCOMPARE(rs->Fields().Item(3).Value().toString(), c.textOfU);
        }
        QCOMPARE(changed(update, {1, 1, 1, 99}), 0);
        try {
            changed(QStringLiteral("UPDATE t SET v = ? WHERE id = ?"), {QStringLiteral("one"), 2});
            QFAIL("the duplicate was stored");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Description(), QStringLiteral("[SQLite]UNIQUE constraint failed: t.v (19)"));
            QCOMPARE(e.Number(), ErrorNumber::Fail);
        }
        QCOMPARE(conn.Execute(QStringLiteral("SELECT v FROM t WHERE id = 2"))->Fields().Item(0).Value().toString(),
                 QStringLiteral("two"));
    }

    void sqliteRowsReachTheSinkBeforeTheResultEnds()
    {
        // The last row fails (integer overflow): a driver that computed the
        // whole result before the first fetch would fail before any row.
        QTemporaryDir dir;
        const QString select = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "SELECT CASE WHEN i < 40000 THEN i ELSE abs(-9223372036854775807 - 1) END AS v FROM n");
        struct Sink : RowSink {
            int received = 0;
            void columns(const QVector<ColumnInfo> &) override {}
            void rows(RowBatch &&batch) override { received += batch.rowCount(); }
        } sink;
        OdbcSession session;
        session.open(qwtest::sqliteConnectionString(dir.filePath(QStringLiteral("t.db"))));
        QVERIFY_THROWS_EXCEPTION(rt::Error, session.execute(select, {}, &sink));
        QVERIFY2(sink.received > 0, "no row arrived before the failing one");
        // A recordset over the same result opens nothing and says why.
        Connection conn;
        conn.Open(qwtest::sqliteConnectionString(dir.filePath(QStringLiteral("t.db"))));
        Recordset rs;
        try {
            rs.Open(select, conn, adOpenStatic, adLockReadOnly);
            QFAIL("the recordset opened over a failing result");
        } catch (const rt::Error &error) {
            QVERIFY2(error.Description().contains(QStringLiteral("overflow")), qPrintable(error.Description()));
        }
        QCOMPARE(rs.State(), adStateClosed);
    }

    void propertiesComeFromTheSession()
    {
        QTemporaryDir dir;
        Connection conn;
        conn.Open(qwtest::sqliteConnectionString(qwtest::copySampleDb(dir.path())));
        QCOMPARE(conn.Properties().Item(QStringLiteral("DBMS Name")).Value().toString(), QStringLiteral("SQLite"));
        QVERIFY(!conn.Properties()[QStringLiteral("dbms version")].Value().toString().isEmpty());
        QVERIFY_THROWS_EXCEPTION(rt::Error, conn.Properties().Item(QStringLiteral("No Such Property")));
        conn.Close();
        QCOMPARE(conn.State(), adStateClosed);
        QVERIFY_THROWS_EXCEPTION(rt::Error, conn.Execute(QStringLiteral("SELECT 1")));
    }

    void installedDriversAreListed()
    {
        const QStringList drivers = InstalledDrivers();
        QVERIFY2(drivers.contains(QStringLiteral("SQLite3")), qPrintable(drivers.join(',')));
        QVERIFY(drivers.contains(QStringLiteral("PostgreSQL Unicode")));
        // No data source is configured on a test machine; the call must still answer.
        const QList<DataSource> sources = DataSources();
        for (const DataSource &s : sources)
            QVERIFY(!s.name.isEmpty());
    }
};

QW_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
