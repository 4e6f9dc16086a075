#pragma once

class QWidget;

// The screen as windows see it: its size in twips and centring a window on it.

namespace rt {

// The primary screen's width and height in twips (0 without a screen).
int ScreenWidthTwips();
int ScreenHeightTwips();

// Moves a window so that its frame sits in the middle of the primary
// screen's work area (the screen less panels and docks).
void CentreOnScreen(QWidget &window);

// The fixed borders of dialogs: a title and, with a control box, a close
// button, never a minimise or maximise button. The window manager is told
// the buttons only when the hints are customised, so they are set whole.
enum class FixedBorder { Single, ToolWindow };
void SetFixedBorder(QWidget &window, FixedBorder border, bool controlBox = true);

} // namespace rt
