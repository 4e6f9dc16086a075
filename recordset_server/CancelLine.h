#pragma once

// The line on which the program reaches the server while its one thread is
// inside the database: the server's standard input, read by a thread of its
// own. It carries a line per message:
//   "ping"        answered with "pong" on standard output, so the program
//                 can tell a server that is busy from one that is gone;
//   "cancel <id>" stops the statement of that call or request in the driver;
//   "cancel all"  stops whatever runs and every statement after it: the
//                 program is closing.

#include <QtGlobal>

#include <mutex>
#include <thread>

namespace ado { class Session; }

namespace halyard {

class CancelLine {
public:
    static CancelLine &instance();

    // Starts reading input and answering on output; called once.
    void listen(int input, int output);

    // Marks the statements of one call or request as running on session,
    // for a cancel to reach them. A call or request cancelled before it
    // began fails at its first statement.
    class Running {
    public:
        Running(quint32 id, ado::Session &session);
        ~Running();
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;
    };

private:
    CancelLine() = default;
    void read(int input, int output);
    void handle(const QByteArray &line);
    void cancelRunning(); // under m_lock

    std::mutex m_lock;
    quint32 m_runningId = 0;
    ado::Session *m_session = nullptr;
    quint32 m_cancelledId = 0;
    bool m_closing = false;
    std::thread m_reader;
};

} // namespace halyard
