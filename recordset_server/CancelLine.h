#pragma once

// The line on which the program reaches the server while its one thread is
// inside the database: the server's standard input, read by a thread of its
// own. It carries a line per message:
//   "ping"        answered with "pong" on standard output, so the program
//                 can tell a server that is busy from one that is gone;
//   "cancel <id>" stops the call or request with that id: in the driver when
//                 it runs; when it has not begun, it never does, and the
//                 line answers "dropped <id>" at once, so that the program
//                 need not wait for what runs before it;
//   "cancel all"  the program is closing: the server closes (see below).
// A server that a signal closes says so first, with "ending <signal>".
//
// The same thread hears the signals that end the server (SIGTERM, also sent
// when the program dies, SIGHUP, SIGINT) and the end of its input (the
// program has gone). Each of them closes the server: whatever runs is
// stopped in the driver, nothing more is served, and the one thread is told
// to end, which closes every session; a database rolls back what a session
// had not committed as it closes. A thread that does not come back from the
// driver within a bound is not waited for: the process ends without it, and
// with the process its sessions.

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace ado { class Session; }

namespace halyard {

class CancelLine {
public:
    static CancelLine &instance();

    // Starts reading input and answering on output, and takes the signals
    // that end the server from endingSignals (a signalfd, or -1); called
    // once. wake is written to, from the reading thread, when the server
    // closes: the one thread watches it and ends its loop.
    void listen(int input, int output, int endingSignals, int wake);

    // True once the server closes: nothing more is served.
    bool closing() const { return m_closing.load(); }
    // The signal that closed the server; 0 when none did (the program
    // asked it to, or went away).
    int endedBy() const { return m_endedBy.load(); }

    // The one thread tells what becomes of each message of the program (by
    // its id; the program's ids only grow): read from the socket, and its
    // turn come. Each is false when the message was cancelled before: it is
    // then answered as cancelled, never served.
    bool arrived(quint32 id);
    bool begin(quint32 id);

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
    void read(int input, int output, int endingSignals);
    void cancel(quint32 id, int output);
    void cancelRunning(); // under m_lock
    // Stops what runs, refuses what comes, wakes the one thread to end, and
    // ends the process should that thread not come back in time.
    void close(int signal = 0);

    std::mutex m_lock;
    quint32 m_runningId = 0;
    ado::Session *m_session = nullptr;
    // Messages read and not begun yet, and the highest id read.
    std::set<quint32> m_waiting;
    quint32 m_lastRead = 0;
    // Cancelled before they began.
    std::set<quint32> m_cancelled;
    std::atomic<bool> m_closing{false}; // set under m_lock, read anywhere
    std::atomic<int> m_endedBy{0};
    int m_wake = -1;
    std::thread m_reader;
};

} // namespace halyard
