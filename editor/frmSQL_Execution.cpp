#include "editor/frmSQL.h"

#include "sql_text/StatementGrammar.h"
#include "sql_text/modDataShape.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "frame/modSkin.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Strings.h"
#include "session_state/modMain.h"
#include "viewers/frmHirarchy.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QThread>
#include <QMdiSubWindow>

namespace {

// A long run gives the event loop a turn after this long (milliseconds), so
// the window paints, takes the user's keys and clicks and can be closed.
constexpr qint64 kRunSliceMs = 25;
// The server's share of a slice that the work before it has already spent.
constexpr qint64 kServerBudgetMs = 5;
// How many statements that change data go to the server in one call, at
// least and at most; in between, about twice what the last call had time for.
constexpr int kShortestStretch = 16;
constexpr int kLongestStretch = 8192;
const QString kLogGroup = QStringLiteral("LOG");
// While a run goes on, its log lines reach the side bar at most this often
// (milliseconds): each time the bar takes them it is laid out and painted
// again, which costs more than the statements of a short slice.
constexpr qint64 kLogFlushMs = 100;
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

bool isCancel(const rt::Error &error)
{
    return error.Number() == ado::ErrorNumber::Cancelled;
}

// Only blanks make a blank line; a Tab is text.
bool isBlank(const QString &line)
{
    return rt::Trim(line).isEmpty();
}

// The editors whose runs may still be under way (those that started one).
QList<QPointer<frmSQL>> &runningEditors()
{
    static QList<QPointer<frmSQL>> editors;
    return editors;
}

// A text at least this long is split and looked through away from the
// window's thread: for a script of tens of thousands of statements that
// takes longer than the window may stand still.
constexpr qsizetype kPrepareAwayChars = 1000000;

} // namespace

// What a text's run needs before its first statement, found on any thread:
// its statements (the blocks the run sends), and what can be told without
// the session about whether it changes anything.
frmSQL::PreparedRun frmSQL::prepareRun(const QString &text, const sqlgrammar::Reading &reading)
{
    PreparedRun prepared;
    int last = -1;
    prepared.statements = modDataShape::SplitStatements(text, last, reading);
    prepared.verdict = sqlgrammar::AlteringWithoutSession(text, prepared.statements, reading);
    return prepared;
}

// Another editor's run on the connection that a run of this kind may not
// share: a transaction takes in every statement on its connection until it
// ends, so that its rollback would undo them too. Runs without one share
// the connection as before.
bool frmSQL::connectionHeldByAnotherRun(bool transaction) const
{
    auto &editors = runningEditors();
    editors.removeIf([](const QPointer<frmSQL> &editor) { return !editor || !editor->m_run; });
    for (const QPointer<frmSQL> &editor : std::as_const(editors)) {
        if (editor == this || editor->m_run->connection != modMain::gConn)
            continue;
        if (transaction || editor->m_run->transaction)
            return true;
    }
    return false;
}

QString frmSQL::GetCurrentBlock() const
{
    return GetCurrentBlock(sqlgrammar::Reading(sqlgrammar::CurrentDbms()));
}

QString frmSQL::GetCurrentBlock(const sqlgrammar::Reading &reading) const
{
    const QString text = txtSQL->Text();
    const auto [from, length] = currentBlock(text, reading);
    return text.mid(from, length);
}

// Where the statement under the caret lies in the text: the lines around
// the caret's up to a blank line on either side.
std::pair<qsizetype, qsizetype> frmSQL::currentBlock(const QString &text, const sqlgrammar::Reading &reading) const
{
    if (text.isEmpty())
        return {0, 0};
    const QStringList lines = text.split(rt::vbCrLf);
    // A blank line inside a literal, a comment or a body of statements (a
    // function's, a trigger's) is part of the statement around it, as the
    // session reads the text.
    const QList<SqlSpan> spans = sqlgrammar::Spans(text, reading);
    QVector<bool> bounds(lines.size(), false);
    QVector<qsizetype> starts(lines.size(), 0);
    qsizetype lineStart = 0;
    qsizetype span = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        while (span < spans.size() && spans.at(span).end <= lineStart)
            ++span;
        const bool inside = span < spans.size() && spans.at(span).kind != SqlSpan::Code &&
                            spans.at(span).begin < lineStart;
        bounds[i] = isBlank(lines.at(i)) && !inside;
        starts[i] = lineStart;
        lineStart += lines.at(i).size() + rt::vbCrLf.size();
    }
    const int caretLine = int(modMain::CountOccurrences(text.left(int(txtSQL->SelStart())), rt::vbCrLf));
    int first = qBound(0, caretLine, int(lines.size()) - 1);
    int last = first;
    while (first > 0 && !bounds.at(first))
        --first;
    while (last < lines.size() - 1 && !bounds.at(last))
        ++last;
    return {starts[first], starts[last] + lines.at(last).size() - starts[first]};
}

QString frmSQL::GetSQLText() const
{
    return GetSQLText(sqlgrammar::Reading(sqlgrammar::CurrentDbms()));
}

QString frmSQL::GetSQLText(const sqlgrammar::Reading &reading) const
{
    QString found;
    rt::SkipErrors({[&] {
        const QString text = txtSQL->Text();
        if (txtSQL->SelLength() != 0) {
            found = asFileHolds(text, int(txtSQL->SelStart()), int(txtSQL->SelLength()), reading);
            return;
        }
        const auto [from, length] = currentBlock(text, reading);
        QString stripped = text.mid(from, length);
        stripped.remove(rt::vbCrLf);
        found = isBlank(stripped) ? asFileHolds(text, 0, text.size(), reading)
                                  : asFileHolds(text, from, length, reading);
    }});
    return found;
}

// The editor shows a line separator of the file (U+2028, U+2029) as a line
// break and holds it as CR LF. Inside a literal or a quoted name it is part
// of the value or the name, and the statement carries it as the file holds
// it; between words it stays the line break the editor shows.
QString frmSQL::asFileHolds(const QString &text, qsizetype from, qsizetype length,
                            const sqlgrammar::Reading &reading) const
{
    from = qBound<qsizetype>(0, from, text.size());
    const qsizetype end = qBound<qsizetype>(from, from + length, text.size());
    const QString &read = QueryFileForm.readText;
    if (!read.contains(QChar::LineSeparator) && !read.contains(QChar::ParagraphSeparator))
        return text.mid(from, end - from);
    const QString file = rt::TextWithFileBreaks(text, QueryFileForm);
    const QList<SqlSpan> spans = sqlgrammar::Spans(text, reading);
    QString out;
    out.reserve(end - from);
    qsizetype span = 0;
    for (qsizetype i = 0, j = 0; i < end;) {
        const bool crLf = text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        if (!crLf) {
            // The file's text differs from the editor's only at line breaks.
            if (j >= file.size() || file.at(j) != text.at(i))
                return text.mid(from, end - from);
            if (i >= from)
                out += text.at(i);
            ++i;
            ++j;
            continue;
        }
        if (j >= file.size())
            return text.mid(from, end - from);
        const QChar held = file.at(j);
        const qsizetype fileBreak =
            held == QLatin1Char('\r') && j + 1 < file.size() && file.at(j + 1) == QLatin1Char('\n') ? 2 : 1;
        if (i >= from && i + 1 < end) {
            while (span < spans.size() && spans.at(span).end <= i)
                ++span;
            const bool quoted = span < spans.size() && spans.at(span).kind == SqlSpan::Quoted && spans.at(span).begin < i;
            if (quoted && (held == QChar::LineSeparator || held == QChar::ParagraphSeparator))
                out += held;
            else
                out += rt::vbCrLf;
        } else if (i >= from) {
            out += text.at(i);
        }
        i += 2;
        j += fileBreak;
    }
    return out;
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

// Statements that change data run at once; the log tells how many rows each
// touched, or the driver's message when it failed. A stretch of them goes to
// the server in one call that runs as many as the slice's time allows, and
// their log lines and beeps come back together. Returns how many ran; in a
// transaction the first failure ends the stretch and is thrown, after its
// line is logged.
int frmSQL::executeAltering(PendingRun &run, int end, qint64 budgetMs)
{
    const QStringList stretch = run.statements.mid(run.next, end - run.next);
    QVector<ado::StatementOutcome> outcomes;
    try {
        outcomes = run.connection->ExecuteEach(stretch, run.transaction, int(budgetMs));
    } catch (const rt::Error &e) {
        // The call failed as a whole (the connection closed, the server
        // went away): the stretch's first statement failed with it.
        outcomes = {ado::StatementOutcome{-1, e}};
    }
    int beeps = 0;
    std::optional<rt::Error> failure;
    for (qsizetype i = 0; i < outcomes.size() && i < stretch.size(); ++i) {
        const ado::StatementOutcome &outcome = outcomes.at(i);
        ++beeps;
        if (!outcome.error) {
            AddLogEntry(affectedLine(stretch.at(i), outcome.recordsAffected));
            continue;
        }
        AddLogEntry(QStringLiteral("Error: ") + outcome.error->Description());
        unsetCursor();
        // A statement the user cancelled ends its run: what comes after it
        // was meant to follow it.
        if (run.transaction || isCancel(*outcome.error)) {
            failure = outcome.error;
            break;
        }
        run.result = false;
    }
    rt::Beep(beeps);
    if (failure)
        throw *failure;
    return beeps;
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

// Asks once before a text that changes data runs; a Yes shows the log.
bool frmSQL::confirmAltering(bool altering)
{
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

// A statement of RunSQL that does not change data: it goes to a result
// window.
void frmSQL::runStatement(const QString &statement, bool single)
{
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

// A statement of RunSQL_Trans that does not change data: its result always
// goes to a window of its own.
void frmSQL::runStatementInTransaction(const QString &statement)
{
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
    if (connectionHeldByAnotherRun(transaction)) {
        rt::MsgBox(QStringLiteral("Another SQL window is still running statements on this connection, and "
                                  "a transaction would share them. Run this again when that run has finished."),
                   rt::vbOKOnly | rt::vbExclamation, QStringLiteral("SQL"));
        return false;
    }
    // The session's own dialect, read before the text is.
    const sqlgrammar::Reading reading = sqlgrammar::SessionReading(*modMain::gConn);
    const QString whole = transaction ? txtSQL->Text() : QString();
    const QString text = transaction ? asFileHolds(whole, 0, whole.size(), reading) : GetSQLText(reading);
    if (isBlank(text))
        return true;
    auto run = std::make_shared<PendingRun>();
    run->transaction = transaction;
    run->connection = modMain::gConn;
    run->reading = reading;
    if (text.size() < kPrepareAwayChars) {
        const std::optional<bool> ended = startRun(run, prepareRun(text, run->reading), started);
        // A run that goes on from the event loop reports its end with RunFinished.
        return ended ? *ended : (m_run ? true : m_lastRunResult);
    }
    // A long text is split and looked through on a thread of its own while
    // the window keeps turning; the run is under way (and holds its
    // connection) from here, and the question comes once that is done.
    m_run = run;
    if (!runningEditors().contains(this))
        runningEditors().append(this);
    auto prepared = std::make_shared<PreparedRun>();
    QThread *worker =
        QThread::create([text, prepared, reading = run->reading] { *prepared = prepareRun(text, reading); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, run, prepared] {
        if (m_run != run)
            return; // stopped meanwhile
        m_run.reset();
        QElapsedTimer resumed;
        resumed.start();
        if (const std::optional<bool> ended = startRun(run, std::move(*prepared), resumed)) {
            m_lastRunResult = *ended;
            emit RunFinished(*ended);
        }
    });
    worker->start();
    return true;
}

// Asks before a text that changes data runs, opens the transaction and runs
// the first slice. Returns the run's result when it ended before its first
// statement; none when the statements run, whose end RunFinished tells.
std::optional<bool> frmSQL::startRun(const std::shared_ptr<PendingRun> &run, PreparedRun prepared,
                                     const QElapsedTimer &started)
{
    // What the tests without the session left open, the session decides.
    const bool altering =
        sqlgrammar::SessionSaysAltering(*run->connection, prepared.statements, prepared.verdict, run->reading);
    if (!confirmAltering(altering))
        return true;
    run->statements = std::move(prepared.statements);
    if (run->transaction) {
        try {
            run->connection->BeginTrans();
        } catch (const rt::Error &e) {
            failTransaction(e, *run);
            return false;
        }
        run->transactionOpen = true;
        run->hold = std::make_unique<modMain::TransactionHold>(this, run->connection);
    }
    run->input = std::make_unique<rt::InputHold>(rt::InputHold::What::Keys);
    m_run = run;
    if (!runningEditors().contains(this))
        runningEditors().append(this);
    runSlice(started);
    return std::nullopt;
}

void frmSQL::failTransaction(const rt::Error &error, PendingRun &run)
{
    flushLog();
    unsetCursor();
    rt::MsgBox(error.Description() + rt::vbCrLf + QStringLiteral("Will now atempt to rollback."),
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

// Where the stretch of statements that change data starting at the run's
// next statement ends, at most run.stretch long; the next statement itself
// when it does not change data.
int frmSQL::alteringStretchEnd(PendingRun &run) const
{
    int end = run.next;
    const int last = int(qMin<qsizetype>(run.statements.size(), qsizetype(run.next) + run.stretch));
    if (run.altering.size() < last)
        run.altering.resize(run.statements.size(), -1);
    while (end < last) {
        qint8 &altering = run.altering[end];
        if (altering < 0)
            altering = modDataShape::IsAlteringCode(run.statements.at(end), run.reading) ? 1 : 0;
        if (!altering)
            break;
        ++end;
    }
    return end;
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
        try {
            const int end = alteringStretchEnd(run);
            if (end > run.next) {
                const qint64 budget = qMax(kServerBudgetMs, kRunSliceMs - slice.elapsed());
                const int ran = executeAltering(run, end, budget);
                // The next stretch asks for about what fitted in this one.
                run.stretch = ran < end - run.next ? qMax(kShortestStretch, 2 * ran)
                                                   : qMin(kLongestStretch, 2 * run.stretch);
                run.next += ran;
                continue;
            }
            const QString statement = run.statements.at(run.next++);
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
            if (isCancel(e)) {
                run.next = int(run.statements.size());
                break;
            }
        }
    }
    m_inRunSlice = false;
    const bool more = m_run && m_run->next < m_run->statements.size();
    if (!more || !m_sinceLogFlush.isValid() || m_sinceLogFlush.elapsed() >= kLogFlushMs) {
        flushLog();
        m_sinceLogFlush.start();
    }
    if (!m_run)
        return;
    if (more) {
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
    run.hold.reset();
    m_lastRunResult = run.result;
    m_run.reset();
    run.input.reset();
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
    if (run->transactionOpen)
        rt::SkipErrors({[&] { run->connection->RollbackTrans(); }});
    run->hold.reset();
    run->input.reset();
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
