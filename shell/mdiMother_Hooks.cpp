// The hooks and window makers through which rooms that do not link one
// another reach each other's windows, registered once at start-up.

#include "shell/mdiMother.h"

#include "designer/DiagramWindows.h"
#include "designer/frmJoin.h"
#include "designer/frmSQLWizzard.h"
#include "editor/BoxFind.h"
#include "editor/FindDialogHook.h"
#include "editor/ObjectMenuHook.h"
#include "editor/frmScriptMask.h"
#include "platform/runtime/Dialogs.h"
#include "shell/frmAni.h"
#include "transfer/TransferWindows.h"
#include "viewers/RegisterWindows.h"
#include "viewers/frmTextOutput.h"
#include "viewers/modDataShapeBuilders.h"

#include <QMenu>
#include <QPointer>

void mdiMother::registerRoomHooks()
{
    // The result windows use the editor's find dialog, and the main window
    // opens the table editor through its maker.
    RegisterFindDialog();
    viewers::RegisterWindows();
    // The data-shape builders ask for the relating fields through the join
    // dialog, which lives in a room the result windows do not link.
    modDataShape::setJoinAsker([](const QString &parent, const QString &parentName, const QString &child,
                                  const QString &childName, modDataShape::JoinChoice &choice) {
        return frmJoin::AskFields(parent, parentName, child, childName, choice.parentField, choice.childField);
    });
    // The editor opens the query designer, which lives in a room it does not link.
    frmSQLWizzard::RegisterMaker();
    // The text window finds and replaces with the editor's routine.
    frmTextOutput::SetFindRoutine(&boxfind::FindInTextBox);
    // The editor's object tree offers this window's Tables, Views and
    // Procedures menus over its nodes, with the node's name in their Tag.
    objectmenus::SetPopper([self = QPointer<mdiMother>(this)](const QString &menuName, const QString &tagName,
                                                             const QString &object, const QPoint &globalPos) {
        if (!self)
            return;
        if (!tagName.isEmpty())
            self->SetTag(tagName, object);
        if (QMenu *menu = self->Menu(menuName))
            rt::PopupMenu(*menu, globalPos);
    });
    // The import and transfer dialogs show the main window's status window.
    transfer::RegisterWindows([this](QWidget *) { return new frmAni(this); });
    frmScriptMask::RegisterMaker();
    // The diagram and table relationships windows.
    diagrams::RegisterWindows();
}
