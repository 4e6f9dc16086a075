// The editor's checks and generators: the syntax check, the clause layout,
// text to code and the execution plans of its working text.
#include "editor/frmSQL.h"

#include "editor/IntColorAll.h"
#include "editor/frmCode.h"
#include "sql_text/modDataShape.h"
#include "editor/modDataShape_CodeString.h"
#include "sql_text/modSQLMaipulation.h"
#include "editor/modSQLMaipulation_Analysis.h"
#include "frame/MdiHost.h"
#include "frame/clsColorTable.h"
#include "platform/ado/Connection.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Strings.h"
#include "session_state/modMain.h"
#include "viewers/frmTextOutput.h"

namespace {

const QString kSyntaxTitle = QStringLiteral("Syntax Check");

// One entry of the error log: the message in bold in the error colour,
// then the statement in the default colour and an empty line. Both are
// plain text made safe for RTF.
QString logEntry(const QString &messagePart, const QString &statement)
{
    return QStringLiteral("\\b ") + IntColorAll::SymbolOf(QStringLiteral("ERROR")) + messagePart +
           IntColorAll::SymbolOf(QStringLiteral("D")) + QLatin1Char(' ') + frmTextOutput::EscapeRTF(statement) +
           QStringLiteral("\\par \\par");
}

QString failedEntry(const QString &message, const QString &statement)
{
    return logEntry(QLatin1Char(' ') + frmTextOutput::EscapeRTF(message) + QStringLiteral("\\b0 \\par "), statement);
}

QString uncheckableEntry(const QString &statement)
{
    return logEntry(QStringLiteral(" Cannot check this statement. Quarrywell doesnt support this databases DML "
                                   "syntax checking. \\b0 \\par "),
                    statement);
}

} // namespace

void frmSQL::CheckSyntax()
{
    if (!modMain::IsConnected(false) || modMain::HeldByAnotherTransaction(this))
        return;
    rt::HourglassGuard hourglass;
    int last = -1;
    const QStringList statements = modDataShape::SplitStatements(GetSQLText(), last);
    QString log;
    for (const QString &statement : statements) {
        try {
            const bool altering = modDataShape::IsAlteringSQL(statement);
            if (altering && modMain::IsOracle()) {
                rt::MsgBox(QStringLiteral("Altering syntax check not supported for this database."),
                           rt::vbExclamation | rt::vbOKOnly, kSyntaxTitle);
                return;
            }
            if (rt::Trim(statement).isEmpty())
                continue;
            // Such a block would end the probe's transaction, or leave one
            // open on the connection: it is never run.
            if (modSQLMaipulation::HoldsTransactionControl(statement)) {
                log += uncheckableEntry(statement);
                continue;
            }
            QString result = modSQLMaipulation::CheckSyntaxSQL(statement);
            if (result == modSQLMaipulation::kProbeUnavailable) {
                // Altering statements run as they are, inside the rolled-back
                // transaction; the others only as a zero-row select.
                const QString probe = altering ? statement : modSQLMaipulation::ZeroRowProbe(statement);
                result = modSQLMaipulation::CheckSyntaxTrans(probe);
                if (result == modSQLMaipulation::kProbeUnavailable) {
                    if (altering)
                        log += uncheckableEntry(statement);
                    else
                        modMain::gConn->Execute(probe, nullptr, ado::adExecuteNoRecords);
                    continue;
                }
            }
            if (!result.isEmpty())
                log += failedEntry(result, statement);
        } catch (const rt::Error &e) {
            log += failedEntry(e.Description(), statement);
        }
    }
    if (log.isEmpty()) {
        rt::MsgBox(QStringLiteral("Syntax check complate. No sytax errors found."), rt::vbInformation | rt::vbOKOnly,
                   kSyntaxTitle);
        return;
    }
    auto *window = new frmTextOutput;
    window->setWindowTitle(QStringLiteral("Error Log"));
    window->SetText(log);
    frame::ShowMdiChild(window);
}

void frmSQL::FormatSQLText()
{
    if (txtSQL->SelLength() > 0)
        txtSQL->SetSelText(modSQLMaipulation::BreakSQLText(txtSQL->SelText()));
    else
        txtSQL->SetText(modSQLMaipulation::BreakSQLText(txtSQL->Text()));
    FixText(true, true, 2);
}

void frmSQL::CopyAsCodeString()
{
    rt::ClipboardClear();
    rt::ClipboardSetText(modDataShape::MakeCodeString(GetSQLText()));
    rt::Beep();
}

void frmSQL::ShowCodeString()
{
    auto *window = new frmCode;
    window->MakeVBString(GetSQLText());
    frame::ShowMdiChild(window);
}
