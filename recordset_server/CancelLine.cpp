#include "recordset_server/CancelLine.h"

#include "platform/ado/Session.h"

#include <QByteArray>

#include <cerrno>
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
            [[maybe_unused]] const ssize_t taken = ::read(endingSignals, &heard, sizeof heard);
            return close();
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
                    if (m_runningId != 0 && m_runningId == m_cancelledId)
                        cancelRunning();
                }
                static const char pong[] = "pong\n";
                [[maybe_unused]] const ssize_t written = ::write(output, pong, sizeof pong - 1);
            } else if (line == "cancel all") {
                return close();
            } else {
                handle(line);
            }
        }
        // A line is short: anything this long is not one.
        if (pending.size() > 1024)
            pending.clear();
    }
}

void CancelLine::handle(const QByteArray &line)
{
    if (!line.startsWith("cancel "))
        return;
    bool isNumber = false;
    const quint32 id = line.mid(7).toUInt(&isNumber);
    if (!isNumber || id == 0)
        return;
    const std::lock_guard lock(m_lock);
    m_cancelledId = id;
    if (m_runningId != 0 && m_runningId == m_cancelledId)
        cancelRunning();
}

void CancelLine::close()
{
    {
        const std::lock_guard lock(m_lock);
        m_closing.store(true);
        if (m_runningId != 0)
            cancelRunning();
    }
    if (m_wake >= 0) {
        static const char wake = 'x';
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &wake, 1);
    }
    std::this_thread::sleep_for(ClosingBound);
    std::_Exit(EndedWithoutItsThread);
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
    if (line.m_closing || id == line.m_cancelledId)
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
    line.m_runningId = 0;
    line.m_session = nullptr;
}

} // namespace halyard
