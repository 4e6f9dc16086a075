#include "editor/frmSQL.h"

#include "editor/modDataShape.h"
#include "platform/ado/Connection.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Strings.h"
#include "shell/modMain.h"
#include "viewers/frmHirarchy.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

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
    rt::SkipErrors({[this] {
        if (ExplorerBar *eb = explorerBar())
            eb->RemoveGroup(kLogGroup);
    }});
}

void frmSQL::PrepareLogBar()
{
    rt::SkipErrors({[this] {
        ExplorerBar *eb = explorerBar();
        if (!eb)
            return;
        eb->SetRedraw(false);
        if (!eb->Group(kLogGroup))
            eb->AddGroup(kLogGroup, QStringLiteral("Log"));
        eb->SetRedraw(true);
    }});
}

void frmSQL::AddLogEntry(const QString &text)
{
    rt::SkipErrors({[&] {
        ExplorerBar *eb = explorerBar();
        ExplorerBarGroup *group = eb ? eb->Group(kLogGroup) : nullptr;
        if (!group)
            return;
        eb->SetRedraw(false);
        group->AddItem(QString(), text);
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
    window->AppendMessage(QStringLiteral("GO"), QStringLiteral("Log"), true);
    window->AppendMessage(statement, QStringLiteral("Log"), true);
    window->ShowRec(statement, modMain::gConn, QStringLiteral("SQL Result: ") + ConnName);
}

// Asks once before a text that changes data runs; a Yes shows the log.
bool frmSQL::confirmAltering(const QString &text)
{
    if (!modDataShape::IsAlteringSQL(text))
        return true;
    const int answer = rt::MsgBox(QStringLiteral("This SQL statement(s) may alter the data or structure of the "
                                                 "database. Are you sure you want to continue?"),
                                  rt::vbYesNo | rt::vbExclamation, QStringLiteral("SQL"));
    if (answer == rt::vbNo)
        return false;
    PrepareLogBar();
    return true;
}

bool frmSQL::RunSQL()
{
    bool result = true;
    ClearLog();
    if (!modMain::IsConnected(false))
        return result;
    const QString text = GetSQLText();
    if (isBlank(text))
        return result;
    if (!confirmAltering(text))
        return result;
    int last = -1;
    const QStringList statements = modDataShape::SplitStatements(text, last);
    for (const QString &statement : statements) {
        try {
            if (modDataShape::IsAlteringSQL(statement)) {
                executeAltering(statement);
                continue;
            }
            const bool reuse = !MultiWindow && last == 0;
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
        } catch (const rt::Error &) {
            result = false;
            unsetCursor();
        }
    }
    return result;
}

bool frmSQL::RunSQL_Trans()
{
    ClearLog();
    if (!modMain::IsConnected(false))
        return true;
    const QString text = txtSQL->Text();
    if (isBlank(text))
        return true;
    if (!confirmAltering(text))
        return true;
    try {
        int last = -1;
        const QStringList statements = modDataShape::SplitStatements(text, last);
        modMain::gConn->BeginTrans();
        for (const QString &statement : statements) {
            if (modDataShape::IsAlteringSQL(statement)) {
                executeAltering(statement);
                continue;
            }
            frmHirarchy *window = resultWindowFor(false);
            showChild(window);
            sendToResultWindow(window, statement);
        }
        modMain::gConn->CommitTrans();
    } catch (const rt::Error &e) {
        unsetCursor();
        rt::MsgBox(e.Description() + kCrLf + QStringLiteral("Will now atempt to rollback."),
                   rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Error"));
        rt::SkipErrors({[] { modMain::gConn->RollbackTrans(); }});
        return false;
    }
    return true;
}
