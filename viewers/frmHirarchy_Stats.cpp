// Statistics over the selected cells of the result grid or the message log:
// the largest and smallest value marked in yellow, the average and the sum
// shown in the drill-down pane.

#include "viewers/frmHirarchy.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Numbers.h"
#include "viewers/modMFG_PnF.h"

namespace {

const QColor kMarkColor(255, 255, 0);

} // namespace

ctl::HFlexGrid *frmHirarchy::statsGrid() const
{
    return StatsTag == QLatin1String("M") ? mfgMessge : mfg;
}

void frmHirarchy::HighlightCell(ctl::HFlexGrid *grid, const GridCellValue &cell)
{
    if (cell.Row == 0 || cell.Col == 0)
        return;
    grid->SetRow(int(cell.Row));
    grid->SetTopRow(int(cell.Row));
    grid->SetCol(int(cell.Col));
    grid->SetLeftCol(int(cell.Col));
    grid->SetCellBackColor(kMarkColor);
}

void frmHirarchy::mnuMax_Click()
{
    ctl::HFlexGrid *grid = statsGrid();
    grid->SetCellBackColor(grid->BackColor());
    grid->SetCellForeColor(grid->ForeColor());
    HighlightCell(grid, modMFG_PnF::GridSelectionMax(*grid));
}

void frmHirarchy::mnuMin_Click()
{
    ctl::HFlexGrid *grid = statsGrid();
    grid->SetCellBackColor(grid->BackColor());
    grid->SetCellForeColor(grid->ForeColor());
    HighlightCell(grid, modMFG_PnF::GridSelectionMin(*grid));
}

// Raises the error of a selection without numbers to its caller, and leaves
// the pane as it was.
void frmHirarchy::mnuAvg_Click()
{
    const double average = modMFG_PnF::GridSelectionAvg(*statsGrid());
    showDrillDown(QStringLiteral("Average = ") + rt::CStr(average));
}

void frmHirarchy::mnuSum_Click()
{
    showDrillDown(QStringLiteral("Sum = ") + rt::CStr(modMFG_PnF::GridSelectionSum(*statsGrid())));
}
