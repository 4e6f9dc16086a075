#pragma once

class QWidget;

namespace kestrelpad {

// Puts a child of one of the library's windows at its design position, given
// in twips; a width or height of 0 keeps the child's natural size.
void PlaceInTwips(QWidget *child, int left, int top, int width = 0, int height = 0);

} // namespace kestrelpad
