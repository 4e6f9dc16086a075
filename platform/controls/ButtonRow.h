#pragma once

// A dialog's closing buttons (OK, Cancel) side by side at the right end of a
// row of their own, in the order given.

#include <initializer_list>

class QHBoxLayout;
class QWidget;

namespace ctl {

QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> buttons);

} // namespace ctl
