#pragma once

// The selected block of a hierarchical grid as text, and its largest,
// smallest, average and summed numeric values. A numeric cell is one whose
// text passes the locale-aware numeric test; its value is the leading number
// of its text read with a period as decimal separator.

#include <QString>

namespace ctl { class HFlexGrid; }

// A found cell; Row = Col = 0 means none was found.
struct GridCellValue {
    long Row = 0;
    long Col = 0;
    QString Value;
};

namespace modMFG_PnF {

// Selection bounds, low and high, fixed rows and columns included when the
// selection covers them. Whole numbers, so that no row count loses exactness.
struct Bounds {
    qint64 low = 0;
    qint64 high = 0;
};

Bounds GetSelectedRows(const ctl::HFlexGrid &grid);
Bounds GetSelectedCols(const ctl::HFlexGrid &grid);
// One cell: its whole value (dates with every digit). More: one line a row,
// each cell's whole value in double quotes with inner quotes doubled, a Null
// as nothing, separated by commas, each line ending CR LF.
QString GridSelectionToText(const ctl::HFlexGrid &grid);
// The numeric test the statistics use, for one cell's text. periodDecimal:
// the period is the locale's decimal separator (PeriodIsDecimal, read once
// for a run over many cells). currency, when given: the locale's currency
// symbol, and a text holding a double quote or a letter that is neither an
// exponent nor in that symbol is answered at once (the same answer the full
// test gives), for runs over many text cells.
bool PeriodIsDecimal();
bool IsNumericText(const QString &text, bool periodDecimal, const QString *currency = nullptr);
// Ties keep the first cell in row-major order.
GridCellValue GridSelectionMax(const ctl::HFlexGrid &grid);
GridCellValue GridSelectionMin(const ctl::HFlexGrid &grid);
// Raises an error when no cell of the selection is numeric.
double GridSelectionAvg(const ctl::HFlexGrid &grid);
// 0 when no cell is numeric.
double GridSelectionSum(const ctl::HFlexGrid &grid);

} // namespace modMFG_PnF
