#include "designer/ucTableMap.h"

#include "designer/ucPathFinder.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/Twips.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

// Each join is drawn on its own overlay as an elbow line from a column row
// of one box to a column row of the other, with the join type's picture in
// the middle; the overlay then takes the mouse only on what was drawn. The
// overlays do not paint themselves: one surface under them paints them all.

namespace {

constexpr int kJoinLineWidth = 3;
constexpr double kPictureSize = 300;

struct EndPoint {
    double x = 0, y = 0;
};

// The join-type pictures: an inner join a filled circle, an outer join a
// half-filled one whose filled side faces the table that keeps all its rows.
QPixmap drawPicture(const QString &key)
{
    const int side = rt::TwipsToPixelsX(kPictureSize);
    QPixmap pm(side, side);
    // Transparent around the circle: only the circle hides the line.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(pm.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    p.setBrush(Qt::black);
    if (key == QLatin1String("C")) {
        p.drawEllipse(circle.adjusted(circle.width() / 4, circle.height() / 4, -circle.width() / 4,
                                      -circle.height() / 4));
    } else {
        QPainterPath half;
        half.moveTo(circle.center());
        half.arcTo(circle, key == QLatin1String("L") ? 90 : -90, 180);
        half.closeSubpath();
        p.drawPath(half);
    }
    return pm;
}

// A box index kept as text, read as a number and rounded to a whole one.
// The joins hold whole numbers, read without the cost of a decimal
// conversion, which every scroll step paid twice per join.
int boxIndexOf(const QString &text)
{
    bool whole = false;
    const int index = text.toInt(&whole);
    return whole ? index : int(std::lround(text.toDouble()));
}

// A widget per overlay repainted on its own made every scroll of a map with
// a thousand joins repaint a thousand canvas-sized widgets, each clipped to
// its mask; one widget paints them all at once, in the overlays' order.
class JoinSurface : public QWidget {
public:
    JoinSurface(QWidget *canvas, const std::map<int, ucPathFinder *> &overlays)
        : QWidget(canvas), m_overlays(overlays)
    {
        setObjectName(QStringLiteral("joinSurface"));
        // Clicks go to the overlays' lines and the boxes and canvas below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (const auto &[index, pf] : m_overlays) {
            // The template and the overlays not drawn yet show nothing.
            if (index < 1 || pf->isHidden())
                continue;
            p.save();
            if (pf->geometry() != geometry()) {
                p.translate(pf->pos() - pos());
                p.setClipRect(pf->rect());
            }
            pf->PaintOn(p);
            p.restore();
        }
    }

private:
    const std::map<int, ucPathFinder *> &m_overlays;
};

} // namespace

QWidget *ucTableMap::createJoinSurface()
{
    return new JoinSurface(picTableMap, PF);
}

QPixmap ucTableMap::JoinPicture(const QString &key)
{
    static const QPixmap pictures[3] = {drawPicture(QStringLiteral("R")), drawPicture(QStringLiteral("L")),
                                        drawPicture(QStringLiteral("C"))};
    if (key == QLatin1String("R"))
        return pictures[0];
    if (key == QLatin1String("L"))
        return pictures[1];
    return pictures[2];
}

QString ucTableMap::overlayPictureKey(int index) const
{
    const auto it = m_pictureKeys.find(index);
    return it == m_pictureKeys.end() ? QString() : QString(it->second);
}

void ucTableMap::DrawJoins(int TableIndex)
{
    if (m_joins.IsEmpty())
        return;
    const double innerWidth = canvasWidthTwips(), innerHeight = canvasHeightTwips();
    for (const JoinRecord &r : m_joins.Records()) {
        const int i1 = boxIndexOf(r.Table1Index);
        const int i2 = boxIndexOf(r.Table2Index);
        if (TableIndex >= 0 && i1 != TableIndex && i2 != TableIndex)
            continue;
        ucPathFinder *P = overlay(r.Index);
        ctl::ListView *T1 = box(i1);
        ctl::ListView *T2 = box(i2);
        // A join whose box or overlay has gone cannot be drawn.
        if (!P || !T1 || !T2)
            continue;
        P->setDrawWidth(kJoinLineWidth);
        const QRectF b1 = boxRect(i1), b2 = boxRect(i2);
        // The row of a column: the bottom of its item, kept within the box;
        // a column the box does not hold ends on its top edge.
        auto rowY = [&](ctl::ListView *lv, int boxIndex, const QRectF &b, const QString &field) {
            const int item = GetFieldIndex(boxIndex, field);
            double y = b.top();
            if (item > 0)
                y = b.top() + lv->ItemTop(item) + lv->ItemHeight(item);
            return std::clamp(y, b.top(), b.top() + b.height());
        };
        EndPoint A{b2.left() > b1.left() ? b1.left() + b1.width() : b1.left(), rowY(T1, i1, b1, r.Field1)};
        EndPoint B{b1.left() > b2.left() ? b2.left() + b2.width() : b2.left(), rowY(T2, i2, b2, r.Field2)};
        const bool exchanged = A.x > B.x;
        if (exchanged)
            std::swap(A, B);
        EndPoint M{(A.x + B.x) / 2, (A.y + B.y) / 2};

        P->Cls();
        P->setScaleWidth(innerWidth);
        P->setScaleHeight(innerHeight);
        P->UseOffset = true;
        P->StartOffsetX = A.x;
        P->StartOffsetY = A.y;
        P->EndOffsetX = B.x;
        P->EndOffsetY = B.y;
        P->setEnabledState(true);
        P->setVisible(true);
        M.x -= innerWidth / 2000;
        M.y -= innerHeight / 1000;

        QString key;
        if (r.Operator == QLatin1String("Inner Join"))
            key = QStringLiteral("C");
        else if (r.Operator == QLatin1String("Left Join"))
            key = exchanged ? QStringLiteral("R") : QStringLiteral("L");
        else
            key = exchanged ? QStringLiteral("L") : QStringLiteral("R");
        m_pictureKeys[r.Index] = key.at(0);

        P->DrawStep(0);
        P->PaintPicture(JoinPicture(key), M.x - kPictureSize / 2, M.y - kPictureSize / 2, kPictureSize,
                        kPictureSize);
        P->setMaskColor(P->BackColor());
        P->setMaskPicture(P->Image());
        P->setBackStyle(0);
        P->setBorderStyle(0);
    }
    m_joinSurface->update();
}
