// The editor's checks and generators: the syntax check, the clause layout,
// text to code and the execution plans of its working text.
#include "editor/frmSQL.h"

#include "editor/IntColorAll.h"
#include "editor/frmCode.h"
#include "sql_text/StatementGrammar.h"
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

namespace {

// The log entry of one block of the working text, "" when it passed: on
// PostgreSQL and SQLite compiled and never run (CheckGrammarBlock); on other
// databases each statement probed on its own, by the no-execute switch or
// inside a rolled-back transaction.
QString checkBlock(const QString &block, const sqlgrammar::Reading &reading, modSQLMaipulation::CheckState &state)
{
    if (reading.dbms == ado::DbmsKind::PostgreSQL || reading.dbms == ado::DbmsKind::SQLite) {
        const modSQLMaipulation::BlockCheck check = modSQLMaipulation::CheckGrammarBlock(block, reading, state);
        switch (check.verdict) {
        case modSQLMaipulation::BlockCheck::Verdict::Passed:
            return {};
        case modSQLMaipulation::BlockCheck::Verdict::Failed:
            return failedEntry(check.message, block);
        case modSQLMaipulation::BlockCheck::Verdict::Uncheckable:
            return uncheckableEntry(block);
        }
    }
    const QStringList statements = sqlgrammar::Statements(block, reading);
    if (statements.isEmpty())
        return {};
    // Such a block would end the probe's transaction, or leave one open on
    // the connection: it is never run.
    if (modSQLMaipulation::HoldsTransactionControl(block))
        return uncheckableEntry(block);
    QString result;
    for (const QString &statement : statements) {
        result = modSQLMaipulation::CheckSyntaxSQL(statement);
        if (!result.isEmpty())
            break;
    }
    if (result == modSQLMaipulation::kProbeUnavailable) {
        // Altering statements run as they are, inside the rolled-back
        // transaction; the others only as a zero-row select.
        QStringList probes;
        bool altering = false;
        for (const QString &statement : statements) {
            const bool changes = modDataShape::IsAlteringSQL(statement);
            altering = altering || changes;
            probes.append(changes ? statement : modSQLMaipulation::ZeroRowProbe(statement));
        }
        result = modSQLMaipulation::CheckSyntaxTrans(probes);
        if (result == modSQLMaipulation::kProbeUnavailable) {
            if (altering)
                return uncheckableEntry(block);
            for (const QString &probe : std::as_const(probes))
                modMain::gConn->Execute(probe, nullptr, ado::adExecuteNoRecords);
            return {};
        }
    }
    return result.isEmpty() ? QString() : failedEntry(result, block);
}

} // namespace

void frmSQL::CheckSyntax()
{
    // Refused during this window's own transaction too: the check's
    // rollback would take the transaction's statements with it.
    if (!modMain::IsConnected(false) || modSQLMaipulation::TransactionInTheWay())
        return;
    rt::HourglassGuard hourglass;
    // The session's own dialect, read before the text is.
    const sqlgrammar::Reading reading = sqlgrammar::SessionReading(*modMain::gConn);
    int last = -1;
    const QStringList blocks = modDataShape::SplitStatements(GetSQLText(reading), last, reading);
    modSQLMaipulation::CheckState state;
    QString log;
    for (const QString &block : blocks) {
        try {
            if (modDataShape::IsAlteringSQL(block) && modMain::IsOracle()) {
                rt::MsgBox(QStringLiteral("Altering syntax check not supported for this database."),
                           rt::vbExclamation | rt::vbOKOnly, kSyntaxTitle);
                return;
            }
            if (rt::Trim(block).isEmpty())
                continue;
            log += checkBlock(block, reading, state);
        } catch (const rt::Error &e) {
            log += failedEntry(e.Description(), block);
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
