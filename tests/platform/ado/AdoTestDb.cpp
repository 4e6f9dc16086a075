#include "tests/platform/ado/AdoTestDb.h"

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
