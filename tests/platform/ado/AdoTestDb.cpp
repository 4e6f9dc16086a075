#include "tests/platform/ado/AdoTestDb.h"

#include "platform/ado/ClockValue.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowBatch.h"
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

QVariant clock(const char *text)
{
    const std::optional<ado::ClockValue> value = ado::ClockValue::fromText(QByteArrayView(text));
    Q_ASSERT(value);
    return QVariant::fromValue(*value);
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
        const ado::ClockFields day = fields.Item(3).Value().value<ado::ClockValue>().fields();
        QCOMPARE(day.date, day0.addDays(i % 10000));
        QVERIFY(!day.hasTime);
        const ado::ClockFields ts = fields.Item(4).Value().value<ado::ClockValue>().fields();
        QCOMPARE(ts.date, day0.addDays(i / 86400));
        QCOMPARE(ts.microseconds, qint64(i % 86400) * 1000000);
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

namespace {
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

class ColumnsKept : public ado::RowSink {
public:
    explicit ColumnsKept(QVector<ado::ColumnInfo> &columns) : m_columns(columns) {}
    void columns(const QVector<ado::ColumnInfo> &columns) override { m_columns = columns; }
    void rows(ado::RowBatch &&) override {}

private:
    QVector<ado::ColumnInfo> &m_columns;
};

// Everything a result column says, as one line.
QStringList columnLines(const QVector<ado::ColumnInfo> &columns)
{
    QStringList lines;
    for (const ado::ColumnInfo &c : columns)
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                     .arg(c.name)
                     .arg(c.type)
                     .arg(c.definedSize)
                     .arg(c.precision)
                     .arg(c.numericScale)
                     .arg(c.nullable)
                     .arg(c.baseTable, c.baseColumn, c.baseSchema, c.baseCatalog);
    return lines;
}
} // namespace

void checkDescribeEachMatchesExecute(TestDb &db)
{
    const bool pg = db.isPostgres();
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString schema = QStringLiteral("qw_describe_") + suffix;
    const QString role = QStringLiteral("qw_describe_role_") + suffix;
    const QString prefix = pg ? quotedName(schema) + QLatin1Char('.') : QString();
    const QString columns =
        pg ? QStringLiteral("(\"Id\" INTEGER PRIMARY KEY, \"a b\" VARCHAR(40), \"q\"\"uote\" NUMERIC(12,2), n NUMERIC, "
                            "t TEXT, f DOUBLE PRECISION, d DATE, ts TIMESTAMP, b BYTEA, ok BOOLEAN, c CHAR(3), big BIGINT)")
           : QStringLiteral("(\"Id\" INTEGER PRIMARY KEY, \"a b\" VARCHAR(40), \"q\"\"uote\" NUMERIC(12,2), n NUMERIC, "
                            "dec DECIMAL(5), sp NUMERIC(7, 3), t TEXT, f REAL, d DATE, ts TIMESTAMP, b BLOB, ok BOOLEAN)");
    if (pg)
        db.exec(QStringLiteral("CREATE SCHEMA ") + quotedName(schema));
    const QStringList tables = {QStringLiteral("Mixed Case"), QStringLiteral("we\"ird"), QStringLiteral("plain"),
                                QStringLiteral("gone")};
    for (const QString &table : tables)
        db.exec(QStringLiteral("CREATE TABLE ") + prefix + quotedName(table) + QLatin1Char(' ') + columns);
    db.exec(QStringLiteral("CREATE VIEW %1\"A View\" AS SELECT \"q\"\"uote\", \"Id\" AS \"other id\" FROM %1\"Mixed Case\"")
                .arg(prefix));
    db.exec(QStringLiteral("DROP TABLE ") + prefix + quotedName(QStringLiteral("gone")));
    QStringList statements;
    for (const QString &name : {QStringLiteral("Mixed Case"), QStringLiteral("gone"), QStringLiteral("we\"ird"),
                                QStringLiteral("A View"), QStringLiteral("plain")})
        statements << QStringLiteral("SELECT * FROM ") + prefix + quotedName(name) + QStringLiteral(" WHERE 1=0");
    // On PostgreSQL a role that may read one table only.
    if (pg) {
        db.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quotedName(role)));
        db.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(quotedName(schema), quotedName(role)));
        db.exec(QStringLiteral("GRANT SELECT ON %1\"plain\" TO %2").arg(prefix, quotedName(role)));
    }
    const auto readBoth = [&](QVector<ado::DescribedResult> &described, QVector<ado::DescribedResult> &executed) {
        described = db.conn().DescribeEach(statements, ado::adExecuteNoScan);
        for (const QString &sql : statements) {
            ado::DescribedResult &one = executed.emplace_back();
            try {
                // What Execute's recordset is built from, read whole.
                ColumnsKept sink(one.columns);
                db.conn().session().execute(sql, {}, &sink, ado::EscapeScan::Off);
            } catch (const rt::Error &error) {
                one.error = error;
            }
        }
    };
    QVector<ado::DescribedResult> described, executed, describedAsRole, executedAsRole;
    readBoth(described, executed);
    if (pg) {
        db.exec(QStringLiteral("SET ROLE ") + quotedName(role));
        readBoth(describedAsRole, executedAsRole);
        db.exec(QStringLiteral("RESET ROLE"));
        db.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(quotedName(schema)));
        db.exec(QStringLiteral("DROP ROLE ") + quotedName(role));
    }
    const auto compare = [&](const QVector<ado::DescribedResult> &got, const QVector<ado::DescribedResult> &want,
                             const QVector<bool> &fails) {
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            QCOMPARE(bool(got.at(i).error), fails.at(i));
            QCOMPARE(bool(want.at(i).error), fails.at(i));
            if (fails.at(i))
                QCOMPARE(got.at(i).error->Description(), want.at(i).error->Description());
            else
                QCOMPARE(columnLines(got.at(i).columns), columnLines(want.at(i).columns));
        }
    };
    compare(described, executed, {false, true, false, false, false});
    if (pg)
        compare(describedAsRole, executedAsRole, {true, true, true, true, false});
    // The probes read the columns themselves, decimals with the precision
    // and scale they were declared with.
    const QStringList mixed = columnLines(described.at(0).columns);
    QCOMPARE(mixed.size(), 12);
    QVERIFY2(mixed.at(2).startsWith(QStringLiteral("q\"uote|")) && mixed.at(2).contains(QLatin1String("|12|2|")),
             qPrintable(mixed.at(2)));
    if (!pg) {
        QVERIFY2(mixed.at(4).contains(QLatin1String("|5|0|")), qPrintable(mixed.at(4)));
        QVERIFY2(mixed.at(5).contains(QLatin1String("|7|3|")), qPrintable(mixed.at(5)));
    }
    QCOMPARE(columnLines(described.at(3).columns).size(), 2);

    // The probes leave the session's transactions as they were: a row
    // written after them is committed at once, and one written before them
    // in the user's transaction is kept by its commit.
    const QString kept = db.table(QStringLiteral("kept"));
    db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(kept));
    const QStringList probes = {QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(kept),
                                QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(kept)};
    db.conn().BeginTrans();
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(kept));
    QCOMPARE(db.conn().DescribeEach(probes, ado::adExecuteNoScan).size(), 2);
    db.conn().CommitTrans();
    QCOMPARE(db.conn().DescribeEach(probes, ado::adExecuteNoScan).size(), 2);
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(kept));
    // The same for a transaction the user's own BEGIN opened.
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (3)").arg(kept));
    const QVector<ado::DescribedResult> inside = db.conn().DescribeEach(probes, ado::adExecuteNoScan);
    QVERIFY(!inside.at(0).error && !inside.at(1).error);
    db.exec(QStringLiteral("COMMIT"));
    ado::Connection other;
    other.Open(db.connectionString());
    QCOMPARE(other.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kept))->Fields()[0].Value().toInt(), 3);
}

} // namespace adotest
