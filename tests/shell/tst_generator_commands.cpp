// The main window's generator commands: DDL templates into the active SQL
// editor, CREATE TABLE scripts and the server page in text windows, the
// script mask window on a picked table.

#include "editor/frmSQL.h"
#include "editor/frmScriptMask.h"
#include "editor/modTemplates.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "session_state/frmGetSelection.h"
#include "tests/shell/ShellFixture.h"
#include "viewers/frmTextOutput.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>

using namespace shelltest;

namespace {

// Answers the next table picker with the entry that starts with `name`.
void pick(rt::DialogScript &script, const QString &name)
{
    script.answerModal([name](QDialog &dialog) {
        auto &picker = static_cast<frmGetSelection &>(dialog);
        picker.txtCri->setText(name);
        picker.cmdOK->click();
    });
}

} // namespace

class TestGeneratorCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<mdiMother> m_window;
    frmSQL *m_editor = nullptr;

    void trigger(const char *item) { m_window->MenuItem(QString::fromLatin1(item))->trigger(); }

    // The window of that kind the menu item made active, its table picker
    // answered with `table`.
    template<typename Window>
    Window *onPickedTable(rt::DialogScript &script, const QString &table, const char *item)
    {
        pick(script, table);
        trigger(item);
        return activeWindowOf<Window>(*m_window);
    }

private slots:
    void initTestCase()
    {
        m_window = startConnected(qwtest::sqliteConnectionString(qwtest::copySampleDb(m_dir.path())));
        QVERIFY(m_window);
        m_editor = activeWindowOf<frmSQL>(*m_window);
        QVERIFY(m_editor);
    }

    void cleanupTestCase() { m_window.reset(); }

    // The templates go to the editor after a blank line; the Tag is emptied
    // only when an editor took the text.
    void templatesIntoTheEditor()
    {
        m_editor->txtSQL->SetText(QStringLiteral("SELECT 1"));
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("order lines"));
        trigger("mnuEditTable");
        QCOMPARE(m_editor->txtSQL->Text(), QStringLiteral("SELECT 1\r\n\r\n") +
                                               modTemplates::ModifyTableTemplate(QStringLiteral("\"order lines\"")));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QString());

        m_window->SetTag(QStringLiteral("mnuViews"), QStringLiteral("v"));
        trigger("mnuAddView");
        QVERIFY(m_editor->txtSQL->Text().endsWith(modTemplates::NewViewTemplate(QStringLiteral("[view_name]"))));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuViews")), QString());

        auto *other = new frmTextOutput;
        m_window->mdiArea()->addSubWindow(other)->show();
        m_window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(other->parentWidget()));
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("employees"));
        trigger("mnuAddTable");
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QStringLiteral("employees"));
        other->parentWidget()->close();
        m_window->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_editor->parentWidget()));
        trigger("mnuAddTable");
        QVERIFY(m_editor->txtSQL->Text().endsWith(modTemplates::NewTableTemplate(QStringLiteral("[table_name]"))));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QString());
    }

    // Data Definition of all tables: one text window with a script per
    // table, its caption and save filter set.
    void dataDefinitionOfAllTables()
    {
        rt::DialogScript script;
        auto *text = onPickedTable<frmTextOutput>(script, QStringLiteral("<All"), "mnuDDL");
        QVERIFY(text);
        QVERIFY2(text->windowTitle().endsWith(QStringLiteral(" [<All Tables>]")), qPrintable(text->windowTitle()));
        QCOMPARE(text->Filter, QStringLiteral("SQL File [*.sql] |*.sql"));
        const QString shown = text->txtResult->Text();
        QCOMPARE(shown.count(QStringLiteral("CREATE TABLE ")), 6);
        QVERIFY(shown.contains(QStringLiteral("CREATE TABLE employees (\r\n\temployee_id ")));
        QVERIFY(shown.startsWith(QStringLiteral("\r\n\r\nCREATE TABLE ")));
        QCOMPARE(m_window->StatusText(), QString());
        text->parentWidget()->close();
    }

    // Names holding line breaks (LF, CR LF) are shown and copied whole:
    // the copied script run on an empty database makes the same table.
    void dataDefinitionKeepsLineBreaksInNames()
    {
        const QString table = QStringLiteral("new\nline and\r\nmore");
        const QString column = QStringLiteral("a\nb");
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE \"%1\" (\"%2\" INTEGER)").arg(table, column));
        const auto drop = qScopeGuard([&] { modMain::gConn->Execute(QStringLiteral("DROP TABLE \"%1\"").arg(table)); });
        m_window->SetTag(QStringLiteral("mnuDBTables"), table);
        trigger("mnuDDL");
        auto *text = activeWindowOf<frmTextOutput>(*m_window);
        QVERIFY(text);
        const QString script = QStringLiteral("CREATE TABLE \"%1\" (\r\n\t\"%2\" INTEGER)").arg(table, column);
        QCOMPARE(text->txtResult->Text(), QStringLiteral("\r\n\r\n") + script);
        // Shown as lines of their own, as the name breaks them.
        QVERIFY(text->txtResult->document()->blockCount() >= 3);
        text->txtResult->SetSelStart(0);
        text->txtResult->SetSelLength(text->txtResult->TextLength());
        text->mnuCopy();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("\r\n\r\n") + script);

        ado::Connection fresh;
        fresh.Open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("copied.db"))));
        fresh.Execute(rt::ClipboardGetText());
        const ado::RecordsetPtr made = fresh.Execute(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        QCOMPARE(made->Fields()[0].Value().toString(), table);
        text->parentWidget()->close();
    }

    // Generate ASP on a picked table: a locked text window with the page.
    void serverPageOnAPickedTable()
    {
        rt::DialogScript script;
        auto *text = onPickedTable<frmTextOutput>(script, QStringLiteral("customers"), "mnuASP");
        QVERIFY(text);
        QCOMPARE(text->Filter, QStringLiteral("Active Server Page [*.asp] |*.asp"));
        QVERIFY(text->txtResult->Locked());
        QVERIFY(text->txtResult->Text().contains(QStringLiteral("CONN.EXECUTE(\"SELECT * FROM customers\")")));
        text->parentWidget()->close();

        // From a result window's pop-up the statement comes with the Tag.
        m_window->SetTag(QStringLiteral("mnuGenerateASP"), QStringLiteral("SELECT 42"));
        trigger("mnuGenerateASP");
        text = activeWindowOf<frmTextOutput>(*m_window);
        QVERIFY(text->txtResult->Text().contains(QStringLiteral("CONN.EXECUTE(\"SELECT 42\")")));
        QCOMPARE(script.pendingAnswers(), 0);
        text->parentWidget()->close();
    }

    void maskScriptOnAPickedTable()
    {
        rt::DialogScript script;
        auto *mask = onPickedTable<frmScriptMask>(script, QStringLiteral("categories"), "mnuMask");
        QVERIFY(mask);
        QCOMPARE(mask->TableName, QStringLiteral("categories"));
        QCOMPARE(mask->windowTitle(), QStringLiteral("Masked Script"));
        mask->cmdRun->click();
        QVERIFY2(mask->txtCode->Text().startsWith(QStringLiteral("\"")), qPrintable(mask->txtCode->Text()));
        QCOMPARE(mask->txtCode->Text().count(QStringLiteral("\r\n")), 2);
        mask->parentWidget()->close();
    }
};

QW_TEST_MAIN(TestGeneratorCommands)
#include "tst_generator_commands.moc"
