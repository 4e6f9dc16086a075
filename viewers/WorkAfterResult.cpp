#include "viewers/WorkAfterResult.h"

#include <QPointer>
#include <utility>

void WorkAfterResult::whenComplete(bool arriving, std::function<void()> work)
{
    if (arriving)
        m_waiting.push_back(std::move(work));
    else
        work();
}

void WorkAfterResult::end(bool complete, QObject *owner)
{
    const std::vector<std::function<void()>> waiting = std::exchange(m_waiting, {});
    if (!complete)
        return;
    QPointer<QObject> alive(owner);
    for (const std::function<void()> &work : waiting) {
        if (!alive)
            return;
        work();
    }
}
