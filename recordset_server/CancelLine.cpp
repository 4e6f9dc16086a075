#include "recordset_server/CancelLine.h"

#include "platform/ado/Session.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

namespace halyard {

CancelLine &CancelLine::instance()
{
    static CancelLine line;
    return line;
}

void CancelLine::listen(int input, int output)
{
    if (m_reader.joinable())
        return;
    // Detached: it ends with the process, blocked in a read or not.
    m_reader = std::thread([this, input, output] { read(input, output); });
    m_reader.detach();
}

void CancelLine::read(int input, int output)
{
    QByteArray pending;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return; // the program has gone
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
                    if (m_runningId != 0 && (m_closing || m_runningId == m_cancelledId))
                        cancelRunning();
                }
                static const char pong[] = "pong\n";
                [[maybe_unused]] const ssize_t written = ::write(output, pong, sizeof pong - 1);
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
    const QByteArray what = line.mid(7);
    const std::lock_guard lock(m_lock);
    if (what == "all") {
        m_closing = true;
    } else {
        bool isNumber = false;
        const quint32 id = what.toUInt(&isNumber);
        if (!isNumber || id == 0)
            return;
        m_cancelledId = id;
    }
    if (m_runningId != 0 && (m_closing || m_runningId == m_cancelledId))
        cancelRunning();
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
    line.m_runningId = 0;
    line.m_session = nullptr;
}

} // namespace halyard
