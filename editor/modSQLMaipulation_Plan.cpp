// Execution plans: SHOWPLAN rows on a connection of the call's own, or
// EXPLAIN PLAN into PLAN_TABLE on the global connection.
#include "editor/modSQLMaipulation_Analysis.h"

#include "editor/frmExecutionPlan.h"
#include "editor/modDataShape.h"
#include "frame/MdiHost.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "shell/modMain.h"

#include <QLabel>
#include <QPointer>

namespace modSQLMaipulation {

namespace {

enum Method { Showplan = 0, PlanTable = 1, NoMethodLeft = 2 };

// The plan rows of PLAN_TABLE for one statement. PLAN_TABLE is emptied and
// filled inside a transaction that is always rolled back once the rows are
// read, so that the rows a user keeps there are never lost.
ado::RecordsetPtr planTableRows(ado::Connection &conn, const QString &statement)
{
    conn.BeginTrans();
    try {
        conn.Execute(QStringLiteral("DELETE FROM PLAN_TABLE"), nullptr, ado::adExecuteNoRecords);
        conn.Execute(QStringLiteral("EXPLAIN PLAN FOR ") + statement, nullptr, ado::adExecuteNoRecords);
        ado::RecordsetPtr rows = conn.Execute(QStringLiteral("SELECT * FROM PLAN_TABLE"));
        conn.RollbackTrans();
        return rows;
    } catch (const rt::Error &) {
        try {
            conn.RollbackTrans();
        } catch (const rt::Error &) {
            // The explain's own error is the one to report.
        }
        throw;
    }
}

void showFailure()
{
    rt::MsgBox(QStringLiteral("Execution Plan Faild. Make sure of the following\r\n Your SQL statement is valid.\r\n"
                              " Your database is supported by Quarrywell's Excution Plan."),
               rt::vbExclamation | rt::vbOKOnly, QStringLiteral("Execution Plan"));
}

} // namespace

void ShowExecutionPlan(const QString &strSQL)
{
    int last = -1;
    const QStringList statements = modDataShape::SplitStatements(strSQL, last);
    if (!modMain::IsConnected(false))
        return;
    const std::shared_ptr<ado::Connection> global = modMain::gConn;
    const ado::CursorLocationEnum remembered = global->CursorLocation();
    global->setCursorLocation(ado::adUseServer);
    int method = global->ConnectionString().contains(QLatin1String("Oracle"), Qt::CaseInsensitive) ? PlanTable
                                                                                                   : Showplan;
    // The showplan connection belongs to this call and goes with it.
    std::unique_ptr<ado::Connection> second;
    for (const QString &statement : statements) {
        auto *window = new frmExecutionPlan;
        QPointer<frmExecutionPlan> shown(window);
        frame::ShowMdiChild(window);
        for (;;) {
            try {
                if (method == PlanTable) {
                    ado::RecordsetPtr rows = planTableRows(*global, statement);
                    if (shown)
                        shown->ExplainOracle(rows);
                } else {
                    if (!second) {
                        second = std::make_unique<ado::Connection>();
                        second->setCursorLocation(ado::adUseServer);
                        second->OpenWithCredentialsOf(global->ConnectionString(), *global);
                    }
                    second->Execute(QStringLiteral("SET SHOWPLAN_All ON"), nullptr, ado::adExecuteNoRecords);
                    ado::RecordsetPtr rows = second->Execute(statement);
                    if (shown)
                        shown->ExplainSQLServer(rows);
                    second->Execute(QStringLiteral("SET SHOWPLAN_All OFF"), nullptr, ado::adExecuteNoRecords);
                }
                if (shown)
                    shown->SBPanel1->setText(strSQL);
                break;
            } catch (const rt::Error &) {
                ++method;
                if (method < NoMethodLeft)
                    continue;
                global->setCursorLocation(remembered);
                showFailure();
                return;
            }
        }
    }
    global->setCursorLocation(remembered);
}

} // namespace modSQLMaipulation
