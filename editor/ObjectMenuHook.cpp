#include "editor/ObjectMenuHook.h"

namespace objectmenus {

namespace {

Popper &registered()
{
    static Popper popper;
    return popper;
}

} // namespace

void SetPopper(Popper popper)
{
    registered() = std::move(popper);
}

void Popup(const QString &menuName, const QString &tagName, const QString &object, const QPoint &globalPos)
{
    if (registered())
        registered()(menuName, tagName, object, globalPos);
}

} // namespace objectmenus
