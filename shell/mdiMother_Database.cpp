// The main window's commands on the global connection's tables and views:
// browsing, clearing and dropping them, the windows that show their links
// and structure, the insert script and the data transfer dialogs. Each
// command acts on the object a pop-up left in its menu's Tag, or asks for
// one with the picker.

#include "shell/mdiMother.h"

#include "editor/IntColorAll.h"
#include "sql_text/modSQLMaipulation.h"
#include "editor/modSQLMaipulation_Script.h"
#include "frame/WindowMakers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "session_state/frmGetSelection.h"
#include "session_state/modMain.h"
#include "viewers/frmTextOutput.h"
#include "viewers/frmTree.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

void mdiMother::connectDatabaseCommands()
{
    const std::pair<const char *, void (mdiMother::*)()> commands[] = {
        {"mnuBrowesTable", &mdiMother::mnuBrowesTable_Click},
        {"mnuClearTable", &mdiMother::mnuClearTable_Click},
        {"mnuDropTable", &mdiMother::mnuDropTable_Click},
        {"mnuDropView", &mdiMother::mnuDropView_Click},
        {"mnuTableLinks", &mdiMother::mnuTableLinks_Click},
        {"mnuStructureTree", &mdiMother::mnuStructureTree_Click},
        {"mnuTableDiagram", &mdiMother::mnuTableDiagram_Click},
        {"mnuViewBrowesData", &mdiMother::mnuViewBrowesData_Click},
        {"mnuInsert", &mdiMother::mnuInsert_Click},
        {"mnuImport", &mdiMother::mnuImport_Click},
        {"nmuImportTableData", &mdiMother::nmuImportTableData_Click},
        {"mnuExportTable", &mdiMother::mnuExportTable_Click},
    };
    for (const auto &[name, handler] : commands)
        if (QAction *item = MenuItem(QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, handler);
}

void mdiMother::showNewChild(QWidget *child)
{
    QMdiSubWindow *sub = addChildWindow(child);
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
}

void mdiMother::mnuBrowesTable_Click()
{
    try {
        // The name goes to the editor as the catalogue gives it, tagged or
        // picked: the editor quotes it once, and a name quoted twice would
        // name another table.
        const QString table = TakeObject(kTablesTag, false, true);
        if (!table.isEmpty()) {
            SetStatusText(QStringLiteral("Loading..."));
            setCursor(Qt::WaitCursor);
            if (const auto &open = frame::windowMakers().inlineEditor)
                open(table);
            unsetCursor();
            SetStatusText(QString());
        }
        SetTag(kTablesTag, QString());
    } catch (const rt::Error &) {
        // Ends without a message; the pointer is not left as an hourglass
        // over a window that is no longer busy.
        unsetCursor();
        SetStatusText(QString());
    }
}

void mdiMother::removeObjectCommand(const QString &tagName, bool views, const QString &question,
                                    const QString &status, const QString &statement, bool reportCount)
{
    const QString name = TakeObject(tagName, views, !views);
    if (name.isEmpty() || !modMain::IsConnected(false) || modMain::HeldByAnotherTransaction(nullptr))
        return;
    try {
        if (rt::MsgBox(question + QStringLiteral(" [") + name + QLatin1Char(']'), rt::vbYesNo | rt::vbExclamation,
                       QStringLiteral("Delete"))
            != rt::vbYes)
            return;
        SetStatusText(status);
        qint64 affected = 0;
        modMain::gConn->Execute(statement + modSQLMaipulation::QuoteObject(name), &affected, ado::adExecuteNoScan);
        if (reportCount)
            rt::MsgBox(QString::number(affected) + QStringLiteral(" rows where affected."),
                       rt::vbOKOnly | rt::vbInformation, QStringLiteral("Clear Data [") + name + QLatin1Char(']'));
        // A dropped view leaves an empty status line; the table commands say they are done.
        SetStatusText(views ? QString() : QStringLiteral("Done."));
        SetTag(tagName, QString());
        rt::Beep();
    } catch (const rt::Error &error) {
        rt::ErrorBox(error);
    }
}

void mdiMother::mnuClearTable_Click()
{
    removeObjectCommand(kTablesTag, false, QStringLiteral("Are you sure you want to clear all data in this table?"),
                        QStringLiteral("Deleting..."), QStringLiteral("DELETE FROM "), true);
}

void mdiMother::mnuDropTable_Click()
{
    removeObjectCommand(kTablesTag, false, QStringLiteral("Are you sure you want to remove this table?"),
                        QStringLiteral("Droping Table..."), QStringLiteral("DROP TABLE "), false);
}

void mdiMother::mnuDropView_Click()
{
    removeObjectCommand(kViewsTag, true, QStringLiteral("Are you sure you want to remove this view?"),
                        QStringLiteral("Droping View..."), QStringLiteral("DROP VIEW "), false);
}

void mdiMother::mnuTableLinks_Click()
{
    const QString table = TakeObject(kTablesTag, false, true);
    if (table.isEmpty() || !modMain::IsConnected(false))
        return;
    try {
        if (const auto &open = frame::windowMakers().tableLinks)
            open(table);
        SetTag(kTablesTag, QString());
    } catch (const rt::Error &) {
        // Ends without a message.
    }
}

void mdiMother::mnuStructureTree_Click()
{
    try {
        showNewChild(new frmTree);
    } catch (const rt::Error &error) {
        rt::ErrorBox(error);
    }
}

void mdiMother::mnuTableDiagram_Click()
{
    try {
        if (const auto &open = frame::windowMakers().databaseDiagram)
            open();
    } catch (const rt::Error &error) {
        rt::ErrorBox(error);
    }
}

void mdiMother::mnuViewBrowesData_Click()
{
    try {
        const QString view = TakeObject(kViewsTag, true, false);
        const auto &open = frame::windowMakers().listGrid;
        if (!view.isEmpty() && open && modMain::gConn)
            open(QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(view), *modMain::gConn,
                 QStringLiteral("Browes View ") + view + QStringLiteral(" Data "));
    } catch (const rt::Error &error) {
        rt::ErrorBox(error);
    }
    SetTag(kViewsTag, QString());
}

void mdiMother::mnuInsert_Click()
{
    if (!modMain::IsConnected(false))
        return;
    try {
        frmGetSelection pick(this);
        const ado::RecordsetPtr tables = modMain::gConn->OpenSchema(int(ado::SchemaKind::Tables));
        tables->setFilter(QStringLiteral("Table_Type='TABLE'"));
        const QString defaultSchema = modSQLMaipulation::DefaultSchema(*modMain::gConn);
        for (; !tables->Eof(); tables->MoveNext())
            pick.AddItem(modSQLMaipulation::ObjectText(tables->Fields()[QStringLiteral("Table_Schema")].Value().toString(),
                                                       tables->Fields()[QStringLiteral("Table_Name")].Value().toString(),
                                                       defaultSchema, *modMain::gConn));
        pick.SetTitle(QStringLiteral("Tables"));
        pick.SpanColomns();
        rt::ShowModal(pick);
        if (pick.Canceled)
            return;
        auto window = std::make_unique<frmTextOutput>();
        const QString t = pick.SelectedItem;
        ado::Recordset probe;
        probe.Open(QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(t) + QStringLiteral(" WHERE 1=0"),
                   *modMain::gConn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adExecuteNoScan);
        QStringList fields;
        for (int i = 0; i < probe.Fields().Count(); ++i)
            fields << probe.Fields()[i].Name();
        // The script is plain text: a brace or backslash in a name stays itself.
        window->SetText(frmTextOutput::EscapeRTF(modSQLMaipulation::InsertScript(t, fields)));
        IntColorAll::ColorizeText(window->txtResult, QString(), 0);
        showNewChild(window.release());
    } catch (const rt::Error &) {
        // Ends without a message.
    }
}

void mdiMother::mnuImport_Click()
{
    if (const auto &open = frame::windowMakers().importFlatFile)
        open();
}

void mdiMother::nmuImportTableData_Click()
{
    if (const auto &open = frame::windowMakers().tableTransfer)
        open(true);
}

void mdiMother::mnuExportTable_Click()
{
    if (const auto &open = frame::windowMakers().tableTransfer)
        open(false);
}
