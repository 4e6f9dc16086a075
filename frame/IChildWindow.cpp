#include "frame/IChildWindow.h"

#include <exception>

IChildWindow *AsChildWindow(QObject *window)
{
    return window ? qobject_cast<IChildWindow *>(window) : nullptr;
}

bool CallChild(QObject *window, const std::function<void(IChildWindow &)> &command)
{
    IChildWindow *child = AsChildWindow(window);
    if (!child)
        return false;
    try {
        command(*child);
        return true;
    } catch (const std::exception &) {
        // A command ends silently at its failing statement (rt::Error is one
        // of these); an exception left to the event loop would end the program.
        return false;
    }
}
