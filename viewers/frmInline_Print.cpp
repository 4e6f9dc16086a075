#include "viewers/frmInline.h"

#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"
#include "viewers/DataGrid.h"
#include "viewers/ReportPrinting.h"

// The editor's own rows, pending edits included, at the grid's column places.
void frmInline::mnuPrint()
{
    if (!modMain::IsConnected(false) || !m_rs)
        return;
    try {
        auto report = viewers::NewColumnReport();
        report->SetDataSource(std::make_shared<viewers::RecordsetReportSource>(m_rs));
        QVector<viewers::ReportColumn> columns;
        for (int k = 0; k < dg->ColumnCount(); ++k)
            columns.append({dg->ColumnCaption(k), int(qRound(dg->ColumnLeft(k))), dg->ColumnWidth(k)});
        viewers::FitColumns(*report, columns, dg->Caption());
        viewers::ShowReport(report, this);
    } catch (const rt::Error &e) {
        rt::MsgBox(e.Description(), rt::vbExclamation, QStringLiteral("Print"));
    }
}
