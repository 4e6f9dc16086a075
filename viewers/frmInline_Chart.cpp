#include "viewers/frmInline.h"

#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Interaction.h"
#include "viewers/ChartFromResult.h"
#include "viewers/DataGrid.h"
#include "viewers/ShowChildWindow.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"

#include <QCheckBox>
#include <QPlainTextEdit>

// The chart reads a clone of the rows, so the editor's current record stays.
void frmInline::mnuChart()
{
    frmChartSetup setup(window());
    for (int c = 0; c < dg->ColumnCount(); ++c) {
        const QString caption = dg->ColumnCaption(c);
        if (!caption.isEmpty())
            setup.lvFields->Add(caption, c);
    }
    setup.txtTitle->setPlainText(QStringLiteral("Quarrywell"));
    setup.chkShowSQL->setEnabled(false);
    setup.chkShowSQL->setChecked(false);
    rt::ShowModal(setup);
    if (setup.Canceled || !m_rs || m_rs->State() != ado::adStateOpen)
        return;
    frmChart *chart = viewers::NewChartWindow(setup);
    rt::DoEvents();
    chart->LoadChartData(m_rs->Clone(), setup.SeriesList, setup.DataList);
    viewers::ShowChildWindow(chart, this);
}
