#include "platform/runtime/InputHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace rt {

namespace {

struct Held {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// A drag talks with its source while it moves: it cannot wait and be
// replayed later, so during a hold it is refused.
bool isDrag(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::Shortcut;
}

class Filter : public QObject {
public:
    int allDepth = 0;
    int keysDepth = 0;
    std::vector<Held> held;
    QList<QPointer<QObject>> passing;
    InputHold::Sorter sorter;

    bool passes(QObject *receiver) const
    {
        for (QObject *at = receiver; at; at = at->parent())
            for (const QPointer<QObject> &open : passing)
                if (open == at)
                    return true;
        return false;
    }

    bool holds(QEvent::Type type) const
    {
        return allDepth > 0 ? isInput(type) || isDrag(type) : keysDepth > 0 && isKey(type);
    }

    // Hands out, in order, what the holds that are left no longer keep.
    void release()
    {
        if (allDepth + keysDepth == 0 && QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        std::vector<Held> all = std::exchange(held, {});
        for (Held &one : all) {
            if (holds(one.event->type()))
                held.push_back(std::move(one));
            // Posted ahead of what waits in the queue, in the order they
            // came, so that keys typed later still come after them.
            else if (one.receiver)
                QCoreApplication::postEvent(one.receiver, one.event.release(), Qt::HighEventPriority);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!holds(type) || passes(watched))
            return QObject::eventFilter(watched, event);
        if (isDrag(type)) {
            event->ignore();
            return true;
        }
        QObject *receiver = watched;
        if (sorter) {
            switch (sorter(receiver, event)) {
            case InputHold::Handling::Pass:
                return QObject::eventFilter(watched, event);
            case InputHold::Handling::Drop:
                return true;
            case InputHold::Handling::Hold:
                break;
            }
        }
        held.push_back(Held{receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }
};

Filter &filter()
{
    static Filter *made = new Filter; // lives with the process: events may be filtered to the end
    return *made;
}

} // namespace

InputHold::InputHold(What what)
    : m_what(what)
{
    Filter &f = filter();
    if (f.allDepth + f.keysDepth == 0 && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(&f);
    ++(what == What::AllInput ? f.allDepth : f.keysDepth);
}

InputHold::~InputHold()
{
    Filter &f = filter();
    --(m_what == What::AllInput ? f.allDepth : f.keysDepth);
    f.release();
}

bool InputHold::active()
{
    return filter().allDepth + filter().keysDepth > 0;
}

void InputHold::letThrough(QObject *target)
{
    Filter &f = filter();
    f.passing.removeAll(nullptr);
    f.passing.append(target);
}

void InputHold::setSorter(Sorter sorter)
{
    filter().sorter = std::move(sorter);
}

} // namespace rt
