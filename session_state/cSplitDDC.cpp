#include "session_state/cSplitDDC.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"

#include <QCursor>
#include <QFrame>
#include <QMainWindow>
#include <QMenuBar>
#include <QRubberBand>
#include <algorithm>

cSplitDDC::cSplitDDC() : m_cursorPos([] { return QCursor::pos(); }) {}

cSplitDDC::~cSplitDDC()
{
    delete m_band;
}

void cSplitDDC::SetSplitObject(QWidget *oThis)
{
    m_splitObject = oThis;
    if (!oThis)
        return;
    if (auto *frame = qobject_cast<QFrame *>(oThis))
        frame->setFrameShape(QFrame::NoFrame);
    oThis->setCursor(vertical() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

namespace {
size_t marginSlot(long eBorderType)
{
    if (eBorderType < 1 || eBorderType > 4)
        throw rt::Error(rt::ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                        QStringLiteral("cSplitDDC"));
    return size_t(eBorderType - 1);
}

// One side pair of the band across the cursor: four wide around it, or five
// wide at the nearer limit once it is past one (on the high limit itself too
// where atHighIsPast).
void bandAcross(long at, long low, long high, bool atHighIsPast, long &from, long &to)
{
    if (at < low || at > high || (atHighIsPast && at == high)) {
        const long limit = at < low ? low : high;
        from = limit - 2;
        to = limit + 3;
    } else {
        from = at - 2;
        to = at + 2;
    }
}
} // namespace

void cSplitDDC::SetBorder(long eBorderType, long lSize)
{
    m_margins[marginSlot(eBorderType)] = lSize;
}

long cSplitDDC::Border(long eBorderType) const
{
    return m_margins[marginSlot(eBorderType)];
}

void cSplitDDC::SetOrientation(long eOrientation)
{
    m_orientation = eOrientation;
    if (!m_splitObject)
        return;
    m_splitObject->setCursor(vertical() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    m_margins = vertical() ? Margins{64, 0, 64, 0} : Margins{0, 64, 0, 64};
}

cSplitDDC::Rect cSplitDDC::DragAreaOf(const QWidget *container)
{
    int top = 0;
    if (auto *main = qobject_cast<const QMainWindow *>(container); main && main->menuWidget())
        top = main->menuWidget()->isVisible() ? main->menuWidget()->height() : 0;
    const QPoint topLeft = container->mapToGlobal(QPoint(0, top));
    const QPoint bottomRight = container->mapToGlobal(QPoint(container->width(), container->height()));
    return {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

cSplitDDC::Rect cSplitDDC::BandFor(long orientation, const Rect &area, const Margins &m, QPoint cursor)
{
    Rect band;
    if (orientation != Horizontal) {
        band.Top = area.Top + m[1];
        band.Bottom = area.Bottom - m[3];
        bandAcross(cursor.x(), area.Left + m[0], area.Right - m[2], false, band.Left, band.Right);
    } else {
        band.Left = area.Left + m[0];
        band.Right = area.Right - m[2];
        bandAcross(cursor.y(), area.Top + m[1], area.Bottom - m[3], true, band.Top, band.Bottom);
    }
    return band;
}

void cSplitDDC::draw(const Rect &rect)
{
    if (!m_container)
        return;
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Line, m_container);
    const QPoint topLeft = m_container->mapFromGlobal(QPoint(int(rect.Left), int(rect.Top)));
    m_band->setGeometry(QRect(topLeft, QSize(int(rect.Right - rect.Left), int(rect.Bottom - rect.Top))));
    m_band->show();
    m_band->raise();
    m_lastDrawn = rect;
}

void cSplitDDC::erase()
{
    if (m_band)
        m_band->hide();
}

void cSplitDDC::SplitterMouseDown(QWidget *container, long x, long y)
{
    m_container = container;
    if (container)
        container->grabMouse();
    m_dragArea = container ? DragAreaOf(container) : Rect{};
    m_dragging = true;
    m_lastDrawn = Rect{};
    const long left = m_splitObject ? rt::PixelsToTwipsX(m_splitObject->x()) : 0;
    const long top = m_splitObject ? rt::PixelsToTwipsY(m_splitObject->y()) : 0;
    // The first band is drawn as a move draws it, from the system cursor.
    SplitterFormMouseMove(long((left + x) / rt::TwipsPerPixelX()), long((top + y) / rt::TwipsPerPixelY()));
}

void cSplitDDC::SplitterFormMouseMove(long, long)
{
    if (!m_dragging)
        return;
    erase();
    draw(BandFor(m_orientation, m_dragArea, m_margins, m_cursorPos()));
}

bool cSplitDDC::SplitterFormMouseUp(long, long)
{
    if (!m_dragging)
        return false;
    m_dragging = false;
    if (m_container)
        m_container->releaseMouse();
    erase();
    QPoint cursor = m_cursorPos();
    cursor.setX(int(std::clamp<long>(cursor.x(), m_dragArea.Left + m_margins[0], m_dragArea.Right - m_margins[2])));
    cursor.setY(int(std::clamp<long>(cursor.y(), m_dragArea.Top + m_margins[1], m_dragArea.Bottom - m_margins[3])));
    m_dropPoint = cursor;
    if (m_splitObject && m_container) {
        const QPoint inContainer = m_container->mapFromGlobal(cursor);
        QWidget *parent = m_splitObject->parentWidget();
        const QPoint inParent =
            parent && parent != m_container ? parent->mapFrom(m_container.data(), inContainer) : inContainer;
        if (vertical())
            m_splitObject->move(inParent.x() - 2, m_splitObject->y());
        else
            m_splitObject->move(m_splitObject->x(), inParent.y() - 2);
    }
    return true;
}
