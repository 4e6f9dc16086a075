#include "recordset_server/RequestQueue.h"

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
    m_queue.push_back(std::move(request));
    if (m_queue.size() == 1)
        arm();
}

void RequestQueue::arm()
{
    if (m_queue.empty())
        return;
    tmrExecute.start(int(qMax<qint64>(0, m_queue.front().dueMs - m_clock.elapsed())));
}

void RequestQueue::tmrExecute_Timer()
{
    if (m_queue.empty())
        return;
    if (m_queue.front().dueMs > m_clock.elapsed()) {
        arm();
        return;
    }
    const frmMAin request = std::move(m_queue.front());
    m_queue.pop_front();
    emit run(request);
    arm();
}

} // namespace halyard
