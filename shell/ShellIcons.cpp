#include "shell/ShellIcons.h"

#include "platform/controls/ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace shellicons {

namespace {

constexpr int kSize = 32; // drawn large, shown scaled

QIcon draw(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 40, 20), 2));
    paint(painter);
    return QIcon(pixmap);
}

void drum(QPainter &p, const QColor &body)
{
    p.setBrush(body);
    p.drawRect(QRectF(7, 9, 18, 15));
    p.drawEllipse(QRectF(7, 19, 18, 8));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(8, 10, 16, 14));
    p.setPen(QPen(QColor(20, 40, 20), 2));
    p.setBrush(body.lighter(140));
    p.drawEllipse(QRectF(7, 5, 18, 8));
}

void page(QPainter &p)
{
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 4, 16, 22));
    p.drawLine(QPointF(11, 10), QPointF(21, 10));
    p.drawLine(QPointF(11, 15), QPointF(21, 15));
    p.drawLine(QPointF(11, 20), QPointF(18, 20));
}

} // namespace

void FillItemIcons(ctl::ImageList &list)
{
    list.Add(draw([](QPainter &p) {
        p.setBrush(QColor(70, 130, 200));
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setPen(QPen(Qt::white, 3));
        QFont font = p.font();
        font.setPixelSize(18);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
    }), QStringLiteral("Help"));
    list.Add(draw([](QPainter &p) {
        drum(p, QColor(90, 170, 90));
        p.setBrush(QColor(255, 220, 40));
        p.drawEllipse(QRectF(18, 16, 12, 12));
    }), QStringLiteral("NewConnection"));
    list.Add(draw([](QPainter &p) {
        page(p);
        p.setBrush(QColor(60, 160, 60));
        QPainterPath play;
        play.moveTo(16, 16);
        play.lineTo(28, 22);
        play.lineTo(16, 28);
        play.closeSubpath();
        p.drawPath(play);
    }), QStringLiteral("SqlAnalyzer"));
    list.Add(draw([](QPainter &p) {
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(4, 4, 16, 16));
        p.setPen(QPen(QColor(90, 60, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 18), QPointF(27, 27));
    }), QStringLiteral("Find"));
    list.Add(draw([](QPainter &p) {
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(QRectF(3, 10, 24, 16));
        p.setBrush(QColor(250, 215, 110));
        QPainterPath flap;
        flap.moveTo(3, 26);
        flap.lineTo(9, 15);
        flap.lineTo(30, 15);
        flap.lineTo(27, 26);
        flap.closeSubpath();
        p.drawPath(flap);
    }), QStringLiteral("Open"));
    list.Add(draw([](QPainter &p) {
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(QRectF(4, 4, 24, 24));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(9, 18, 14, 10));
    }), QStringLiteral("Save"));
    list.Add(draw([](QPainter &p) { drum(p, QColor(230, 200, 40)); }), QStringLiteral("Connecting"));
    list.Add(draw([](QPainter &p) { drum(p, QColor(150, 160, 150)); }), QStringLiteral("ConnectionIdle"));
    list.Add(draw([](QPainter &p) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(3, 12, 26, 12));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 20, 14, 9));
    }), QStringLiteral("Print"));
}

void FillTitleIcons(ctl::ImageList &list)
{
    list.Add(draw([](QPainter &p) { drum(p, QColor(90, 170, 90)); }), QStringLiteral("Connections"));
    list.Add(draw([](QPainter &p) {
        p.setBrush(QColor(180, 180, 180));
        p.drawEllipse(QRectF(6, 6, 20, 20));
        p.setBrush(QColor(60, 60, 60));
        p.drawEllipse(QRectF(12, 12, 8, 8));
    }), QStringLiteral("Tools"));
}

} // namespace shellicons
