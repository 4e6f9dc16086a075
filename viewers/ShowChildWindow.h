#pragma once

class QWidget;

namespace viewers {

// Shows a new window the way the program's windows open: as a child of the
// MDI area the opener lives in, else of the main window's area, else on its
// own. The window is activated and closes with its frame.
void ShowChildWindow(QWidget *child, QWidget *opener = nullptr);

} // namespace viewers
