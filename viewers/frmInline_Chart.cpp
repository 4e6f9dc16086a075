#include "viewers/frmInline.h"

#include "platform/runtime/Interaction.h"
#include "viewers/ChartFromResult.h"
#include "viewers/DataGrid.h"
#include "viewers/ShowChildWindow.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"

// The chart reads a clone of the rows, so the editor's current record stays.
void frmInline::mnuChart()
{
    QList<viewers::ChartColumn> columns;
    for (int c = 0; c < dg->ColumnCount(); ++c) {
        const QString caption = dg->ColumnCaption(c);
        if (!caption.isEmpty())
            columns.append({caption, c});
    }
    frmChartSetup setup(window());
    if (!viewers::AskChartSetup(setup, columns, false) || !m_rs || m_rs->State() != ado::adStateOpen)
        return;
    frmChart *chart = viewers::NewChartWindow(setup);
    rt::DoEvents();
    chart->LoadChartData(m_rs->Clone(), setup.SeriesList, setup.DataList);
    viewers::ShowChildWindow(chart, this);
}
