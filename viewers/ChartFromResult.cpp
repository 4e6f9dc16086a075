#include "viewers/ChartFromResult.h"

#include "platform/controls/Chart.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"

namespace viewers {

frmChart *NewChartWindow(const frmChartSetup &setup)
{
    auto *chart = new frmChart;
    chart->setWindowTitle(QStringLiteral("Chart - ") + setup.Title);
    chart->Chart->SetShowLegend(setup.ShowLedgend);
    chart->Chart->SetTitleText(setup.Title);
    return chart;
}

} // namespace viewers
