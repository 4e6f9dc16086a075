#include "viewers/ChartFromResult.h"

#include "platform/controls/Chart.h"
#include "platform/runtime/Dialogs.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace viewers {

bool AskChartSetup(frmChartSetup &setup, const QList<ChartColumn> &columns, bool offerSQL)
{
    for (const ChartColumn &column : columns)
        setup.lvFields->Add(column.first, column.second);
    setup.txtTitle->setPlainText(QStringLiteral("Quarrywell"));
    if (!offerSQL) {
        setup.chkShowSQL->setEnabled(false);
        setup.chkShowSQL->setChecked(false);
    }
    rt::ShowModal(setup);
    return !setup.Canceled;
}

frmChart *NewChartWindow(const frmChartSetup &setup)
{
    auto *chart = new frmChart;
    chart->setWindowTitle(QStringLiteral("Chart - ") + setup.Title);
    chart->Chart->SetShowLegend(setup.ShowLedgend);
    chart->Chart->SetTitleText(setup.Title);
    return chart;
}

} // namespace viewers
