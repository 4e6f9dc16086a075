#include "platform/controls/HFlexGrid.h"

#include "platform/controls/KeyCodes.h"
#include "platform/runtime/Twips.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

// Cell geometry, key and drop events of the hierarchical grid.

namespace ctl {

int HFlexGrid::RowPos(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    const int header = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    if (row < FixedRows())
        return 0;
    return rt::PixelsToTwipsY(header + rowViewportPosition(row - FixedRows()));
}

int HFlexGrid::ColPos(int col) const
{
    if (col < 0 || col >= Cols())
        return 0;
    const int fixed = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    if (col < FixedCols())
        return 0;
    return rt::PixelsToTwipsX(fixed + columnViewportPosition(col - FixedCols()));
}

void HFlexGrid::SetOLEDropMode(int mode)
{
    const bool manual = mode == flexOLEDropManual;
    setAcceptDrops(manual);
    viewport()->setAcceptDrops(manual);
    setDropIndicatorShown(false);
}

void HFlexGrid::keyPressEvent(QKeyEvent *event)
{
    emit KeyDown(keyCode(*event), shiftMask(event->modifiers()));
    QTableView::keyPressEvent(event);
}

void HFlexGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (OLEDropMode() == flexOLEDropManual)
        event->acceptProposedAction();
    else
        event->ignore();
}

void HFlexGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (OLEDropMode() == flexOLEDropManual)
        event->acceptProposedAction();
    else
        event->ignore();
}

void HFlexGrid::dropEvent(QDropEvent *event)
{
    if (OLEDropMode() != flexOLEDropManual) {
        event->ignore();
        return;
    }
    const QPoint p = viewport()->mapTo(this, event->position().toPoint());
    emit OLEDragDrop(event->mimeData(), event->proposedAction(), event->buttons(), event->modifiers(),
                     rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
    event->acceptProposedAction();
}

} // namespace ctl
