#include "viewers/RegisterWindows.h"

#include "frame/WindowMakers.h"
#include "session_state/ShellEvents.h"
#include "viewers/ShowChildWindow.h"
#include "viewers/frmInline.h"

namespace viewers {

void RegisterWindows()
{
    frame::windowMakers().inlineEditor = [](const QString &table) {
        emit ShellEvents::instance().StatusText(QStringLiteral("Loading..."));
        auto *editor = new frmInline;
        ShowChildWindow(editor);
        editor->SetSource(table);
        emit ShellEvents::instance().StatusText(QString());
    };
}

} // namespace viewers
