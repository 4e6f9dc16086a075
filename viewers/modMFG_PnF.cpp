#include "viewers/modMFG_PnF.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Numbers.h"

namespace modMFG_PnF {

namespace {

// The runtime's error for a division of zero by zero.
constexpr long kOverflowError = 6;

template <typename Visit>
void forEachNumericCell(const HFlexGrid &grid, Visit visit)
{
    const Bounds rows = GetSelectedRows(grid);
    const Bounds cols = GetSelectedCols(grid);
    for (qint64 r = rows.low; r <= rows.high; ++r) {
        for (qint64 c = cols.low; c <= cols.high; ++c) {
            const QString text = grid.TextMatrix(int(r), int(c));
            if (rt::IsNumeric(text))
                visit(r, c, rt::Val(text));
        }
    }
}

template <typename Better>
GridCellValue findExtreme(const HFlexGrid &grid, Better better)
{
    GridCellValue found;
    bool any = false;
    double best = 0;
    forEachNumericCell(grid, [&](qint64 r, qint64 c, double value) {
        if (!any || better(value, best)) {
            any = true;
            best = value;
            found = {long(r), long(c), rt::CStr(value)};
        }
    });
    return found;
}

} // namespace

Bounds GetSelectedRows(const HFlexGrid &grid)
{
    return {qMin<qint64>(grid.Row(), grid.RowSel()), qMax<qint64>(grid.Row(), grid.RowSel())};
}

Bounds GetSelectedCols(const HFlexGrid &grid)
{
    return {qMin<qint64>(grid.Col(), grid.ColSel()), qMax<qint64>(grid.Col(), grid.ColSel())};
}

QString GridSelectionToText(const HFlexGrid &grid)
{
    const Bounds rows = GetSelectedRows(grid);
    const Bounds cols = GetSelectedCols(grid);
    if (rows.low == rows.high && cols.low == cols.high)
        return grid.Text();
    QString text;
    for (qint64 r = rows.low; r <= rows.high; ++r) {
        for (qint64 c = cols.low; c <= cols.high; ++c) {
            if (c > cols.low)
                text += QLatin1Char(',');
            QString cell = grid.TextMatrix(int(r), int(c));
            cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            text += QLatin1Char('"') + cell + QLatin1Char('"');
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

GridCellValue GridSelectionMax(const HFlexGrid &grid)
{
    return findExtreme(grid, [](double v, double best) { return v > best; });
}

GridCellValue GridSelectionMin(const HFlexGrid &grid)
{
    return findExtreme(grid, [](double v, double best) { return v < best; });
}

double GridSelectionSum(const HFlexGrid &grid)
{
    double sum = 0;
    forEachNumericCell(grid, [&](qint64, qint64, double value) { sum += value; });
    return sum;
}

double GridSelectionAvg(const HFlexGrid &grid)
{
    double sum = 0;
    qint64 count = 0;
    forEachNumericCell(grid, [&](qint64, qint64, double value) {
        sum += value;
        ++count;
    });
    if (count == 0)
        throw rt::Error(kOverflowError, QStringLiteral("Overflow"));
    return sum / double(count);
}

} // namespace modMFG_PnF
