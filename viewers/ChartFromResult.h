#pragma once

#include <QString>

class QWidget;
class frmChart;
class frmChartSetup;

namespace viewers {

// A chart window made from a finished chart set-up: caption, legend and
// title as the user chose them. The caller fills it and shows it.
frmChart *NewChartWindow(const frmChartSetup &setup);

} // namespace viewers
