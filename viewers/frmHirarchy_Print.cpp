// Print: the window's statement run again and laid out as a columnar report
// at the result grid's column places, shown in the report preview.

#include "viewers/frmHirarchy.h"

#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "session_state/modMain.h"
#include "viewers/ReportPrinting.h"

// The statement is run as it was given, line breaks and comments kept; one
// that changes data is not run again.
void frmHirarchy::mnuPrint()
{
    if (!modMain::IsConnected(false))
        return;
    if (!canRunAgain(QStringLiteral("Only a query can be printed: this statement is not run again to print it."),
                     QStringLiteral("Print")))
        return;
    try {
        rt::HourglassGuard hourglass;
        const ado::RecordsetPtr rs = modMain::gConn->Execute(m_statement);
        auto report = viewers::NewColumnReport();
        report->SetDataSource(std::make_shared<viewers::RecordsetReportSource>(rs));
        QVector<viewers::ReportColumn> columns;
        int left = mfg->ColWidth(0);
        for (int i = 1; i < mfg->Cols(); ++i) {
            columns.append({mfg->TextMatrix(0, i), left, mfg->ColWidth(i)});
            left += qMax(0, mfg->ColWidth(i));
        }
        viewers::FitColumns(*report, columns, QStringLiteral("SQL: ") + m_statement);
        viewers::ShowReport(report, this);
    } catch (const rt::Error &e) {
        rt::MsgBox(e.Description(), rt::vbExclamation, QStringLiteral("Print"));
    }
}
