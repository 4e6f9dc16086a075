#pragma once

#include <initializer_list>

class QWidget;

namespace viewers {

// Key preview for Esc: a key press of Esc on the window or on any of the
// given controls closes the window (its MDI frame when it stands in one)
// before the control sees the key.
void CloseOnEscape(QWidget *window, std::initializer_list<QWidget *> controls);

} // namespace viewers
