#pragma once

namespace viewers {

// Fills the window makers of the result windows' room, so that the main
// window's commands open them.
void RegisterWindows();

} // namespace viewers
