#include "viewers/RegisterWindows.h"

#include "frame/WindowMakers.h"
#include "session_state/ShellEvents.h"
#include "viewers/ShowChildWindow.h"
#include "viewers/frmInline.h"

namespace viewers {

void RegisterWindows()
{
    frame::windowMakers().inlineEditor = [](const QString &table) {
        ShellEvents::ShowStatus(QStringLiteral("Loading..."));
        auto *editor = new frmInline;
        ShowChildWindow(editor);
        editor->SetSource(table);
        ShellEvents::ShowStatus(QString());
    };
}

} // namespace viewers
