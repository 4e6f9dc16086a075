#pragma once

class QKeyEvent;

#include <Qt>

namespace ctl {

// The runtime's key codes: virtual-key numbers as the program's key handlers
// test them (Tab 9, Enter 13, Shift 16, Ctrl 17, Esc 27, Space 32, F1 112 ...).
namespace KeyCodes {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18; // Alt
constexpr int Pause = 19;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int F1 = 112;
constexpr int F24 = 135;
} // namespace KeyCodes

// Shift argument of key and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
int shiftMask(Qt::KeyboardModifiers modifiers);
// Button argument of mouse events: 1 left, 2 right, 4 middle, added up.
int mouseButtons(Qt::MouseButtons buttons);
// Virtual-key number of the key of event, 0 for keys without one.
int keyCode(const QKeyEvent &event);
// The character a key press types as KeyAscii: Ctrl+letter 1 to 26, Enter 13,
// Tab 9, Esc 27, Backspace 8, else the character's code; 0 when it types none.
int keyAscii(const QKeyEvent &event);

} // namespace ctl
