#include "recordset_server/CancelLine.h"

#include "platform/ado/Session.h"
#include "platform/ipc/ServerOnTermination.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace halyard {

namespace {
// How long a closing server waits for its one thread to come back from the
// driver (a driver that ignores the cancel) before the process ends without it.
constexpr std::chrono::seconds ClosingBound{5};
// The exit status of a server that ended without its thread.
constexpr int EndedWithoutItsThread = 4;
}

CancelLine &CancelLine::instance()
{
    static CancelLine line;
    return line;
}

void CancelLine::listen(int input, int output, int endingSignals, int wake)
{
    if (m_reader.joinable())
        return;
    m_wake = wake;
    // Detached: it ends with the process, blocked in a wait or not.
    m_reader = std::thread([this, input, output, endingSignals] { read(input, output, endingSignals); });
    m_reader.detach();
}

void CancelLine::read(int input, int output, int endingSignals)
{
    QByteArray pending;
    char buffer[256];
    pollfd watched[2] = {{input, POLLIN, 0}, {endingSignals, POLLIN, 0}};
    const nfds_t count = endingSignals >= 0 ? 2 : 1;
    for (;;) {
        if (::poll(watched, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return close();
        }
        if (count > 1 && watched[1].revents != 0) {
            signalfd_siginfo heard{};
            const ssize_t taken = ::read(endingSignals, &heard, sizeof heard);
            const int signal = taken == ssize_t(sizeof heard) ? int(heard.ssi_signo) : SIGTERM;
            // The program hears why before the server goes quiet: this
            // thread answers no more pings once it closes.
            const QByteArray ending = "ending " + QByteArray::number(signal) + '\n';
            [[maybe_unused]] const ssize_t written = ::write(output, ending.constData(), size_t(ending.size()));
            return close(signal);
        }
        if (watched[0].revents == 0)
            continue;
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return close(); // the program has gone
        pending.append(buffer, got);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "ping") {
                // Stopped statements are asked again: a cancel that came
                // while the driver was between two steps may have missed.
                {
                    const std::lock_guard lock(m_lock);
                    if (m_runningId != 0 && m_cancelled.count(m_runningId) != 0)
                        cancelRunning();
                }
                static const char pong[] = "pong\n";
                [[maybe_unused]] const ssize_t written = ::write(output, pong, sizeof pong - 1);
            } else if (line == "cancel all") {
                return close();
            } else if (line.startsWith("cancel ")) {
                bool isNumber = false;
                const quint32 id = line.mid(7).toUInt(&isNumber);
                if (isNumber && id != 0)
                    cancel(id, output);
            }
        }
        // A line is short: anything this long is not one.
        if (pending.size() > 1024)
            pending.clear();
    }
}

void CancelLine::cancel(quint32 id, int output)
{
    bool dropped = false;
    {
        const std::lock_guard lock(m_lock);
        m_cancelled.insert(id);
        if (id == m_runningId) {
            cancelRunning();
            return;
        }
        // Not read yet, or read and waiting its turn: it never begins, and
        // the program hears so now, not once what runs before it has ended.
        // One that has begun stops as its statement starts (Running); one
        // that has ended has its answer on its way.
        dropped = id > m_lastRead || m_waiting.erase(id) != 0;
    }
    if (dropped) {
        const QByteArray answer = "dropped " + QByteArray::number(id) + '\n';
        [[maybe_unused]] const ssize_t written = ::write(output, answer.constData(), size_t(answer.size()));
    }
}

bool CancelLine::arrived(quint32 id)
{
    const std::lock_guard lock(m_lock);
    m_lastRead = qMax(m_lastRead, id);
    if (m_cancelled.erase(id) != 0)
        return false;
    m_waiting.insert(id);
    return true;
}

bool CancelLine::begin(quint32 id)
{
    const std::lock_guard lock(m_lock);
    m_waiting.erase(id);
    return m_cancelled.erase(id) == 0;
}

void CancelLine::close(int signal)
{
    {
        const std::lock_guard lock(m_lock);
        // Set before the running statement is stopped: the failure it
        // answers with then says why.
        m_endedBy.store(signal);
        m_closing.store(true);
        if (m_runningId != 0)
            cancelRunning();
    }
    if (m_wake >= 0) {
        static const char wake = 'x';
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &wake, 1);
    }
    std::this_thread::sleep_for(ClosingBound);
    std::_Exit(signal != 0 ? ipc::ExitStatusForSignal(signal) : EndedWithoutItsThread);
}

void CancelLine::cancelRunning()
{
    if (m_session)
        m_session->cancelRunning();
}

CancelLine::Running::Running(quint32 id, ado::Session &session)
{
    CancelLine &line = instance();
    const std::lock_guard lock(line.m_lock);
    line.m_runningId = id;
    line.m_session = &session;
    if (line.m_closing || line.m_cancelled.count(id) != 0)
        session.cancelRunning();
    else
        session.resumeAfterCancel();
}

CancelLine::Running::~Running()
{
    CancelLine &line = instance();
    const std::lock_guard lock(line.m_lock);
    // A cancel ends with what it stopped: the session's next work (a
    // commit, a block of rows) does not fail as cancelled.
    if (line.m_session)
        line.m_session->resumeAfterCancel();
    line.m_cancelled.erase(line.m_runningId);
    line.m_runningId = 0;
    line.m_session = nullptr;
}

} // namespace halyard
