// The main window's commands that generate SQL and scripts: the DDL
// templates, the CREATE TABLE scripts, the script mask window and the
// server page.
#include "shell/mdiMother.h"

#include "editor/IntColorAll.h"
#include "editor/frmSQL.h"
#include "sql_text/modSQLMaipulation.h"
#include "editor/modSQLMaipulation_Script.h"
#include "editor/modTemplates.h"
#include "frame/IChildWindow.h"
#include "frame/WindowMakers.h"
#include "platform/ado/Connection.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"
#include "viewers/frmTextOutput.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString kStatementTag = QStringLiteral("mnuGenerateASP");
const QString kGeneratorAllTables = QStringLiteral("<All Tables>");
constexpr int kGeneratorSchemaTables = 20;

// The picker on the global connection's objects, without a Tag.
QString pick(bool showViews, bool showTables)
{
    return modMain::GetSource(showViews, showTables, QString(), QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                              QString(), nullptr);
}

// The global connection's tables as the picker names them, in the schema's order.
QStringList allTables()
{
    QStringList names;
    ado::RecordsetPtr tables = modMain::gConn->OpenSchema(kGeneratorSchemaTables);
    const QString defaultSchema = modSQLMaipulation::DefaultSchema(*modMain::gConn);
    for (; !tables->Eof(); tables->MoveNext())
        if (tables->Fields().Item(QStringLiteral("Table_Type")).Value().toString() == QLatin1String("TABLE"))
            names.append(modSQLMaipulation::ObjectText(tables->Fields().Item(QStringLiteral("Table_Schema")).Value().toString(),
                                                       tables->Fields().Item(QStringLiteral("Table_Name")).Value().toString(),
                                                       defaultSchema, *modMain::gConn));
    return names;
}

} // namespace

void mdiMother::buildGeneratorCommands()
{
    const std::pair<const char *, void (mdiMother::*)()> commands[] = {
        {"mnuAddTable", &mdiMother::mnuAddTable_Click}, {"mnuAddView", &mdiMother::mnuAddView_Click},
        {"mnuEditTable", &mdiMother::mnuEditTable_Click}, {"mnuDDL", &mdiMother::mnuDDL_Click},
        {"mnuMask", &mdiMother::mnuMask_Click},         {"mnuASP", &mdiMother::mnuASP_Click},
        {"mnuGenerateASP", &mdiMother::mnuGenerateASP_Click},
    };
    for (const auto &[name, slot] : commands)
        if (QAction *item = MenuItem(QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, slot);
}

bool mdiMother::insertIntoEditor(const QString &text)
{
    // Only an SQL editor takes the text; any other window leaves the Tag.
    if (!qobject_cast<frmSQL *>(ActiveForm()))
        return false;
    return forwardToActiveChild([&text](IChildWindow &child) { child.InsertString(text); });
}

void mdiMother::mnuAddTable_Click()
{
    if (insertIntoEditor(modTemplates::NewTableTemplate(QStringLiteral("[table_name]"))))
        SetTag(kTablesTag, QString());
}

void mdiMother::mnuAddView_Click()
{
    if (insertIntoEditor(modTemplates::NewViewTemplate(QStringLiteral("[view_name]"))))
        SetTag(kViewsTag, QString());
}

void mdiMother::mnuEditTable_Click()
{
    const QString table = TakeObject(kTablesTag, false, true);
    if (table.isEmpty() || !modMain::IsConnected(false))
        return;
    if (insertIntoEditor(modTemplates::ModifyTableTemplate(modSQLMaipulation::QuoteObject(table))))
        SetTag(kTablesTag, QString());
}

void mdiMother::mnuDDL_Click()
{
    if (!modMain::IsConnected(false))
        return;
    try {
        const QString chosen = TakeObject(kTablesTag, false, true, kGeneratorAllTables);
        if (chosen.isEmpty())
            return;
        const QStringList tables = chosen == kGeneratorAllTables && Tag(kTablesTag).isEmpty() ? allTables() : QStringList{chosen};
        SetStatusText(QStringLiteral("Generating DDL..."));
        // The scripts are gathered into one text and handed over once.
        const QString text = modSQLMaipulation::ScriptCreateTables(tables);
        auto *window = new frmTextOutput;
        window->setWindowTitle(window->windowTitle() + QStringLiteral(" [") + chosen + QLatin1Char(']'));
        window->Filter = QStringLiteral("SQL File [*.sql] |*.sql");
        window->SetText(frmTextOutput::EscapeRTF(text));
        showNewChild(window);
        SetTag(kTablesTag, QString());
        SetStatusText(QString());
    } catch (const rt::Error &e) {
        modMain::HaltInTestMode(e);
        SetStatusText(QString());
    }
}

void mdiMother::mnuMask_Click()
{
    if (!modMain::IsConnected(false))
        return;
    const QString answer = pick(true, true);
    if (!answer.isEmpty() && frame::windowMakers().scriptMask)
        frame::windowMakers().scriptMask(answer);
}

void mdiMother::mnuASP_Click()
{
    if (!modMain::IsConnected(false))
        return;
    QString statement = Tag(kStatementTag);
    if (statement.isEmpty()) {
        const QString table = pick(false, true);
        if (table.isEmpty())
            return;
        statement = QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(table);
    }
    auto *window = new frmTextOutput;
    rt::SkipErrors({
        [&] { window->Filter = QStringLiteral("Active Server Page [*.asp] |*.asp"); },
        [&] { window->txtResult->SetText(modTemplates::BuildASPPage(modMain::gConn->ConnectionString(), statement)); },
        [&] { IntColorAll::ColorizeText(window->txtResult, QString(), 0); },
        [&] { window->txtResult->SetLocked(true); },
        [&] { showNewChild(window); },
    });
}

void mdiMother::mnuGenerateASP_Click()
{
    mnuASP_Click();
}
