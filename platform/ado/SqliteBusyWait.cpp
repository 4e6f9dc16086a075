#include "platform/ado/SqliteBusyWait.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include <thread>

namespace ado {

namespace {
// The SQLite driver's wait for a lock when its connection string names none.
constexpr int DriverTimeoutMs = 100000;
// The driver's own wait, left to retry a statement once at most: the
// waiting is this class's.
constexpr int DriverMomentMs = 1;
// A wait looks at the cancel this often: well within the second a user
// expects a Cancel to take.
constexpr std::chrono::milliseconds Slice{10};
// The driver retries a statement that gave up waiting once more, after
// about a slice: a wait that starts this soon after one ran out is that
// retry, and does not wait all over again.
constexpr std::chrono::milliseconds DriverRetryWindow{100};

const QRegularExpression &timeoutOption()
{
    static const QRegularExpression named(QStringLiteral(R"((?:^|;)\s*Timeout\s*=\s*([^;]*))"),
                                          QRegularExpression::CaseInsensitiveOption);
    return named;
}
} // namespace

int SqliteBusyWait::timeoutMs(const QString &connectionString)
{
    const QRegularExpressionMatch match = timeoutOption().match(connectionString);
    bool isNumber = false;
    const int given = match.hasMatch() ? match.captured(1).trimmed().toInt(&isNumber) : 0;
    return isNumber ? qMax(0, given) : DriverTimeoutMs;
}

QString SqliteBusyWait::driverConnectionString(const QString &connectionString)
{
    QString changed = connectionString;
    changed.remove(timeoutOption());
    if (!changed.trimmed().isEmpty() && !changed.trimmed().endsWith(QLatin1Char(';')))
        changed += QLatin1Char(';');
    return changed + QStringLiteral("Timeout=%1;").arg(DriverMomentMs);
}

SqliteBusyWait::SqliteBusyWait(sqlite3 *db, int timeoutMs)
    : m_db(db)
    , m_timeout(timeoutMs)
{
    sqlite3_busy_handler(m_db, &SqliteBusyWait::wait, this);
}

SqliteBusyWait::~SqliteBusyWait()
{
    sqlite3_busy_timeout(m_db, int(m_timeout.count()));
}

void SqliteBusyWait::cancel()
{
    m_cancelled.store(true);
    sqlite3_interrupt(m_db);
}

void SqliteBusyWait::resume()
{
    m_cancelled.store(false);
}

// SQLite calls this, on the thread that runs the statement, each time the
// lock it needs is held elsewhere: count is 0 at the first call of a wait.
// Returning 0 gives up, and the statement fails as busy.
int SqliteBusyWait::wait(void *self, int count)
{
    auto *busy = static_cast<SqliteBusyWait *>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) {
        if (now - busy->m_ranOut < DriverRetryWindow)
            return 0;
        busy->m_waitStarted = now;
    }
    if (busy->m_cancelled.load())
        return 0;
    if (now - busy->m_waitStarted >= busy->m_timeout) {
        busy->m_ranOut = now;
        return 0;
    }
    std::this_thread::sleep_for(Slice);
    return 1;
}

} // namespace ado
