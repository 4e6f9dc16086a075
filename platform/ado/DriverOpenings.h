#pragma once

// The connections a driver opens on this thread while one of these lives,
// heard from the database library the driver and this process share
// (SqliteOpenings in SqliteLoader.h, PgOpenings.h): a session picks out the
// one its driver opened as it connected.

#include <vector>

namespace ado {

template <typename Connection>
class DriverOpenings {
public:
    DriverOpenings() : m_outer(listening()) { listening() = this; }
    ~DriverOpenings() { listening() = m_outer; }
    DriverOpenings(const DriverOpenings &) = delete;
    DriverOpenings &operator=(const DriverOpenings &) = delete;

    // The connection opened, or null when none or more than one was: with
    // several, which one the driver kept cannot be told.
    Connection *only() const { return m_opened.size() == 1 ? m_opened.front() : nullptr; }

    // Heard for every connection the library opens in this process.
    static void opened(Connection *connection)
    {
        if (DriverOpenings *listener = listening())
            listener->m_opened.push_back(connection);
    }

private:
    static DriverOpenings *&listening()
    {
        static thread_local DriverOpenings *listener = nullptr;
        return listener;
    }

    std::vector<Connection *> m_opened;
    DriverOpenings *m_outer;
};

} // namespace ado
