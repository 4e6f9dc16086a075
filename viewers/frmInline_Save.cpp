// Saving the editor's pending edits, and the question when it closes with
// edits unsaved.

#include "viewers/frmInline.h"

#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/ado/Connection.h"
#include "session_state/ShellEvents.h"
#include "session_state/modMain.h"
#include "viewers/DataGrid.h"

#include <QCloseEvent>

// Every pending edit is written in one transaction (unless the caller keeps
// one open): all of them or, on the first failure, none, and the edits then
// stay pending to be saved again. A connection lost since the rows were read
// is opened again first, in place, so the edits reach the database.
bool frmInline::SaveChanges()
{
    // A transaction of an SQL window would take in these edits and undo
    // them with its rollback; they stay pending for a later save.
    if (m_conn == modMain::gConn && modMain::HeldByAnotherTransaction(this))
        return false;
    rt::HourglassGuard hourglass;
    if (modMain::gConn && modMain::gConn->IsLost() && !modMain::ReopenLostConnection()) {
        // The reopening said why; the edits wait for the next save.
        ShellEvents::ShowStatus(QString());
        return false;
    }
    ShellEvents::ShowStatus(QStringLiteral("Saving..."));
    try {
        if (m_rs && m_rs->State() == ado::adStateOpen)
            m_rs->UpdateBatchAllOrNothing();
    } catch (const rt::Error &e) {
        rt::MsgBox(e.Description(), rt::vbExclamation, QStringLiteral("Save"));
        ShellEvents::ShowStatus(QString());
        return false;
    }
    m_changed = false;
    rt::MsgBox(QStringLiteral("Changes to this table have been saved."), rt::vbInformation, QStringLiteral("Save"));
    ShellEvents::ShowStatus(QString());
    return true;
}

void frmInline::mnuSave()
{
    // An edit still open in the grid goes into the recordset first.
    dg->EndEdit();
    try {
        if (m_rs && m_rs->State() == ado::adStateOpen && m_rs->EditMode() != ado::adEditNone)
            m_rs->Update();
    } catch (const rt::Error &) {
    }
    SaveChanges();
}

frmInline::CloseAnswer frmInline::askClose()
{
    if (!m_changed)
        return CloseAnswer::Close;
    const int answer = rt::MsgBox(QStringLiteral("Changes have been made to this table and have not been saved.\r\n"
                                                 "Would you like to save before exiting?"),
                                  rt::vbYesNoCancel | rt::vbExclamation, QStringLiteral("Changes"));
    switch (answer) {
    case rt::vbCancel:
        return CloseAnswer::Stay;
    case rt::vbYes:
        return SaveChanges() ? CloseAnswer::Close : CloseAnswer::Stay;
    default:
        return CloseAnswer::Discard;
    }
}

void frmInline::discardEdits()
{
    if (m_rs && m_rs->State() == ado::adStateOpen)
        m_rs->CancelBatch(ado::adAffectAll);
    m_changed = false;
}

bool frmInline::Form_QueryUnload()
{
    try {
        const CloseAnswer answer = askClose();
        if (answer == CloseAnswer::Discard)
            discardEdits();
        return answer != CloseAnswer::Stay;
    } catch (const rt::Error &e) {
        rt::MsgBox(e.Description(), rt::vbExclamation, QStringLiteral("Error"));
        return false;
    }
}

// Asked with the other windows before any closes: a discard waits for the
// close itself, so that a Cancel in a later window leaves the edits here.
bool frmInline::QueryClose()
{
    try {
        m_closeAnswer = askClose();
    } catch (const rt::Error &e) {
        rt::MsgBox(e.Description(), rt::vbExclamation, QStringLiteral("Error"));
        m_closeAnswer = CloseAnswer::Stay;
    }
    return *m_closeAnswer != CloseAnswer::Stay;
}

void frmInline::closeEvent(QCloseEvent *event)
{
    if (const auto answer = std::exchange(m_closeAnswer, std::nullopt); answer && *answer != CloseAnswer::Stay) {
        // The edits go with the window: a failure to drop them changes nothing.
        if (*answer == CloseAnswer::Discard)
            rt::SkipErrors({[this] { discardEdits(); }});
        event->accept();
        return;
    }
    if (Form_QueryUnload())
        event->accept();
    else
        event->ignore();
}
