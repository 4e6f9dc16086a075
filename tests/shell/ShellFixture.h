#pragma once

// Helpers for tests that drive the main window.

#include "platform/ado/Connection.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/runtime/Settings.h"
#include "shell/ConnectionFile.h"
#include "shell/mdiMother.h"
#include "session_state/modMain.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include "tests/support/RecordsetServer.h"
#include <memory>

namespace shelltest {

// Forgets the settings, the connection file and the connections of earlier tests.
inline void resetState()
{
    rt::DeleteSetting(rt::AppTitle(), rt::SettingsSection);
    QFile::remove(connectionfile::DefaultPath());
    modMain::gConns().Clear();
    modMain::gConn.reset();
    modMain::gTestMode = false;
    qwtest::useBuiltServer();
}

// Writes a connection file holding these connections (name, connection string).
inline void saveConnections(const QList<QPair<QString, QString>> &entries)
{
    clsConns conns;
    for (const auto &entry : entries)
        conns.Add(entry.second, entry.first);
    QVERIFY(connectionfile::Save(conns, connectionfile::DefaultPath()));
}

// A main window after its start-up, shown.
inline std::unique_ptr<mdiMother> start(const QStringList &arguments = {})
{
    auto window = std::make_unique<mdiMother>();
    if (!window->MDIForm_Load(arguments))
        return nullptr;
    window->show();
    return window;
}

// The main area's windows of a kind, in the order asked for.
template<typename Window>
QList<Window *> windowsOf(mdiMother &window, QMdiArea::WindowOrder order = QMdiArea::CreationOrder)
{
    QList<Window *> found;
    for (QMdiSubWindow *sub : window.mdiArea()->subWindowList(order))
        if (auto *w = qobject_cast<Window *>(sub->widget()))
            found << w;
    return found;
}

// The first of them, or nullptr when none is open.
template<typename Window>
Window *firstWindowOf(mdiMother &window, QMdiArea::WindowOrder order = QMdiArea::CreationOrder)
{
    const QList<Window *> found = windowsOf<Window>(window, order);
    return found.isEmpty() ? nullptr : found.first();
}

// The active window of the main area when it is of that kind, else nullptr.
template<typename Window>
Window *activeWindowOf(mdiMother &window)
{
    QMdiSubWindow *sub = window.mdiArea()->activeSubWindow();
    return sub ? qobject_cast<Window *>(sub->widget()) : nullptr;
}

inline ctl::ExplorerBarGroup *connections(mdiMother &window)
{
    return window.eb->Group(QStringLiteral("CONN"));
}

inline QStringList connectionNames(mdiMother &window)
{
    QStringList names;
    for (int i = 0; i < connections(window)->ItemCount(); ++i)
        names << connections(window)->ItemAt(i)->Caption();
    return names;
}

inline ctl::ExplorerBarItem *connectionItem(mdiMother &window, const QString &name)
{
    for (int i = 0; i < connections(window)->ItemCount(); ++i)
        if (connections(window)->ItemAt(i)->Caption() == name)
            return connections(window)->ItemAt(i);
    return nullptr;
}

// A main window started with the one connection "Sample" on `connection`,
// the state of earlier tests forgotten, and connected to it; nullptr when
// the start failed.
inline std::unique_ptr<mdiMother> startConnected(const QString &connection)
{
    resetState();
    saveConnections({{QStringLiteral("Sample"), connection}});
    auto window = start();
    if (window)
        window->ConnectTo(connectionItem(*window, QStringLiteral("Sample")), QString());
    return window;
}

inline const QStringList &schemaMenus()
{
    static const QStringList names{
        QStringLiteral("mnuMask"),        QStringLiteral("mnuDBTables"),        QStringLiteral("mnuView"),
        QStringLiteral("mnuProcedureGrp"), QStringLiteral("mnuDatabaseGrp"),    QStringLiteral("mnuInsert"),
        QStringLiteral("mnuSQL"),         QStringLiteral("mnuDiagram"),         QStringLiteral("mnuChartMain"),
        QStringLiteral("mnuImport"),      QStringLiteral("mnuExport"),          QStringLiteral("mnuASP"),
        QStringLiteral("nmuImportTableData"), QStringLiteral("mnuImportMain")};
    return names;
}

// True when every schema menu is enabled, false when every one is disabled;
// a mixture fails the test.
inline bool schemaMenusEnabled(mdiMother &window)
{
    int enabled = 0;
    for (const QString &name : schemaMenus()) {
        QAction *item = window.MenuItem(name);
        if (!item)
            qFatal("no menu item %s", qPrintable(name));
        enabled += item->isEnabled() ? 1 : 0;
    }
    if (enabled != 0 && enabled != schemaMenus().size())
        qFatal("schema menus are partly enabled");
    return enabled != 0;
}

} // namespace shelltest
