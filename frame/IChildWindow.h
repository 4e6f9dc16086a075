#pragma once

#include "frame/clsMenuSettings.h"

#include <QObject>
#include <QString>
#include <functional>

namespace ctl { class CommandBarButton; }
namespace ctl { class ExplorerBarItem; }
class QWidget;

// The commands the main window sends to its active MDI child. Every member
// does nothing unless the window overrides it, so the main window can send
// any command to any child: a child without the command is not affected.
// Windows implement it next to QWidget and name it in Q_INTERFACES; the main
// window reaches it with qobject_cast (see AsChildWindow).
class IChildWindow {
public:
    virtual ~IChildWindow() = default;

    // The flags this window hands to the main window when it is activated;
    // null for a window that hands over nothing (the main window then keeps
    // the flags it had).
    virtual MenuSettingsPtr MenuSettings() { return nullptr; }

    // Activation, called by the main window: first on the child that loses
    // the active state, then on the one that gains it.
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}

    // File menu and the result pop-up.
    virtual void mnuSave() {}
    virtual void mnuOpen() {}
    virtual void mnuPrint() {}
    virtual void SnapShot() {}
    // Edit menu (Replace sends mnuFind).
    virtual void mnuCopy() {}
    virtual void mnuCut() {}
    virtual void mnuPaste() {}
    virtual void mnuUndo() {}
    virtual void mnuSelectAll() {}
    virtual void mnuFind() {}
    // Diagram and chart menus.
    virtual void mnuAddTable() {}
    virtual void mnuChart() {}
    virtual void ChangeChartType(long ChartType) { Q_UNUSED(ChartType); }
    virtual void ChangeTitle() {}
    virtual void ChangeFootNote() {}
    // The result pop-up.
    virtual void mnuMax_Click() {}
    virtual void mnuMin_Click() {}
    virtual void mnuAvg_Click() {}
    virtual void mnuSum_Click() {}
    virtual void mnuClearLog() {}
    virtual void mnuEditData() {}
    // The parse pop-up (index 0 to 4) and the statement templates.
    virtual void Parse(int &intType) { Q_UNUSED(intType); }
    virtual void InsertString(const QString &strText) { Q_UNUSED(strText); }
    // The command bar's and the side bar's buttons that belong to the window.
    virtual void ToolBar(ctl::CommandBarButton *Button) { Q_UNUSED(Button); }
    virtual void DynaMenuItemClick(ctl::ExplorerBarItem *itm) { Q_UNUSED(itm); }
    // The refresh after another connection opened (windows tagged "1").
    virtual void SaveState() {}
    virtual void RefreshForm(const QString &NewConnName) { Q_UNUSED(NewConnName); }
    // Closing together with the others (the program quits): every window is
    // asked before any of them closes. QueryClose asks about unsaved work and
    // answers whether the window may close; that answer stands for its next
    // close. CloseCancelled: a later window kept the program open, so the
    // answer no longer stands and the window stays as it was.
    virtual bool QueryClose() { return true; }
    virtual void CloseCancelled() {}
};

#define IChildWindow_iid "org.quarrywell.IChildWindow"
Q_DECLARE_INTERFACE(IChildWindow, IChildWindow_iid)

// The protocol of a window, or null when it has none.
IChildWindow *AsChildWindow(QObject *window);

// Sends one command to a window: nothing happens without a window or
// without the protocol, and a run-time error inside the command ends the
// command there; it never reaches the event loop and shows nothing.
// True when the command ran to its end.
bool CallChild(QObject *window, const std::function<void(IChildWindow &)> &command);
