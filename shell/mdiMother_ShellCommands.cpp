// The File, Tools and Help commands that concern the saved connections and
// the program itself: deleting a connection, showing and composing
// connection strings, the About box, help, the query-file association and
// the options window.

#include "shell/mdiMother.h"

#include "platform/controls/ExplorerBar.h"
#include "platform/runtime/Desktop.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "session_state/ConnectionString.h"
#include "shell/SqlEditorHook.h"
#include "shell/basFileExtention.h"
#include "shell/frmAbout.h"
#include "shell/frmOptions.h"
#include "session_state/modMain.h"
#include "viewers/frmTextOutput.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
const QString kHelpFile = QStringLiteral("QW.html");
} // namespace

void mdiMother::connectShellCommands()
{
    struct Command {
        const char *item;
        void (mdiMother::*handler)();
    };
    static const Command kCommands[] = {
        {"mnuDeleteConn", &mdiMother::mnuDeleteConn_Click},
        {"mnuViewCS", &mdiMother::mnuViewCS_Click},
        {"mnuGenCS", &mdiMother::mnuGenCS_Click},
        {"mnuAboutUS", &mdiMother::mnuAboutUS_Click},
        {"mnuShowHelp", &mdiMother::mnuShowHelp_Click},
        {"mnuFileAssociation", &mdiMother::mnuFileAssociation_Click},
        {"mnuOptions", &mdiMother::mnuOptions_Click},
        {"mnuUpdates", &mdiMother::mnuUpdates_Click},
        {"mnuSuggestion", &mdiMother::mnuSuggestion_Click},
    };
    for (const Command &command : kCommands)
        if (QAction *item = MenuItem(QString::fromLatin1(command.item)))
            connect(item, &QAction::triggered, this, command.handler);
}

// F1 reaches the main window when the window with the focus leaves it; the
// SQL editor keeps it for its completion list.
void mdiMother::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (sqleditor::IsEditor(w))
                return QMainWindow::keyPressEvent(event);
        event->accept();
        mnuShowHelp_Click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void mdiMother::showTextWindow(const QString &text, const QString &caption)
{
    auto *window = new frmTextOutput;
    if (!caption.isEmpty())
        window->setWindowTitle(caption);
    window->SetText(frmTextOutput::EscapeRTF(text));
    showNewChild(window);
}

void mdiMother::mnuDeleteConn_Click()
{
    ctl::ExplorerBarGroup *connections = eb->Group(QStringLiteral("CONN"));
    if (!connections)
        return;
    ctl::ExplorerBarItem *item = connections->Item(Tag(QStringLiteral("mnuDeleteConn")));
    if (!item)
        return;
    modMain::gConns().Remove(item->Caption());
    connections->RemoveItem(item);
}

// The password is masked: the window's text can be saved to a file.
void mdiMother::mnuViewCS_Click()
{
    rt::SkipErrors({[this] {
        const auto entry = modMain::gConns().Item(Tag(QStringLiteral("mnuViewCS")));
        if (!entry)
            return;
        showTextWindow(connectionstring::MaskPasswordAsWritten(entry->Conn));
    }});
}

void mdiMother::mnuGenCS_Click()
{
    try {
        // Shown whole: the user composes it to use it elsewhere.
        showTextWindow(modMain::GetConnString(), QStringLiteral("Connection String"));
    } catch (const rt::Error &error) {
        rt::MsgBox(error.Description(), rt::vbExclamation | rt::vbOKOnly, QStringLiteral("Generate Connection String"));
    }
}

void mdiMother::mnuAboutUS_Click()
{
    frmAbout about(this);
    rt::ShowModal(about);
}

void mdiMother::mnuShowHelp_Click()
{
    const QString page = modMain::ProgramFile(kHelpFile);
    try {
        rt::OpenFile(page);
    } catch (const rt::Error &error) {
        // The page being there, the failure is that nothing could show it.
        const QString reason = QFileInfo::exists(page) ? QStringLiteral("no program to view it could be started")
                                                       : error.Description();
        rt::MsgBox(QStringLiteral("The help cannot be opened: ") + reason + QStringLiteral(" (") + page +
                       QLatin1Char(')'),
                   rt::vbExclamation | rt::vbOKOnly, QStringLiteral("Help"));
    }
}

void mdiMother::mnuFileAssociation_Click()
{
    if (rt::MsgBox(QStringLiteral("Are you sure you want all *.sql files to be associated with Quarrywell?"),
                   rt::vbYesNo | rt::vbExclamation, QStringLiteral("File Association")) == rt::vbYes)
        basFileExtention::RegisterSQLFileType();
}

void mdiMother::mnuOptions_Click()
{
    frmOptions options(ilsIcons, ilsTitles, this);
    rt::ShowModal(options);
}
