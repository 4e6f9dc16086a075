#pragma once

// The numeric-only key filter of the text box control, on the runtime's
// character codes (Ctrl+letter arriving as 1 to 26).
namespace kestrelpad::NumericKeys {

// The code a typed character keeps while the filter is on: 0 (dropped) for
// control codes other than backspace and Esc, for letters and for every
// printable character that cannot be part of a number; the digits, the signs,
// the full stop, 127 and every code above 127 pass unchanged.
int Filter(int keyAscii);

// Ctrl+C, Ctrl+V and Ctrl+X: they copy, paste and cut rather than type, so the
// filter leaves them alone.
bool IsClipboardShortcut(int keyAscii);

} // namespace kestrelpad::NumericKeys
