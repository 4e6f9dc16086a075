#include "platform/controls/Colors.h"

#include <QApplication>
#include <QPalette>

namespace ctl {

namespace {

constexpr long kSystemColourFlag = 0x80000000;

// The system colours by their number, as far as a palette has a role for them.
QColor systemColour(long index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 0x05: // window background
        return palette.color(QPalette::Base);
    case 0x08: // window text
    case 0x07: // menu text
        return palette.color(QPalette::Text);
    case 0x0D:
        return palette.color(QPalette::Highlight);
    case 0x0E:
        return palette.color(QPalette::HighlightedText);
    case 0x11: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 0x12: // button text
        return palette.color(QPalette::ButtonText);
    case 0x14: // 3-D highlight
        return palette.color(QPalette::Light);
    case 0x10: // button shadow
        return palette.color(QPalette::Mid);
    case 0x15: // 3-D dark shadow
        return palette.color(QPalette::Shadow);
    case 0x17: // tool tip text
        return palette.color(QPalette::ToolTipText);
    case 0x18: // tool tip background
        return palette.color(QPalette::ToolTipBase);
    case 0x01: // desktop
    case 0x0C: // application workspace
        return palette.color(QPalette::Dark);
    case 0x00: // scroll bars
    case 0x04: // menu bar
    case 0x0F: // button face
    default:
        return palette.color(QPalette::Button);
    }
}

} // namespace

QColor OleColor(long value)
{
    if (value & kSystemColourFlag)
        return systemColour(value & 0xFF);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

long ToOleColor(const QColor &color)
{
    return RGB(color.red(), color.green(), color.blue());
}

} // namespace ctl
