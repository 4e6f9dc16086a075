#pragma once

// The wait of the driver's SQLite connection for a lock another process
// holds. The driver waits on a timer of its own, retrying the statement
// until the timer runs out whatever the program asks; a cancel from another
// thread does not end that wait. So the driver is told to wait a moment
// only, and this wait takes the place of the driver's on the same
// connection (found as the session connected, see SqliteOpenings): it waits
// as long as the driver would have, a slice at a time, and gives up at the
// next slice once the statement is cancelled; a cancel also interrupts a
// statement that is working, not waiting.

#include <QString>

#include <atomic>
#include <chrono>

typedef struct sqlite3 sqlite3;

namespace ado {

class SqliteBusyWait {
public:
    // Takes over db's busy wait, waiting up to timeoutMs for a lock.
    SqliteBusyWait(sqlite3 *db, int timeoutMs);
    // Gives the connection a plain wait again; called before the driver
    // closes the connection.
    ~SqliteBusyWait();
    SqliteBusyWait(const SqliteBusyWait &) = delete;
    SqliteBusyWait &operator=(const SqliteBusyWait &) = delete;

    // From any thread: the statement that runs stops, and waits give up,
    // until resume().
    void cancel();
    void resume();

    // How long the driver would wait for a lock under connectionString (its
    // "Timeout" in milliseconds, else its default).
    static int timeoutMs(const QString &connectionString);
    // connectionString with the driver's own wait cut to a moment.
    static QString driverConnectionString(const QString &connectionString);

private:
    static int wait(void *self, int count);

    sqlite3 *m_db;
    std::chrono::milliseconds m_timeout;
    std::chrono::steady_clock::time_point m_waitStarted;
    std::chrono::steady_clock::time_point m_ranOut; // when a wait last ran out
    std::atomic<bool> m_cancelled{false};
};

} // namespace ado
