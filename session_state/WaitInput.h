#pragma once

// What the user's keys and clicks do while the program waits: for the
// recordset server (a statement blocked on a lock, say), when everything is
// held back, or between the steps of a long run, when keys are.
//
// - Held, and delivered in order once the wait is over, to the window they
//   were typed into: keys that type or move in a text (Return and Tab
//   included), the editing shortcuts (undo, redo, select all, cut, copy,
//   paste), the wheel.
// - Refused with a beep, and never run later: function keys (F5 runs, F7
//   checks, ...), Escape, every other menu shortcut (Ctrl+S saves, Ctrl+O
//   opens, Ctrl+Q ends the program, ...) and, while the server is waited
//   for, clicks.
// - Acting on the wait: Ctrl+W and Ctrl+F4, and the close box of the window
//   the wait came from (the active one), cancel the statement and close that
//   window once the wait has returned. The close box of any other window is
//   refused with a beep.
// - Passing at once: the wait notice with its Cancel, and a question the
//   program asks during the wait.

#include "platform/runtime/InputHold.h"

#include <QRect>

class QEvent;
class QMdiSubWindow;
class QObject;
class QWidget;

namespace modMain {

rt::InputHold::Handling SortWaitInput(QObject *&receiver, QEvent *event);

// Closes window once the program no longer waits (for the server, or in an
// event loop of a command): the command that waited may still use it.
void CloseWhenIdle(QWidget *window);

// Where a child window's close box is drawn in its title bar, in the child
// window's own coordinates.
QRect CloseBoxOf(const QMdiSubWindow *window);

} // namespace modMain
