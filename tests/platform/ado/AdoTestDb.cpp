#include "tests/platform/ado/AdoTestDb.h"

#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"

#include <QUuid>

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

} // namespace adotest
