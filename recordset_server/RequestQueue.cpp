#include "recordset_server/RequestQueue.h"

#include <algorithm>

namespace halyard {

RequestQueue::RequestQueue(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    tmrExecute.setSingleShot(true);
    tmrExecute.setTimerType(Qt::PreciseTimer);
    connect(&tmrExecute, &QTimer::timeout, this, &RequestQueue::tmrExecute_Timer);
}

void RequestQueue::enqueue(frmMAin request)
{
    request.dueMs = m_clock.elapsed() + RequestDelayMs;
    m_queue.push_back(Entry{std::move(request), std::nullopt});
    if (m_queue.size() == 1)
        arm();
}

void RequestQueue::hold(ipc::Message call)
{
    frmMAin turn;
    turn.dueMs = m_clock.elapsed(); // due as soon as those before it have run
    m_queue.push_back(Entry{std::move(turn), std::move(call)});
    if (m_queue.size() == 1)
        arm();
}

bool RequestQueue::remove(quint32 requestId)
{
    const auto found = std::find_if(m_queue.begin(), m_queue.end(), [&](const Entry &entry) {
        return entry.call ? entry.call->id == requestId : entry.request.requestId == requestId;
    });
    if (found == m_queue.end())
        return false;
    const bool first = found == m_queue.begin();
    m_queue.erase(found);
    if (first) {
        tmrExecute.stop();
        arm();
    }
    return true;
}

void RequestQueue::arm()
{
    if (m_queue.empty())
        return;
    tmrExecute.start(int(qMax<qint64>(0, m_queue.front().request.dueMs - m_clock.elapsed())));
}

void RequestQueue::tmrExecute_Timer()
{
    if (m_queue.empty())
        return;
    if (m_queue.front().request.dueMs > m_clock.elapsed()) {
        arm();
        return;
    }
    const Entry entry = std::move(m_queue.front());
    m_queue.pop_front();
    if (entry.call)
        emit release(*entry.call);
    else
        emit run(entry.request);
    arm();
}

} // namespace halyard
