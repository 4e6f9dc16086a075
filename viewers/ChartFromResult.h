#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;
class frmChart;
class frmChartSetup;

namespace viewers {

// A column a result window offers to chart: its caption and its number.
using ChartColumn = QPair<QString, int>;

// The chart set-up of a result window's chart menu, shown modal with the
// columns offered and the program's name as title; without offerSQL its
// "show SQL" box is off and disabled. False when the user cancels.
bool AskChartSetup(frmChartSetup &setup, const QList<ChartColumn> &columns, bool offerSQL);

// A chart window made from a finished chart set-up: caption, legend and
// title as the user chose them. The caller fills it and shows it.
frmChart *NewChartWindow(const frmChartSetup &setup);

} // namespace viewers
