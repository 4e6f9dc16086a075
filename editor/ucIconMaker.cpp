#include "editor/ucIconMaker.h"

#include "frame/modSkin.h"
#include "platform/controls/ImageList.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

// The design pictures are drawn on this square and shown scaled down.
constexpr int kDesignSide = 32;
// Side of the control (twips).
constexpr int kControlSide = 570;
// The drawing surface of a composition (twips).
constexpr int kSurfaceSide = 540;
// The image list's error for a key it does not hold.
constexpr long kElementNotFound = 35601;

const QColor kOutline(40, 48, 60);

QPixmap draw(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(kDesignSide, kDesignSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOutline, 1.5));
    paint(p);
    return pixmap;
}

void folder(QPainter &p, bool open)
{
    p.setBrush(QColor(214, 170, 60));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(250, 210, 90));
    if (open) {
        QPainterPath front;
        front.moveTo(7, 15);
        front.lineTo(31, 15);
        front.lineTo(27, 27);
        front.lineTo(3, 27);
        front.closeSubpath();
        p.drawPath(front);
    } else {
        p.drawRect(QRectF(3, 14, 26, 13));
    }
}

// A grid of rows under a coloured head: a table, or (tinted) a view.
void grid(QPainter &p, const QColor &head)
{
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 5, 26, 22));
    p.setBrush(head);
    p.drawRect(QRectF(3, 5, 26, 6));
    for (int y : {16, 21})
        p.drawLine(QPointF(3, y), QPointF(29, y));
    p.drawLine(QPointF(12, 11), QPointF(12, 27));
    p.drawLine(QPointF(21, 11), QPointF(21, 27));
}

void glyph(QPainter &p, const QRectF &box, const QString &text, const QColor &colour, int pixelSize)
{
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

// The column strip on the left half that every key-state picture shows.
void columnStrip(QPainter &p)
{
    p.setBrush(QColor(232, 238, 246));
    p.drawRect(QRectF(2, 3, 12, 26));
    p.setBrush(QColor(120, 150, 200));
    p.drawRect(QRectF(2, 3, 12, 6));
}

void key(QPainter &p, const QColor &metal)
{
    p.setBrush(metal);
    p.drawEllipse(QRectF(1, 15, 10, 10));
    QPainterPath shaft;
    shaft.moveTo(10, 19);
    shaft.lineTo(17, 19);
    shaft.lineTo(17, 24);
    shaft.lineTo(15, 24);
    shaft.lineTo(15, 22);
    shaft.lineTo(10, 22);
    shaft.closeSubpath();
    p.drawPath(shaft);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(4, 18, 4, 4));
}

// A category badge in the upper right, over the key-state picture.
QPixmap badge(const QColor &back, const std::function<void(QPainter &, const QRectF &)> &mark)
{
    return draw([&](QPainter &p) {
        const QRectF box(13, 2, 18, 18);
        p.setBrush(back);
        p.drawRoundedRect(box, 3, 3);
        mark(p, box);
    });
}

void drawDesignPictures(ctl::ImageList &statics, ctl::ImageList &keys, ctl::ImageList &types)
{
    statics.Add(QIcon(draw([](QPainter &p) {
        columnStrip(p);
        p.setBrush(QColor(232, 238, 246));
        p.drawRect(QRectF(16, 3, 12, 26));
    })), QStringLiteral("F"));
    statics.Add(QIcon(draw([](QPainter &p) { folder(p, true); })), QStringLiteral("O"));
    statics.Add(QIcon(draw([](QPainter &p) { folder(p, false); })), QStringLiteral("C"));
    statics.Add(QIcon(draw([](QPainter &p) { grid(p, QColor(70, 110, 180)); })), QStringLiteral("T"));
    statics.Add(QIcon(draw([](QPainter &p) {
        grid(p, QColor(60, 150, 110));
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(QRectF(13, 13, 16, 14));
        p.setBrush(kOutline);
        p.drawEllipse(QRectF(18, 17, 6, 6));
    })), QStringLiteral("V"));
    statics.Add(QIcon(draw([](QPainter &p) {
        p.setBrush(QColor(250, 245, 225));
        p.drawRect(QRectF(6, 3, 20, 26));
        for (int y : {9, 14, 19, 24})
            p.drawLine(QPointF(9, y), QPointF(23, y));
        p.setBrush(QColor(200, 80, 60));
        p.drawEllipse(QRectF(18, 18, 12, 12));
    })), QStringLiteral("P"));
    statics.Add(QIcon(draw([](QPainter &p) {
        p.setBrush(QColor(235, 225, 250));
        p.drawRoundedRect(QRectF(3, 4, 26, 24), 4, 4);
        glyph(p, QRectF(3, 4, 26, 24), QStringLiteral("f(x)"), QColor(90, 50, 150), 11);
    })), QStringLiteral("N"));

    keys.Add(QIcon(draw([](QPainter &p) { columnStrip(p); })), QStringLiteral("B"));
    keys.Add(QIcon(draw([](QPainter &p) {
        columnStrip(p);
        key(p, QColor(150, 170, 200));
    })), QStringLiteral("F"));
    keys.Add(QIcon(draw([](QPainter &p) {
        columnStrip(p);
        key(p, QColor(240, 200, 40));
    })), QStringLiteral("P"));

    types.Add(QIcon(badge(QColor(220, 220, 220), [](QPainter &p, const QRectF &box) {
        glyph(p, box, QStringLiteral("01"), QColor(60, 60, 60), 9);
    })), QStringLiteral("B"));
    types.Add(QIcon(badge(QColor(245, 245, 245), [](QPainter &p, const QRectF &box) {
        glyph(p, box, QStringLiteral("?"), QColor(120, 120, 120), 13);
    })), QStringLiteral("U"));
    types.Add(QIcon(badge(QColor(210, 235, 210), [](QPainter &p, const QRectF &box) {
        glyph(p, box, QStringLiteral("ab"), QColor(30, 110, 40), 11);
    })), QStringLiteral("A"));
    types.Add(QIcon(badge(QColor(250, 250, 250), [](QPainter &p, const QRectF &box) {
        p.setBrush(QColor(210, 60, 60));
        p.drawRect(QRectF(box.x(), box.y(), box.width(), 5));
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(box.x() + 3 + col * 4.5, box.y() + 8 + row * 4.5, 2.5, 2.5));
    })), QStringLiteral("D"));
    types.Add(QIcon(badge(QColor(215, 228, 250), [](QPainter &p, const QRectF &box) {
        glyph(p, box, QStringLiteral("#"), QColor(30, 60, 160), 13);
    })), QStringLiteral("N"));
}

QPixmap designPixmap(const ctl::ImageList &list, int index)
{
    return list.Image(index).pixmap(kDesignSide, kDesignSide);
}

// Fits a design picture into the result list's square.
QIcon fitted(const QPixmap &design)
{
    return QIcon(design.scaled(ucIconMaker::kResultSide, ucIconMaker::kResultSide, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation));
}

} // namespace

ucIconMaker::ucIconMaker(QWidget *parent)
    : QWidget(parent)
    , imlStatic(new ctl::ImageList(this))
    , imlKeys(new ctl::ImageList(this))
    , imlDT(new ctl::ImageList(this))
    , imlResults(new ctl::ImageList(this))
    , pic(new QLabel(this))
{
    setObjectName(QStringLiteral("imDB"));
    pic->setObjectName(QStringLiteral("pic"));
    pic->resize(rt::TwipsToPixelsX(kSurfaceSide), rt::TwipsToPixelsY(kSurfaceSide));
    drawDesignPictures(*imlStatic, *imlKeys, *imlDT);
    // The control keeps one size whatever it is given.
    setFixedSize(rt::TwipsToPixelsX(kControlSide), rt::TwipsToPixelsY(kControlSide));
    MakeIcons();
}

void ucIconMaker::MakeIcons()
{
    imlResults->Clear();
    for (int i = 0; i < imlStatic->Count(); ++i)
        imlResults->Add(fitted(designPixmap(*imlStatic, i)), imlStatic->Key(i));
    for (int k = 0; k < imlKeys->Count(); ++k) {
        for (int d = 0; d < imlDT->Count(); ++d) {
            QPixmap surface(kDesignSide, kDesignSide);
            surface.fill(Qt::transparent);
            {
                QPainter p(&surface);
                // The category's transparent parts let the key state show through.
                p.drawPixmap(0, 0, designPixmap(*imlKeys, k));
                p.drawPixmap(0, 0, designPixmap(*imlDT, d));
            }
            pic->setPixmap(surface);
            imlResults->Add(fitted(surface), imlKeys->Key(k) + imlDT->Key(d));
        }
    }
    IL = imlResults;
}

int ucIconMaker::GetCount() const
{
    return imlResults->Count();
}

QIcon ucIconMaker::GetImage(const QString &Key) const
{
    const int index = imlResults->IndexOf(Key);
    if (index < 0)
        throw rt::Error(kElementNotFound, QStringLiteral("Element not found"));
    return imlResults->Image(index);
}

void ucIconMaker::PaintIconMap(QLabel &P) const
{
    const int n = GetCount();
    // nearbyint rounds halves to even under the default rounding mode.
    const int side = int(std::nearbyint(std::sqrt(double(n)) + 1.0));
    QPixmap map(P.size());
    map.fill(Qt::transparent);
    if (side > 0) {
        QPainter p(&map);
        const double cellW = double(map.width()) / side;
        const double cellH = double(map.height()) / side;
        for (int i = 1; i <= n; ++i) {
            const int column = (i - 1) % side;
            const int row = (i - 1) / side + 1;
            const QRectF cell(column * cellW, row * cellH, cellW, cellH);
            p.drawPixmap(cell, imlResults->Image(i - 1).pixmap(kResultSide, kResultSide), QRectF());
        }
    }
    P.setPixmap(map);
}
