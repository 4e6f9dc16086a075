#include "editor/frmSQL.h"

#include "editor/modDataShape.h"
#include "platform/ado/Connection.h"
#include "frame/modSkin.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Strings.h"
#include "shell/modMain.h"
#include "viewers/frmHirarchy.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// A long run gives the event loop a turn after this long (milliseconds), so
// the window paints, takes the user's keys and clicks and can be closed.
constexpr qint64 kRunSliceMs = 25;
const QString kCrLf = QStringLiteral("\r\n");
const QString kLogGroup = QStringLiteral("LOG");
// The log shows this many characters of a statement.
constexpr int kLoggedStatementLength = 25;

QString affectedLine(const QString &statement, qint64 count)
{
    QString line = statement.left(kLoggedStatementLength);
    line += statement.size() > kLoggedStatementLength ? QStringLiteral("... ") : QStringLiteral(" ");
    line += QString::number(count) + QStringLiteral(" record");
    if (count != 1)
        line += QLatin1Char('s');
    return line + QStringLiteral(" have been affected");
}

// Only blanks make a blank line; a Tab is text.
bool isBlank(const QString &line)
{
    return rt::Trim(line).isEmpty();
}

} // namespace

QString frmSQL::GetCurrentBlock() const
{
    const QString text = txtSQL->Text();
    if (text.isEmpty())
        return {};
    const QStringList lines = text.split(kCrLf);
    const int caretLine = int(modMain::CountOccurrences(text.left(int(txtSQL->SelStart())), kCrLf));
    int first = qBound(0, caretLine, int(lines.size()) - 1);
    int last = first;
    while (first > 0 && !isBlank(lines.at(first)))
        --first;
    while (last < lines.size() - 1 && !isBlank(lines.at(last)))
        ++last;
    return lines.mid(first, last - first + 1).join(kCrLf);
}

QString frmSQL::GetSQLText() const
{
    QString found;
    rt::SkipErrors({[&] {
        if (txtSQL->SelLength() != 0) {
            found = txtSQL->Text().mid(int(txtSQL->SelStart()), int(txtSQL->SelLength()));
            return;
        }
        found = GetCurrentBlock();
        QString stripped = found;
        stripped.remove(kCrLf);
        if (isBlank(stripped))
            found = txtSQL->Text();
    }});
    return found;
}

void frmSQL::ClearLog()
{
    m_pendingLog.clear();
    rt::SkipErrors({[this] {
        if (ctl::ExplorerBar *eb = explorerBar())
            eb->RemoveGroup(kLogGroup);
    }});
}

void frmSQL::PrepareLogBar()
{
    rt::SkipErrors({[this] {
        ctl::ExplorerBar *eb = explorerBar();
        if (!eb)
            return;
        eb->SetRedraw(false);
        ctl::ExplorerBarGroup *group = eb->Group(kLogGroup);
        if (!group)
            group = eb->AddGroup(kLogGroup, QStringLiteral("Log"));
        group->SetBackgroundPicture(picLogWM->pixmap());
        modSkin::SkinBar(group);
        eb->SetRedraw(true);
    }});
}

// During a slice of a run the lines wait and go to the log together at the
// slice's end: the waits for the server inside each statement then have no
// log to lay out and paint, line by line.
void frmSQL::AddLogEntry(const QString &text)
{
    m_pendingLog.append(text);
    if (!m_inRunSlice)
        flushLog();
}

void frmSQL::flushLog()
{
    const QStringList lines = std::exchange(m_pendingLog, {});
    rt::SkipErrors({[&] {
        ctl::ExplorerBar *eb = explorerBar();
        ctl::ExplorerBarGroup *group = eb ? eb->Group(kLogGroup) : nullptr;
        if (!group || lines.isEmpty())
            return;
        eb->SetRedraw(false);
        for (const QString &line : lines)
            group->AddLine(line);
        modSkin::SkinBarItem(group->Lines());
        group->Lines()->installEventFilter(this);
        eb->SetRedraw(true);
    }});
}

// A statement that changes data runs at once; the log tells how many rows it
// touched, or the driver's message when it failed.
void frmSQL::executeAltering(const QString &statement)
{
    try {
        qint64 affected = 0;
        modMain::gConn->Execute(statement, &affected, ado::adOptionUnspecified);
        AddLogEntry(affectedLine(statement, affected));
    } catch (const rt::Error &e) {
        AddLogEntry(QStringLiteral("Error: ") + e.Description());
        unsetCursor();
        rt::Beep();
        throw;
    }
    rt::Beep();
}

frmHirarchy *frmSQL::resultWindowFor(bool reuse)
{
    frmHirarchy *window = nullptr;
    if (reuse) {
        if (!ResultWindow)
            ResultWindow = new frmHirarchy;
        window = ResultWindow;
    } else {
        window = new frmHirarchy;
    }
    window->KillOnError = false;
    return window;
}

void frmSQL::sendToResultWindow(frmHirarchy *window, const QString &statement)
{
    window->mfg->Clear();
    window->CallerSQLForm = this;
    // F5 in the result window runs the editor's text again, although the
    // editor, no longer the active window, has locked its Run button.
    connect(window, &frmHirarchy::RunRequested, this, &frmSQL::rerunFromResultWindow, Qt::UniqueConnection);
    window->AppendMessage(QStringLiteral("GO"), QStringLiteral("Log"), true);
    window->AppendMessage(statement, QStringLiteral("Log"), true);
    window->ShowRec(statement, modMain::gConn, QStringLiteral("SQL Result: ") + ConnName);
}

// Asks once before a text that changes data runs; a Yes shows the log. Each
// statement is asked about too, so that no statement that the run executes as
// altering has gone unasked, however the quotes of the whole text read.
bool frmSQL::confirmAltering(const QString &text, const QStringList &statements)
{
    bool altering = modDataShape::IsAlteringSQL(text);
    for (qsizetype i = 0; !altering && i < statements.size(); ++i)
        altering = modDataShape::IsAlteringSQL(statements.at(i));
    if (!altering)
        return true;
    const int answer = rt::MsgBox(QStringLiteral("This SQL statement(s) may alter the data or structure of the "
                                                 "database. Are you sure you want to continue?"),
                                  rt::vbYesNo | rt::vbExclamation, QStringLiteral("SQL"));
    if (answer == rt::vbNo)
        return false;
    PrepareLogBar();
    return true;
}

// One statement of RunSQL: an altering one runs at once, any other goes to a
// result window.
void frmSQL::runStatement(const QString &statement, bool single)
{
    if (modDataShape::IsAlteringSQL(statement)) {
        executeAltering(statement);
        return;
    }
    const bool reuse = !MultiWindow && single;
    frmHirarchy *window = resultWindowFor(reuse);
    showChild(window);
    if (reuse) {
        if (QMdiSubWindow *mine = subWindow())
            mine->showNormal();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            sub->showNormal();
        if (SplitWindow && mdiArea()) {
            const QSize inner = mdiArea()->viewport()->size();
            const int half = inner.height() / 2;
            if (QMdiSubWindow *mine = subWindow())
                mine->setGeometry(0, 0, inner.width(), half);
            if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
                sub->setGeometry(0, half, inner.width(), half);
        }
    } else if (MultiWindow) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            sub->showMinimized();
        else
            window->showMinimized();
    }
    sendToResultWindow(window, statement);
}

// One statement of RunSQL_Trans: results always go to a window of their own.
void frmSQL::runStatementInTransaction(const QString &statement)
{
    if (modDataShape::IsAlteringSQL(statement)) {
        executeAltering(statement);
        return;
    }
    frmHirarchy *window = resultWindowFor(false);
    showChild(window);
    sendToResultWindow(window, statement);
}

// The common start of both runs: the plain run takes what GetSQLText finds,
// the transaction run the whole text. One text runs at a time; while a run
// is under way, another start does nothing.
bool frmSQL::beginRun(bool transaction)
{
    if (m_run)
        return true;
    // The first slice counts from here: reading and splitting a long text
    // takes its share of the time before the event loop turns again.
    QElapsedTimer started;
    started.start();
    ClearLog();
    if (!modMain::IsConnected(false))
        return true;
    const QString text = transaction ? txtSQL->Text() : GetSQLText();
    if (isBlank(text))
        return true;
    int last = -1;
    const QStringList statements = modDataShape::SplitStatements(text, last);
    if (!confirmAltering(text, statements))
        return true;
    auto run = std::make_shared<PendingRun>();
    run->statements = statements;
    run->transaction = transaction;
    run->connection = modMain::gConn;
    if (transaction) {
        try {
            run->connection->BeginTrans();
        } catch (const rt::Error &e) {
            failTransaction(e, *run);
            return false;
        }
    }
    m_run = std::move(run);
    runSlice(started);
    // A run that goes on from the event loop reports its end with RunFinished.
    return m_run ? true : m_lastRunResult;
}

void frmSQL::failTransaction(const rt::Error &error, PendingRun &run)
{
    flushLog();
    unsetCursor();
    rt::MsgBox(error.Description() + kCrLf + QStringLiteral("Will now atempt to rollback."),
               rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Error"));
    rt::SkipErrors({[&] { run.connection->RollbackTrans(); }});
    run.result = false;
}

// Runs statements until the slice of time is spent, then lets the event loop
// turn (painting, the user's keys and clicks, a close) before the next slice.
void frmSQL::continueRun()
{
    QElapsedTimer slice;
    slice.start();
    runSlice(slice);
}

// A slice runs at least one statement, however long what came before it took.
void frmSQL::runSlice(const QElapsedTimer &slice)
{
    if (!m_run || m_inRunSlice)
        return;
    m_inRunSlice = true;
    bool first = true;
    while (m_run && m_run->next < m_run->statements.size() && (first || slice.elapsed() < kRunSliceMs)) {
        first = false;
        if (modMain::gConn != m_run->connection) {
            // Another connection was opened meanwhile: the rest of the text
            // was meant for the old one.
            stopRun();
            break;
        }
        // Held for the statement: a stop meanwhile drops the run, not this.
        const std::shared_ptr<PendingRun> held = m_run;
        PendingRun &run = *held;
        const QString statement = run.statements.at(run.next++);
        try {
            if (run.transaction)
                runStatementInTransaction(statement);
            else
                runStatement(statement, run.statements.size() == 1);
        } catch (const rt::Error &e) {
            if (m_run != held)
                break; // stopped meanwhile; the stop has ended the transaction
            if (run.transaction) {
                failTransaction(e, run);
                run.next = int(run.statements.size());
                break;
            }
            run.result = false;
            unsetCursor();
        }
    }
    m_inRunSlice = false;
    flushLog();
    if (!m_run)
        return;
    if (m_run->next < m_run->statements.size()) {
        m_runTimer.start();
        return;
    }
    const std::shared_ptr<PendingRun> held = m_run;
    PendingRun &run = *held;
    if (run.transaction && run.result) {
        // Committed right after the last statement was handed on; result
        // windows may still be reading theirs.
        try {
            run.connection->CommitTrans();
        } catch (const rt::Error &e) {
            failTransaction(e, run);
        }
    }
    m_lastRunResult = run.result;
    m_run.reset();
    emit RunFinished(m_lastRunResult);
}

// Stops a run between two statements. What ran outside a transaction stays
// done; a transaction that had not finished is rolled back, as if it had
// failed.
void frmSQL::stopRun()
{
    m_runTimer.stop();
    if (!m_run)
        return;
    const std::shared_ptr<PendingRun> run = std::move(m_run);
    flushLog();
    if (run->transaction)
        rt::SkipErrors({[&] { run->connection->RollbackTrans(); }});
    m_lastRunResult = false;
    emit RunFinished(false);
}

bool frmSQL::Running() const
{
    return m_run != nullptr;
}

bool frmSQL::RunSQL()
{
    return runButtonEnabled() ? beginRun(false) : true;
}

void frmSQL::rerunFromResultWindow()
{
    beginRun(false);
}

bool frmSQL::RunSQL_Trans()
{
    return runButtonEnabled() ? beginRun(true) : true;
}
