#include "textbox_control/NumericKeys.h"

namespace kestrelpad::NumericKeys {

namespace {
constexpr int Backspace = 8;
constexpr int Escape = 27;
constexpr int Plus = 43;
constexpr int Minus = 45;
constexpr int FullStop = 46;
constexpr int LastAscii = 126;
constexpr int CtrlC = 3;
constexpr int CtrlV = 22;
constexpr int CtrlX = 24;

bool passes(int code)
{
    if (code <= 1 || code > LastAscii)
        return true;
    if (code >= '0' && code <= '9')
        return true;
    return code == Backspace || code == Escape || code == Plus || code == Minus || code == FullStop;
}
} // namespace

int Filter(int keyAscii)
{
    return passes(keyAscii) ? keyAscii : 0;
}

bool IsClipboardShortcut(int keyAscii)
{
    return keyAscii == CtrlC || keyAscii == CtrlV || keyAscii == CtrlX;
}

} // namespace kestrelpad::NumericKeys
