#include "tests/platform/ado/AdoTestDb.h"

#include "platform/ado/RowBatchBuffer.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"

#include <QUuid>
#include <QtTest>

namespace adotest {

TestDb::TestDb(const QString &backend, bool sampleData)
    : m_postgres(backend == QLatin1String("postgres")),
      m_suffix(QUuid::createUuid().toString(QUuid::Id128).left(10))
{
    if (m_postgres) {
        m_connectionString = qwtest::postgresConnectionString();
    } else {
        const QString file = sampleData ? qwtest::copySampleDb(m_dir.path()) : m_dir.path() + QStringLiteral("/test.db");
        m_connectionString = qwtest::sqliteConnectionString(file);
    }
    m_conn = std::make_unique<ado::Connection>();
    m_conn->Open(m_connectionString);
}

TestDb::~TestDb()
{
    if (!m_conn || m_conn->State() != ado::adStateOpen)
        return;
    // Views first: they depend on the tables.
    for (auto it = m_made.crbegin(); it != m_made.crend(); ++it) {
        for (const char *kind : {"VIEW", "TABLE"}) {
            try {
                m_conn->Execute(QStringLiteral("DROP %1 IF EXISTS %2").arg(QLatin1String(kind), *it));
            } catch (const rt::Error &) {
                // Dropping as the other kind fails; the right kind succeeds.
            }
        }
    }
}

QString TestDb::table(const QString &base)
{
    const QString name = base + QLatin1Char('_') + m_suffix;
    m_made.append(name);
    return name;
}

void TestDb::exec(const QString &sql)
{
    m_conn->Execute(sql);
}

const QStringList &backends()
{
    static const QStringList list{QStringLiteral("sqlite"), QStringLiteral("postgres")};
    return list;
}

void checkManyBatchesKeepEveryValue(TestDb &db, qsizetype *sharedWhileOpen)
{
    constexpr int Rows = 100000;
    constexpr int LongRow = Rows / 2;
    constexpr int LongLength = 3000000;
    const QString table = db.table(QStringLiteral("batches"));
    if (db.isPostgres()) {
        db.exec(QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, i bigint, d double precision, t text, "
                               "dt date, ts timestamp)").arg(table));
        db.exec(QStringLiteral("INSERT INTO %1 SELECT i, -i * 1000003::bigint, i / 8.0, CASE WHEN i % 7 = 0 THEN "
                               "NULL WHEN i = %3 THEN repeat('z', %4) ELSE 'ë' || i END, date '2000-01-01' + "
                               "i % 10000, timestamp '2000-01-01' + i * interval '1 second' FROM "
                               "generate_series(0, %2 - 1) AS i")
                    .arg(table).arg(Rows).arg(LongRow).arg(LongLength));
    } else {
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, i BIGINT, d DOUBLE, t VARCHAR(40), "
                               "dt DATE, ts TIMESTAMP)").arg(table));
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2) "
                               "INSERT INTO %1 SELECT i, -i * 1000003, i / 8.0, CASE WHEN i % 7 = 0 THEN NULL "
                               "WHEN i = %3 THEN replace(hex(zeroblob(%4 / 2)), '00', 'zz') ELSE 'ë' || i END, "
                               "date('2000-01-01', '+' || (i % 10000) || ' days'), "
                               "datetime('2000-01-01 00:00:00', '+' || i || ' seconds') FROM n")
                    .arg(table).arg(Rows).arg(LongRow).arg(LongLength));
    }
    ado::RecordsetPtr rs = db.conn().Execute(QStringLiteral("SELECT i, d, t, dt, ts FROM %1 ORDER BY id").arg(table));
    QCOMPARE(rs->RecordCount(), Rows);
    ado::FieldCollection &fields = rs->Fields();
    const QDate day0(2000, 1, 1);
    for (int i = 0; !rs->Eof(); ++i, rs->MoveNext()) {
        QCOMPARE(fields.Item(0).Value(), QVariant(qlonglong(-i) * 1000003));
        QCOMPARE(fields.Item(1).Value(), QVariant(i / 8.0));
        const QVariant text = fields.Item(2).Value();
        if (i % 7 == 0)
            QVERIFY(text.isNull());
        else if (i == LongRow)
            QVERIFY(text.toString() == QString(LongLength, QLatin1Char('z')));
        else
            QCOMPARE(text, QVariant(QStringLiteral("ë%1").arg(i)));
        QCOMPARE(fields.Item(3).Value(), QVariant(day0.addDays(i % 10000)));
        const QDateTime ts = fields.Item(4).Value().toDateTime();
        QCOMPARE(ts.date(), day0.addDays(i / 86400));
        QCOMPARE(ts.time(), QTime(0, 0).addSecs(i % 86400));
    }
    if (sharedWhileOpen)
        *sharedWhileOpen = ado::RowBatchBuffer::sharedBytes();
}

void checkAFailedCommitEndsTheTransaction(TestDb &db)
{
    // A constraint checked only at the commit makes the commit fail.
    const QString parent = db.table(QStringLiteral("parent"));
    const QString table = db.table(QStringLiteral("deferred"));
    if (db.isPostgres()) {
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(parent));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, u INTEGER UNIQUE DEFERRABLE INITIALLY DEFERRED)")
                    .arg(table));
    } else {
        db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(parent));
        db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, u INTEGER REFERENCES %2(id) "
                               "DEFERRABLE INITIALLY DEFERRED)")
                    .arg(table, parent));
    }
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(parent));
    db.conn().BeginTrans();
    // Two equal values on PostgreSQL; a missing parent on SQLite.
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 1)").arg(table));
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (2, %2)").arg(table, db.isPostgres() ? "1" : "99"));
    QVERIFY_THROWS_EXCEPTION(rt::Error, db.conn().CommitTrans());

    // Nothing of the failed transaction stays; the next statement is
    // committed at once, and a new transaction can begin.
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (3, 1)").arg(table));
    ado::Connection other;
    other.Open(db.connectionString());
    ado::RecordsetPtr seen = other.Execute(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
    QCOMPARE(seen->RecordCount(), 1);
    QCOMPARE(seen->Fields().Item(0).Value().toInt(), 3);
    seen->Close();
    other.Close();
    QCOMPARE(db.conn().BeginTrans(), 1L);
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (4, 1)").arg(table));
    db.conn().RollbackTrans();
    QCOMPARE(db.conn().Execute(QStringLiteral("SELECT id FROM ") + table)->RecordCount(), 1);
}

} // namespace adotest
