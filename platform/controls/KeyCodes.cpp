#include "platform/controls/KeyCodes.h"

#include <QHash>
#include <QKeyEvent>

namespace ctl {

int shiftMask(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

int mouseButtons(Qt::MouseButtons buttons)
{
    int result = 0;
    if (buttons & Qt::LeftButton)
        result |= 1;
    if (buttons & Qt::RightButton)
        result |= 2;
    if (buttons & Qt::MiddleButton)
        result |= 4;
    return result;
}

int keyCode(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return 96 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // 'A' to 'Z' are 65 to 90 in both
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return KeyCodes::F1 + (key - Qt::Key_F1);
    static const QHash<int, int> codes = {
        {Qt::Key_Backspace, KeyCodes::Back}, {Qt::Key_Tab, KeyCodes::Tab},
        {Qt::Key_Backtab, KeyCodes::Tab},    {Qt::Key_Return, KeyCodes::Return},
        {Qt::Key_Enter, KeyCodes::Return},   {Qt::Key_Shift, KeyCodes::Shift},
        {Qt::Key_Control, KeyCodes::Control}, {Qt::Key_Alt, KeyCodes::Menu},
        {Qt::Key_Pause, KeyCodes::Pause},    {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, KeyCodes::Escape},  {Qt::Key_Space, KeyCodes::Space},
        {Qt::Key_PageUp, KeyCodes::PageUp},  {Qt::Key_PageDown, KeyCodes::PageDown},
        {Qt::Key_End, KeyCodes::End},        {Qt::Key_Home, KeyCodes::Home},
        {Qt::Key_Left, KeyCodes::Left},      {Qt::Key_Up, KeyCodes::Up},
        {Qt::Key_Right, KeyCodes::Right},    {Qt::Key_Down, KeyCodes::Down},
        {Qt::Key_Print, 44},                 {Qt::Key_Insert, KeyCodes::Insert},
        {Qt::Key_Delete, KeyCodes::Delete},  {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},              {Qt::Key_ScrollLock, 145},
        // Keys of the main block by the unshifted key that carries them.
        {Qt::Key_Exclam, '1'},  {Qt::Key_At, '2'},        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},  {Qt::Key_Percent, '5'},   {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'},
        {Qt::Key_ParenRight, '0'},
        {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},   {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},      {Qt::Key_Comma, 188},   {Qt::Key_Less, 188},
        {Qt::Key_Minus, 189},     {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
        {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},   {Qt::Key_Question, 191},
        {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
        {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222},
    };
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    return codes.value(key, 0);
}

int keyAscii(const QKeyEvent &event)
{
    const int key = event.key();
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    if (ctrl)
        return 0;
    const QString text = event.text();
    if (text.size() != 1)
        return 0;
    const char16_t c = text.at(0).unicode();
    return c >= 0x20 && c != 0x7F ? int(c) : 0;
}

} // namespace ctl
