#include "textbox_control/ppAbout.h"

#include "platform/runtime/Twips.h"
#include "textbox_control/Placement.h"

#include <QLabel>
#include <QStyle>

namespace kestrelpad {

ppAbout::ppAbout(QWidget *parent) : PropertyPage(parent)
{
    setWindowTitle(QStringLiteral("About Us"));
    setFixedSize(rt::TwipsToPixels(QSize(PageWidth, PageHeight)));

    Image1 = new QLabel(this);
    const int picture = rt::TwipsToPixelsX(PictureSize);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(picture, picture));
    PlaceInTwips(Image1, 240, 1200, PictureSize, PictureSize);

    lblRemark = new QLabel(
        QStringLiteral("Kestrelpad text box: rich text with search, replace and numeric-only input."), this);
    lblRemark->setWordWrap(true);
    PlaceInTwips(lblRemark, 1200, 1320, 3015, 615);
}

} // namespace kestrelpad
