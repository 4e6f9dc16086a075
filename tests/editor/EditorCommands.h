#pragma once

// The three commands that read an editor's text against the database (F5,
// F7 and the plan button), pressed as a user does in the main window, and
// the output windows they leave.

#include "editor/frmSQL.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/RichTextBox.h"
#include "shell/mdiMother.h"
#include "tests/shell/ShellFixture.h"
#include "viewers/frmTextOutput.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>

namespace editortest {

enum class Command { Run, Check, Plan };

inline void press(mdiMother &window, frmSQL *editor, Command command)
{
    window.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(editor->parentWidget()));
    editor->txtSQL->setFocus();
    if (command == Command::Plan) {
        QAction *action = window.cb->Button(QStringLiteral("SQLExplain"))->Action();
        QTest::mouseClick(window.cb->Strip()->widgetForAction(action), Qt::LeftButton);
    } else {
        QTest::keyClick(editor->txtSQL, command == Command::Run ? Qt::Key_F5 : Qt::Key_F7);
    }
}

// What the text windows of the main window show, one after the other.
inline QString logText(mdiMother &window)
{
    QString text;
    for (frmTextOutput *log : shelltest::windowsOf<frmTextOutput>(window))
        text += log->txtResult->Text();
    return text;
}

// Closes every child window but the editors.
inline void closeOutputs(mdiMother *window)
{
    if (!window)
        return;
    for (QMdiSubWindow *sub : window->mdiArea()->subWindowList())
        if (!qobject_cast<frmSQL *>(sub->widget()))
            sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace editortest
