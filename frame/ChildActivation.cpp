#include "frame/ChildActivation.h"

#include "frame/IChildWindow.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
QHash<const QMdiArea *, ChildActivation *> &dispatchers()
{
    static QHash<const QMdiArea *, ChildActivation *> byArea;
    return byArea;
}
} // namespace

ChildActivation::ChildActivation(QMdiArea *area) : QObject(area), m_area(area)
{
    dispatchers().insert(area, this);
    connect(area, &QMdiArea::subWindowActivated, this, &ChildActivation::subWindowActivated);
}

ChildActivation::~ChildActivation()
{
    dispatchers().remove(m_area);
}

ChildActivation *ChildActivation::For(const QMdiArea *area)
{
    return dispatchers().value(area);
}

ChildActivation::Hold::Hold(QMdiArea *area) : m_dispatcher(area ? ChildActivation::For(area) : nullptr)
{
    if (m_dispatcher)
        ++m_dispatcher->m_holds;
}

ChildActivation::Hold::~Hold()
{
    if (m_dispatcher && --m_dispatcher->m_holds == 0)
        m_dispatcher->subWindowActivated(m_dispatcher->m_area->currentSubWindow());
}

void ChildActivation::subWindowActivated(QMdiSubWindow *window)
{
    if (m_holds > 0)
        return;
    QWidget *next = window ? window->widget() : nullptr;
    QWidget *previous = m_active;
    const bool previousOpen =
        previous && m_area->subWindowList().contains(qobject_cast<QMdiSubWindow *>(previous->parentWidget()));
    if (!next && previousOpen)
        return;
    if (next == previous)
        return;
    if (previous)
        CallChild(previous, [](IChildWindow &c) { c.Form_Deactivate(); });
    m_active = next;
    if (!next)
        return;
    MenuSettingsPtr settings;
    CallChild(next, [&settings](IChildWindow &c) { settings = c.MenuSettings(); });
    emit HandedOver(settings);
    CallChild(next, [](IChildWindow &c) { c.Form_Activate(); });
}
