#include "shell/mdiMother.h"

#include "frame/IChildWindow.h"
#include "frame/modSkin.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/ImageList.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "shell/ConnectionFile.h"
#include "shell/ShellIcons.h"
#include "shell/SideBarTools.h"
#include "shell/SqlEditorHook.h"
#include "shell/frmAni.h"
#include "shell/frmNewConnection.h"
#include "shell/modHash.h"
#include "session_state/modMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <memory>

namespace {

const QString kConnGroup = QStringLiteral("CONN");
const QString kToolGroup = QStringLiteral("TB");
const QString kMainToolBar = QStringLiteral("MainTB");
const QString kMainPrefix = QStringLiteral("MTB");

QPixmap groupPicture(ctl::ImageList *titles, int index)
{
    return titles ? titles->Image(index).pixmap(48, 48) : QPixmap();
}

} // namespace

void mdiMother::BuildExplorerBar()
{
    eb->SetRedraw(false);
    if (ilsIcons->Count() == 0) {
        shellicons::FillItemIcons(*ilsIcons);
        modSkin::FillCommandBarIcons(*ilsIcons);
    }
    if (ilsTitles->Count() == 0)
        shellicons::FillTitleIcons(*ilsTitles);
    eb->SetImageList(ilsIcons);
    QPalette split = picSplit->palette();
    split.setColor(QPalette::Window, modSkin::SkinColor(11));
    picSplit->setPalette(split);
    eb->SetTitleImageList(ilsTitles);

    ctl::ExplorerBarGroup *connections = eb->AddGroup(kConnGroup, QStringLiteral("Connections"));
    connections->SetTitleIcon(0);
    for (const auto &entry : modMain::gConns())
        AddConnectionItem(entry->Name);
    connections->SetBackgroundPicture(groupPicture(ilsTitles, 0));

    ctl::ExplorerBarGroup *tools = eb->AddGroup(kToolGroup, QStringLiteral("Tool Bar"));
    tools->SetTitleIcon(1);
    for (const sidebartools::ToolItem &item : sidebartools::kToolItems) {
        ctl::ExplorerBarItem *added = tools->AddItem(QString::fromLatin1(item.key), QString::fromLatin1(item.caption), item.icon);
        added->SetToolTipText(QString::fromLatin1(item.toolTip));
    }
    tools->SetBackgroundPicture(groupPicture(ilsTitles, 1));
    eb->SetRedraw(true);
}

ctl::ExplorerBarItem *mdiMother::AddConnectionItem(const QString &name)
{
    ctl::ExplorerBarGroup *connections = eb->Group(kConnGroup);
    if (!connections)
        return nullptr;
    ctl::ExplorerBarItem *item = connections->AddItem(QString(), name, shellicons::ConnectionIdle);
    item->SetTag(kConnGroup);
    modSkin::SkinBarItem(item);
    return item;
}

void mdiMother::BuildCommandBar()
{
    cb->SetRedraw(false);
    cb->SetImageList(ilsIcons);
    cb->AddToolBar(kMainToolBar, QString());
    cb->SetShownToolBar(kMainToolBar);
    if (ctl::ExplorerBarGroup *tools = eb->Group(kToolGroup)) {
        for (int i = 0; i < tools->ItemCount(); ++i) {
            ctl::ExplorerBarItem *item = tools->ItemAt(i);
            if (item->IconIndex() == shellicons::Help)
                continue;
            cb->AppendToToolBar(kMainToolBar, cb->AddButton(kMainPrefix + item->Key(), item->IconIndex(), QString(),
                                                            ctl::CommandBarButton::Plain, item->ToolTipText()));
        }
    }
    cb->SetRedraw(true);
    modSkin::BuildSQLCommandBar(cb);
    modSkin::BuildDiagramCommandBar(cb);
    cb->AppendToToolBar(kMainToolBar, cb->AddButton(kMainPrefix + QStringLiteral("Seporator"), -1, QString(),
                                                    ctl::CommandBarButton::Separator, QString()));
    cb->AppendToToolBar(kMainToolBar, cb->AddButton(kMainPrefix + QStringLiteral("HELP"), shellicons::Help, QString(),
                                                    ctl::CommandBarButton::Plain, QStringLiteral("Help")));
}

void mdiMother::cb_ButtonClick(ctl::CommandBarButton *button)
{
    const QString key = button->Key();
    if (key.startsWith(kMainPrefix)) {
        if (ctl::ExplorerBarGroup *tools = eb->Group(kToolGroup))
            if (ctl::ExplorerBarItem *item = tools->Item(key.mid(3)))
                eb_ItemClick(item);
        return;
    }
    if (key == QLatin1String("SQLParser")) {
        if (QMenu *parse = Menu(QStringLiteral("mnuParseMenu")))
            parse->popup(QCursor::pos());
        return;
    }
    forwardToActiveChild([button](IChildWindow &c) { c.ToolBar(button); });
}

void mdiMother::eb_ItemClick(ctl::ExplorerBarItem *item)
{
    if (item->Tag() == kConnGroup) {
        ConnectTo(item, QString());
        return;
    }
    const QString key = item->Key();
    if (key == QLatin1String("CONN"))
        mnuConn_Click();
    else if (key == QLatin1String("OPEN"))
        mnuOpen_Click();
    else if (key == QLatin1String("PRINT"))
        mnuPrint_Click();
    else if (key == QLatin1String("SAVE"))
        mnuSave_Click();
    else if (key == QLatin1String("RUN"))
        mnuSQL_Click();
    else if (key == QLatin1String("FIND"))
        mnuFind_Click();
    else if (key == QLatin1String("HELP"))
        mnuShowHelp_Click();
    else if (key == QLatin1String("UPDATE"))
        rt::SkipErrors({[this] { DownloadPatch(); }});
    else
        forwardToActiveChild([item](IChildWindow &c) { c.DynaMenuItemClick(item); });
}

void mdiMother::eb_ItemRightClick(ctl::ExplorerBarItem *item)
{
    if (!item->Key().startsWith(QLatin1String("C:")))
        return;
    QMenu *file = Menu(QStringLiteral("mnuFile"));
    file->menuAction()->setData(QStringLiteral("P"));
    MenuItem(QStringLiteral("mnuDeleteConn"))->setData(item->Key());
    MenuItem(QStringLiteral("mnuViewCS"))->setData(item->Caption());
    mnuFile_Click();
    file->exec(QCursor::pos());
    if (!m_exiting)
        file->menuAction()->setData(QString());
}

// The windows of the program: the MDI children and the other top-level windows.
QList<QWidget *> mdiMother::programWindows() const
{
    QList<QWidget *> windows;
    for (QMdiSubWindow *child : mdiArea()->subWindowList())
        if (child->widget())
            windows << child->widget();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != this && top->isVisible())
            windows << top;
    return windows;
}

void mdiMother::refreshWindowsForConnection(const QString &name, bool &editorExists)
{
    for (QWidget *window : programWindows()) {
        if (window->property("Tag").toString() == QLatin1String("1")) {
            if (!AsChildWindow(window))
                modMain::HaltInTestMode(rt::Error(rt::ErrorNumber::ObjectRequired,
                                                  QStringLiteral("Object doesn't support this property or method"),
                                                  QString::fromLatin1(window->metaObject()->className())));
            CallChild(window, [](IChildWindow &c) { c.SaveState(); });
            CallChild(window, [&name](IChildWindow &c) { c.RefreshForm(name); });
        }
        if (sqleditor::IsEditor(window))
            editorExists = true;
    }
}

QWidget *mdiMother::ConnectTo(ctl::ExplorerBarItem *item, const QString &strSQL)
{
    std::unique_ptr<frmAni> ani;
    if (!modMain::gTestMode) {
        ani = std::make_unique<frmAni>(this);
        ani->setWindowTitle(QStringLiteral("Connecting..."));
        ani->show();
    }
    QWidget *editor = nullptr;
    const QString name = item->Caption();
    const auto entry = modMain::gConns().Item(name);
    MenuItem(QStringLiteral("mnuViewCS"))->setData(name);
    if (!entry) {
        rt::MsgBox(QStringLiteral("Quarrywell core files seem to be out of sync. Please restart the program to fix this error."),
                   rt::vbCritical | rt::vbOKOnly, QStringLiteral("Sync"));
    } else {
        setCursor(Qt::WaitCursor);
        if (ctl::ExplorerBarGroup *connections = eb->Group(kConnGroup))
            for (int i = 0; i < connections->ItemCount(); ++i)
                connections->ItemAt(i)->SetIconIndex(shellicons::ConnectionIdle);
        item->SetIconIndex(shellicons::Connecting);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        const QString kept = m_currentConnection;
        m_currentConnection = entry->Conn;
        QString failure;
        bool opened = false;
        try {
            opened = modMain::OpenConnection(m_currentConnection);
        } catch (const rt::Error &error) {
            modMain::HaltInTestMode(error);
            failure = error.Description();
        }
        if (opened) {
            item->SetIconIndex(shellicons::NewConnection);
            bool editorExists = false;
            refreshWindowsForConnection(name, editorExists);
            if (!editorExists) {
                editor = sqleditor::OpenEditor(*this, name);
                if (editor) {
                    if (!strSQL.isEmpty())
                        sqleditor::SetText(editor, strSQL);
                    editor->setWindowTitle(QStringLiteral("SQL Analyzer: [") + name + QStringLiteral("]"));
                }
            }
        } else {
            // A program that closes while the opening waited says nothing.
            if (failure.isEmpty())
                failure = modMain::LastOpenFailure();
            if (!m_closeWhenIdle)
                rt::MsgBox(QStringLiteral("Faild to connect.") + QLatin1Char('\n') + failure,
                           rt::vbExclamation | rt::vbOKOnly, QStringLiteral("Connection"));
            m_currentConnection = kept;
            item->SetIconIndex(shellicons::ConnectionIdle);
        }
    }
    ani.reset();
    SetStatusText(QStringLiteral("Done."));
    unsetCursor();
    return editor;
}

void mdiMother::ConnectionLost()
{
    m_lostConnections.clear();
    if (ctl::ExplorerBarGroup *connections = eb->Group(kConnGroup))
        for (int i = 0; i < connections->ItemCount(); ++i) {
            ctl::ExplorerBarItem *item = connections->ItemAt(i);
            if (item->IconIndex() == shellicons::NewConnection) {
                m_lostConnections << item->Caption();
                item->SetIconIndex(shellicons::ConnectionIdle);
            }
        }
    SetStatusText(QStringLiteral("Connection lost."));
}

void mdiMother::ConnectionReopened()
{
    if (ctl::ExplorerBarGroup *connections = eb->Group(kConnGroup))
        for (int i = 0; i < connections->ItemCount(); ++i)
            if (m_lostConnections.contains(connections->ItemAt(i)->Caption()))
                connections->ItemAt(i)->SetIconIndex(shellicons::NewConnection);
    m_lostConnections.clear();
}

void mdiMother::mnuConn_Click()
{
    QString name;
    QString connectionString;
    for (;;) {
        frmNewConnection dialog(this);
        dialog.SetConnectionString(connectionString);
        dialog.txtName->setText(name);
        dialog.txtName->selectAll();
        rt::ShowModal(dialog);
        if (dialog.Canceled)
            return;
        name = dialog.CName;
        connectionString = dialog.CString;
        SetStatusText(QString());
        if (name.trimmed().isEmpty())
            return;
        if (!connectionfile::CanStore(name, connectionString, QString(), modHash::CurrentKey())) {
            SetStatusText(QString());
            rt::MsgBox(connectionfile::UnstorableMessage({name}), rt::vbOKOnly | rt::vbExclamation,
                       QStringLiteral("Connection Name"));
            continue;
        }
        SetStatusText(QStringLiteral("Creating Connection..."));
        if (!modMain::gConns().Item(name)) {
            modMain::gConns().Add(connectionString, name, QString());
            AddConnectionItem(name);
            SetStatusText(QString());
            return;
        }
        rt::MsgBox(QStringLiteral("This name is aready in use. Please enter another connection name."),
                   rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Connection Name"));
    }
}

void mdiMother::mnuSQL_Click()
{
    if (!modMain::IsConnected(false))
        return;
    if (QWidget *editor = sqleditor::OpenEditor(*this, QString()))
        editor->setWindowTitle(editor->windowTitle() + QLatin1Char('[') +
                               MenuItem(QStringLiteral("mnuViewCS"))->data().toString() + QLatin1Char(']'));
}
