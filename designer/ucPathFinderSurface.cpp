#include "designer/ucPathFinder.h"

#include "platform/controls/Colors.h"
#include "platform/controls/KeyCodes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPointer>
#include <QtMath>

// The drawing surface: what is drawn is kept as a list of steps in pixels,
// painted on every repaint, and gives the surface its clickable shape when
// the background is transparent.

namespace {

constexpr double kDefaultScaleWidth = 10905;
constexpr double kDefaultScaleHeight = 5805;
constexpr long kDefaultBackColor = ctl::vbButtonFace;
constexpr long kDefaultForeColor = ctl::vbButtonText;

Qt::PenStyle penStyle(int drawStyle)
{
    switch (drawStyle) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// The region of one straight stroke: a rectangle for the level and upright
// lines a join is made of, the stroked outline otherwise.
QRegion strokeRegion(const QPointF &a, const QPointF &b, int width)
{
    const double half = std::max(1, width) / 2.0 + 0.5;
    if (a.x() == b.x() || a.y() == b.y()) {
        const QRectF r = QRectF(a, b).normalized().adjusted(-half, -half, half, half);
        return QRegion(r.toAlignedRect());
    }
    QPainterPath path(a);
    path.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(half * 2);
    return QRegion(stroker.createStroke(path).toFillPolygon().toPolygon());
}

} // namespace

const std::vector<PathFinderImage::Step> &PathFinderImage::Steps() const
{
    static const std::vector<Step> none;
    return m_steps ? *m_steps : none;
}

QRegion PathFinderImage::Region() const
{
    QRegion region;
    for (const Step &s : Steps()) {
        switch (s.kind) {
        case Step::Line:
            region += strokeRegion(s.a, s.b, s.width);
            break;
        case Step::Point:
            region += QRect(qFloor(s.a.x()), qFloor(s.a.y()), std::max(1, int(s.width)), std::max(1, int(s.width)));
            break;
        case Step::Ellipse:
            region += s.rect().toAlignedRect().adjusted(-s.width, -s.width, s.width, s.width);
            break;
        case Step::Text:
            region += QFontMetrics(s.extra->font).boundingRect(s.extra->text).translated(s.a.toPoint());
            break;
        case Step::Picture:
            region += s.rect().toAlignedRect();
            break;
        }
    }
    return region;
}

ucPathFinder::ucPathFinder(QWidget *parent)
    : QWidget(parent), m_backColor(kDefaultBackColor), m_foreColor(kDefaultForeColor),
      m_scaleWidth(kDefaultScaleWidth), m_scaleHeight(kDefaultScaleHeight), m_maskColor(kDefaultBackColor)
{
    setFocusPolicy(Qt::ClickFocus);
}

QPointF ucPathFinder::toPixels(double x, double y) const
{
    const double sx = m_scaleWidth != 0 ? width() / m_scaleWidth : 1;
    const double sy = m_scaleHeight != 0 ? height() / m_scaleHeight : 1;
    return QPointF(x * sx, y * sy);
}

QPointF ucPathFinder::toScale(const QPointF &pixels) const
{
    const double sx = width() != 0 ? m_scaleWidth / width() : 1;
    const double sy = height() != 0 ? m_scaleHeight / height() : 1;
    return QPointF(pixels.x() * sx, pixels.y() * sy);
}

std::vector<PathFinderImage::Step> &ucPathFinder::steps()
{
    if (!m_steps)
        m_steps = std::make_shared<std::vector<PathFinderImage::Step>>();
    else if (m_steps.use_count() > 1)
        m_steps = std::make_shared<std::vector<PathFinderImage::Step>>(*m_steps);
    return *m_steps;
}

void ucPathFinder::addStep(PathFinderImage::Step step)
{
    steps().push_back(std::move(step));
    update();
}

PathFinderImage ucPathFinder::Image() const
{
    PathFinderImage image;
    image.m_steps = m_steps;
    return image;
}

void ucPathFinder::Cls()
{
    m_steps.reset();
    update();
}

void ucPathFinder::Line(int, double X1, double Y1, double X2, double Y2, long Color)
{
    PathFinderImage::Step s;
    s.kind = PathFinderImage::Step::Line;
    s.a = toPixels(X1, Y1);
    s.b = toPixels(X2, Y2);
    s.color = Color;
    s.width = quint16(m_drawWidth);
    s.style = quint8(m_drawStyle);
    addStep(s);
}

void ucPathFinder::Circle_(double x, double y, double Radius, long Color, double StartPos, double EndPos,
                           double Aspect)
{
    PathFinderImage::Step s;
    s.kind = PathFinderImage::Step::Ellipse;
    const QPointF centre = toPixels(x, y);
    const QPointF r = toPixels(Radius, Radius * (Aspect > 0 ? Aspect : 1));
    s.a = centre - r;
    s.b = centre + r;
    s.color = Color == -1 ? m_foreColor : Color;
    s.width = quint16(m_drawWidth);
    s.style = quint8(m_drawStyle);
    auto extra = std::make_shared<PathFinderImage::Step::Extra>();
    extra->startAngle = qRadiansToDegrees(qAbs(StartPos));
    double end = qRadiansToDegrees(qAbs(EndPos));
    if (StartPos == 0 && EndPos == 0)
        end = 360;
    extra->spanAngle = end - extra->startAngle;
    if (extra->spanAngle <= 0)
        extra->spanAngle += 360;
    s.extra = extra;
    addStep(s);
}

namespace {

// The raster operations of PaintPicture as composition modes; a plain copy
// keeps the picture's transparent parts see-through.
QPainter::CompositionMode compositionFor(long opcode)
{
    switch (opcode) {
    case ucPathFinder::vbSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case ucPathFinder::vbSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case ucPathFinder::vbSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case ucPathFinder::vbSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case ucPathFinder::vbNotSrcCopy: return QPainter::RasterOp_NotSource;
    case ucPathFinder::vbNotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case ucPathFinder::vbMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    case ucPathFinder::vbDstInvert: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

void ucPathFinder::PaintPicture(const QPixmap &Picture, double X1, double Y1, double Width1, double Height1,
                                double X2, double Y2, double Width2, double Height2, long Opcode)
{
    PathFinderImage::Step s;
    s.kind = PathFinderImage::Step::Picture;
    const QSizeF whole = Picture.deviceIndependentSize();
    const QPointF sourceTopLeft = toPixels(X2 >= 0 ? X2 : 0, Y2 >= 0 ? Y2 : 0);
    const QPointF sourceExtent = toPixels(Width2, Height2);
    const QRectF source(sourceTopLeft,
                        QSizeF(Width2 >= 0 ? sourceExtent.x() : whole.width() - sourceTopLeft.x(),
                               Height2 >= 0 ? sourceExtent.y() : whole.height() - sourceTopLeft.y()));
    const QPointF topLeft = toPixels(X1, Y1);
    QSizeF size = source.size();
    if (Width1 >= 0 && Height1 >= 0) {
        const QPointF extent = toPixels(Width1, Height1);
        size = QSizeF(extent.x(), extent.y());
    }
    s.a = topLeft;
    s.b = topLeft + QPointF(size.width(), size.height());
    auto extra = std::make_shared<PathFinderImage::Step::Extra>();
    extra->picture = Picture;
    extra->source = source;
    extra->compositionMode = int(compositionFor(Opcode));
    s.extra = extra;
    addStep(s);
}

void ucPathFinder::DrawPictureStep(QPainter &p, const PathFinderImage::Step &step)
{
    const PathFinderImage::Step::Extra &extra = *step.extra;
    // The source is in the picture's device-independent pixels.
    const qreal ratio = extra.picture.devicePixelRatio();
    const QRectF source = extra.source.isNull() ? QRectF(extra.picture.rect())
                                                : QRectF(extra.source.topLeft() * ratio, extra.source.size() * ratio);
    const QPainter::CompositionMode before = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode(extra.compositionMode));
    p.drawPixmap(step.rect(), extra.picture, source);
    p.setCompositionMode(before);
}

double ucPathFinder::TextWidth(const QString &str) const
{
    return toScale(QPointF(fontMetrics().horizontalAdvance(str), 0)).x();
}

double ucPathFinder::TextHeight(const QString &str) const
{
    const int lines = std::max<qsizetype>(1, str.count(QLatin1Char('\n')) + 1);
    return toScale(QPointF(0, fontMetrics().height() * lines)).y();
}

void ucPathFinder::setBackColor(long value)
{
    m_backColor = value;
    update();
}

void ucPathFinder::setForeColor(long value)
{
    m_foreColor = value;
    update();
}

void ucPathFinder::setEnabledState(bool value)
{
    setEnabled(value);
}

void ucPathFinder::setFontObject(const QFont &value)
{
    setFont(value);
}

void ucPathFinder::setBackStyle(int value)
{
    if (value == m_backStyle)
        return;
    m_backStyle = value;
    updateMask();
    update();
}

void ucPathFinder::setBorderStyle(int value)
{
    m_borderStyle = value;
    update();
}

void ucPathFinder::Refresh()
{
    repaint();
}

void ucPathFinder::setScaleHeight(double value)
{
    m_scaleHeight = value;
}

void ucPathFinder::setScaleWidth(double value)
{
    m_scaleWidth = value;
}

void ucPathFinder::setFillColor(long value)
{
    m_fillColor = value;
}

void ucPathFinder::setFillStyle(int value)
{
    m_fillStyle = value;
}

void ucPathFinder::setMaskColor(long value)
{
    m_maskColor = value;
}

void ucPathFinder::setMaskPicture(const PathFinderImage &value)
{
    m_maskPicture = value;
    updateMask();
}

void ucPathFinder::setMousePointer(int value)
{
    m_mousePointer = value;
    static const QHash<int, Qt::CursorShape> shapes{
        {1, Qt::ArrowCursor},      {2, Qt::CrossCursor},     {3, Qt::IBeamCursor},      {4, Qt::ArrowCursor},
        {5, Qt::SizeAllCursor},    {6, Qt::SizeBDiagCursor}, {7, Qt::SizeVerCursor},    {8, Qt::SizeFDiagCursor},
        {9, Qt::SizeHorCursor},    {10, Qt::UpArrowCursor},  {11, Qt::WaitCursor},      {12, Qt::ForbiddenCursor},
        {13, Qt::BusyCursor},      {14, Qt::WhatsThisCursor}, {15, Qt::SizeAllCursor}};
    const auto shape = shapes.constFind(value);
    if (shape == shapes.constEnd())
        unsetCursor();
    else
        setCursor(*shape);
}

void ucPathFinder::setPicture(const QPixmap &value)
{
    m_picture = value;
    update();
}

void ucPathFinder::setDrawStyle(int value)
{
    m_drawStyle = value;
}

void ucPathFinder::setDrawWidth(int value)
{
    m_drawWidth = std::max(1, value);
}

// A transparent surface shows and takes the mouse only where its mask
// picture has something drawn; clicks on the rest reach what lies below.
void ucPathFinder::updateMask()
{
    if (m_backStyle != 0) {
        clearMask();
        return;
    }
    const QRegion region = (m_maskPicture.IsEmpty() ? Image() : m_maskPicture).Region();
    // An empty region would clear the mask and make the whole surface solid.
    setMask(region.isEmpty() ? QRegion(-2, -2, 1, 1) : region);
}

void ucPathFinder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintOn(p);
    emit Paint();
}

void ucPathFinder::PaintOn(QPainter &p) const
{
    if (m_backStyle != 0)
        p.fillRect(rect(), ctl::OleColor(m_backColor));
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const PathFinderImage::Step &s : Image().Steps()) {
        QPen pen(ctl::OleColor(s.color), s.width, penStyle(s.style), Qt::SquareCap);
        p.setPen(pen);
        switch (s.kind) {
        case PathFinderImage::Step::Line:
            p.drawLine(s.a, s.b);
            break;
        case PathFinderImage::Step::Point:
            p.drawPoint(s.a);
            break;
        case PathFinderImage::Step::Ellipse:
            p.setBrush(m_fillStyle == 0 ? QBrush(ctl::OleColor(m_fillColor)) : QBrush());
            if (s.extra->spanAngle >= 360)
                p.drawEllipse(s.rect());
            else
                p.drawArc(s.rect(), int(s.extra->startAngle * 16), int(s.extra->spanAngle * 16));
            p.setBrush(QBrush());
            break;
        case PathFinderImage::Step::Text:
            p.setFont(s.extra->font);
            p.drawText(s.a + QPointF(0, QFontMetrics(s.extra->font).ascent()), s.extra->text);
            break;
        case PathFinderImage::Step::Picture:
            DrawPictureStep(p, s);
            break;
        }
    }
    if (m_borderStyle != 0) {
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ucPathFinder::resizeEvent(QResizeEvent *)
{
    // A grid keeps one scale unit per cell at any size.
    if (MapWidth > 0)
        setScaleWidth(MapWidth);
    if (MapHeight > 0)
        setScaleHeight(MapHeight);
}

void ucPathFinder::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    const QPointF at = toScale(event->position());
    emit MouseDown(ctl::mouseButtons(event->button()), ctl::shiftMask(event->modifiers()), at.x(), at.y());
}

void ucPathFinder::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = toScale(event->position());
    emit MouseMove(ctl::mouseButtons(event->buttons()), ctl::shiftMask(event->modifiers()), at.x(), at.y());
}

void ucPathFinder::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = toScale(event->position());
    QPointer<ucPathFinder> self(this);
    emit MouseUp(ctl::mouseButtons(event->button()), ctl::shiftMask(event->modifiers()), at.x(), at.y());
    if (self && OwnerHook)
        OwnerHook(ctl::mouseButtons(event->button()), false);
    if (self && m_pressed && rect().contains(event->position().toPoint())) {
        m_pressed = false;
        emit Click();
    }
}

void ucPathFinder::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = true;
    const QPointF at = toScale(event->position());
    emit MouseDown(ctl::mouseButtons(event->button()), ctl::shiftMask(event->modifiers()), at.x(), at.y());
    QPointer<ucPathFinder> self(this);
    emit DblClick();
    if (self && OwnerHook)
        OwnerHook(0, true);
}

void ucPathFinder::keyPressEvent(QKeyEvent *event)
{
    emit KeyDown(ctl::keyCode(*event), ctl::shiftMask(event->modifiers()));
    if (const int ascii = ctl::keyAscii(*event))
        emit KeyPress(ascii);
}

void ucPathFinder::keyReleaseEvent(QKeyEvent *event)
{
    emit KeyUp(ctl::keyCode(*event), ctl::shiftMask(event->modifiers()));
}
