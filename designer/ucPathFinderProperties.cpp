#include "designer/ucPathFinder.h"

#include "platform/controls/Colors.h"
#include "platform/controls/PropertyBag.h"

#include <QPainter>

// The surface's design-time state, read and written in one order, each
// value under its name and with its default.

namespace {

QFont ambientFont(const QWidget *control)
{
    return control->parentWidget() ? control->parentWidget()->font() : QFont();
}

QPixmap toPixmap(const QVariant &value)
{
    return value.canConvert<QPixmap>() ? value.value<QPixmap>() : QPixmap();
}

// A picture is stored only when there is one: "none" is its default.
void writePicture(ctl::PropertyBag &bag, const QString &name, const QPixmap &value)
{
    if (!value.isNull())
        bag.WriteProperty(name, value);
}

} // namespace

void ucPathFinder::InitProperties()
{
    setFont(ambientFont(this));
    m_mouseIcon = QPixmap();
}

void ucPathFinder::ReadProperties(const ctl::PropertyBag &bag)
{
    setBackColor(bag.ReadProperty(QStringLiteral("BackColor"), qlonglong(ctl::vbButtonFace)).toLongLong());
    setForeColor(bag.ReadProperty(QStringLiteral("ForeColor"), qlonglong(ctl::vbButtonText)).toLongLong());
    setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    setFont(bag.ReadProperty(QStringLiteral("Font"), ambientFont(this)).value<QFont>());
    setBackStyle(bag.ReadProperty(QStringLiteral("BackStyle"), 1).toInt());
    setBorderStyle(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt());
    setScaleHeight(bag.ReadProperty(QStringLiteral("ScaleHeight"), 5805.0).toDouble());
    setScaleWidth(bag.ReadProperty(QStringLiteral("ScaleWidth"), 10905.0).toDouble());
    setFillColor(bag.ReadProperty(QStringLiteral("FillColor"), 0).toLongLong());
    setFillStyle(bag.ReadProperty(QStringLiteral("FillStyle"), 1).toInt());
    setMaskColor(bag.ReadProperty(QStringLiteral("MaskColor"), qlonglong(ctl::vbButtonFace)).toLongLong());
    const QPixmap mask = toPixmap(bag.ReadProperty(QStringLiteral("MaskPicture")));
    PathFinderImage maskPicture;
    if (!mask.isNull()) {
        PathFinderImage::Step step;
        step.kind = PathFinderImage::Step::Picture;
        auto extra = std::make_shared<PathFinderImage::Step::Extra>();
        extra->picture = mask;
        step.extra = extra;
        step.b = QPointF(mask.deviceIndependentSize().width(), mask.deviceIndependentSize().height());
        maskPicture.m_steps = std::make_shared<const std::vector<PathFinderImage::Step>>(1, step);
    }
    setMaskPicture(maskPicture);
    setMousePointer(bag.ReadProperty(QStringLiteral("MousePointer"), 0).toInt());
    setPicture(toPixmap(bag.ReadProperty(QStringLiteral("Picture"))));
    setDrawStyle(bag.ReadProperty(QStringLiteral("DrawStyle"), 0).toInt());
    setDrawWidth(bag.ReadProperty(QStringLiteral("DrawWidth"), 1).toInt());
    m_mouseIcon = toPixmap(bag.ReadProperty(QStringLiteral("MouseIcon")));
}

void ucPathFinder::WriteProperties(ctl::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), qlonglong(m_backColor), qlonglong(ctl::vbButtonFace));
    bag.WriteProperty(QStringLiteral("ForeColor"), qlonglong(m_foreColor), qlonglong(ctl::vbButtonText));
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.WriteProperty(QStringLiteral("Font"), font(), ambientFont(this));
    bag.WriteProperty(QStringLiteral("BackStyle"), m_backStyle, 1);
    bag.WriteProperty(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.WriteProperty(QStringLiteral("ScaleHeight"), m_scaleHeight, 5805.0);
    bag.WriteProperty(QStringLiteral("ScaleWidth"), m_scaleWidth, 10905.0);
    bag.WriteProperty(QStringLiteral("FillColor"), qlonglong(m_fillColor), qlonglong(0));
    bag.WriteProperty(QStringLiteral("FillStyle"), m_fillStyle, 1);
    bag.WriteProperty(QStringLiteral("MaskColor"), qlonglong(m_maskColor), qlonglong(ctl::vbButtonFace));
    QPixmap mask;
    if (!m_maskPicture.IsEmpty()) {
        mask = QPixmap(size().expandedTo(QSize(1, 1)));
        mask.fill(ctl::OleColor(m_maskColor));
        // The drawing itself, over the mask colour, as a picture a reader can keep.
        QPainter p(&mask);
        for (const PathFinderImage::Step &s : m_maskPicture.Steps())
            if (s.kind == PathFinderImage::Step::Line) {
                p.setPen(QPen(ctl::OleColor(s.color), s.width));
                p.drawLine(s.a, s.b);
            } else if (s.kind == PathFinderImage::Step::Picture) {
                DrawPictureStep(p, s);
            }
    }
    writePicture(bag, QStringLiteral("MaskPicture"), mask);
    bag.WriteProperty(QStringLiteral("MousePointer"), m_mousePointer, 0);
    writePicture(bag, QStringLiteral("Picture"), m_picture);
    bag.WriteProperty(QStringLiteral("DrawStyle"), m_drawStyle, 0);
    bag.WriteProperty(QStringLiteral("DrawWidth"), m_drawWidth, 1);
    writePicture(bag, QStringLiteral("MouseIcon"), m_mouseIcon);
}
