#include "textbox_control/Placement.h"

#include "platform/runtime/Twips.h"

#include <QWidget>

namespace kestrelpad {

void PlaceInTwips(QWidget *child, int left, int top, int width, int height)
{
    child->move(rt::TwipsToPixelsX(left), rt::TwipsToPixelsY(top));
    QSize size = child->sizeHint();
    if (width > 0)
        size.setWidth(rt::TwipsToPixelsX(width));
    if (height > 0)
        size.setHeight(rt::TwipsToPixelsY(height));
    child->resize(size);
}

} // namespace kestrelpad
