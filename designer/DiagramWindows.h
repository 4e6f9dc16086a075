#pragma once

// Fills the frame's makers for the database diagram and the table
// relationships windows; both open in the registered main window's MDI area.

namespace diagrams {

void RegisterWindows();

} // namespace diagrams
