#pragma once

#include <QPoint>
#include <QString>
#include <functional>

// How the SQL editor's object tree offers the main window's menus of
// tables, views and procedures over its nodes: the main window lives in a
// room the editor does not link, so it registers the pop-up at start-up.
// Without a registered pop-up the tree offers no menu.
namespace objectmenus {

// Puts object into the menu Tag named tagName (nothing when tagName is
// empty), for the menu's commands to act on, then pops up the menu named
// menuName at globalPos.
using Popper = std::function<void(const QString &menuName, const QString &tagName, const QString &object,
                                  const QPoint &globalPos)>;

void SetPopper(Popper popper);
void Popup(const QString &menuName, const QString &tagName, const QString &object, const QPoint &globalPos);

} // namespace objectmenus
