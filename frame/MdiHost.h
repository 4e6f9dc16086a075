#pragma once

class QMdiArea;
class QWidget;

// Where windows that a module (not a window) opens go: the MDI area of the
// program's main window. Without one (a window driven on its own in a test)
// a window opens as a top-level window.
namespace frame {

// The MDI area of the program's main window, or null.
QMdiArea *ProgramMdiArea();

// Shows child as a new MDI child of the program's area at its size hint
// and activates it; the frame closes with it.
void ShowMdiChild(QWidget *child);

// What stands for a window on screen: its MDI frame when it stands in one,
// else the window itself.
QWidget *OuterWindow(QWidget *window);

// Closes a window: its MDI frame when it stands in one, else itself.
void UnloadWindow(QWidget *window);

} // namespace frame
