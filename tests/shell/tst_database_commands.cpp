// The main window's commands on tables and views, run from its menus against
// real databases through the recordset server, with the questions answered
// as a user would: clearing and dropping, browsing, the insert script and
// the structure tree; and tables whose names are no plain identifiers,
// each command acting on the table named and on no other.

#include "designer/DiagramWindows.h"
#include "designer/frmLink.h"
#include "platform/controls/HFlexGrid.h"
#include "editor/frmFind.h"
#include "editor/frmSQL.h"
#include "editor/modSQLMaipulation_Analysis.h"
#include "sql_text/modSQLMaipulation.h"
#include "frame/WindowMakers.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/RichTextBox.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/ipc/clsFieldDef.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/TextFile.h"
#include "schema/modSchemaStructure.h"
#include "session_state/frmGetSelection.h"
#include "shell/SqlEditorHook.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"
#include "tests/support/RecordingSession.h"
#include "viewers/DataGrid.h"
#include "viewers/RegisterWindows.h"
#include "viewers/frmInline.h"
#include "viewers/frmTextOutput.h"
#include "viewers/frmTree.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include <functional>
#include <vector>

using namespace shelltest;

namespace {

// What a picker showed before the test picked from it.
struct PickerSeen {
    QString title;
    QStringList items;
};

// The next picker or pick list chooses the item that typing `typed` selects.
void pick(rt::DialogScript &script, const QString &typed, PickerSeen *seen = nullptr)
{
    script.answerModal([typed, seen](QDialog &dialog) {
        auto &list = static_cast<frmGetSelection &>(dialog);
        if (seen) {
            seen->title = list.lblTitle->text();
            for (int i = 0; i < list.lvResults->topLevelItemCount(); ++i)
                seen->items << list.lvResults->topLevelItem(i)->text(0);
        }
        list.txtCri->setText(typed);
        list.cmdOK->click();
    });
}

qint64 rowCount(const QString &quotedTable)
{
    const ado::RecordsetPtr rs = modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable);
    return rs->Fields()[0].Value().toLongLong();
}

bool tableExists(const QString &name)
{
    const ado::RecordsetPtr rs = modMain::gConn->OpenSchema(int(ado::SchemaKind::Tables));
    for (; !rs->Eof(); rs->MoveNext())
        if (rs->Fields()[QStringLiteral("TABLE_NAME")].Value().toString() == name)
            return true;
    return false;
}

// How a name stands in SQL on each backend.
QString quoted(const QString &backend, const QString &name)
{
    Q_UNUSED(backend);
    QString inner = name;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Plain tables first: the hostile names below spell them in ways a name
// split at a dot, cut at "--" or ";", or folded to lower case would reach
// (on PostgreSQL, where two names may differ in case alone).
QStringList plainNames(const QString &backend)
{
    QStringList names{QStringLiteral("dash"), QStringLiteral("victim")};
    if (backend == QLatin1String("postgres"))
        names << QStringLiteral("mixedcase_t");
    return names;
}

QStringList hostileNames(const QString &backend)
{
    return {QStringLiteral("dash--dash"),
            QStringLiteral("dash dash"),
            QStringLiteral("my-table"),
            (backend == QLatin1String("postgres") ? QStringLiteral("public") : QStringLiteral("main")) +
                QStringLiteral(".victim"),
            QStringLiteral("y;DROP/**/TABLE/**/victim"),
            QStringLiteral("say \"hi\" [x]"),
            QStringLiteral("MixedCase_T"),
            QStringLiteral("order"),
            QStringLiteral("Bücher"),
            QStringLiteral("{fn x} {d y}")};
}

// Each table's rows as "id:note" in key order; "(gone)" once dropped.
QMap<QString, QString> snapshot(const QStringList &tables)
{
    QMap<QString, QString> out;
    for (const QString &t : tables) {
        try {
            const ado::RecordsetPtr rs =
                modMain::gConn->Execute(QStringLiteral("SELECT id, note FROM %1 ORDER BY id").arg(quoted(QString(), t)));
            QStringList rows;
            for (; !rs->Eof(); rs->MoveNext())
                rows << rs->Fields()[0].Value().toString() + QLatin1Char(':') + rs->Fields()[1].Value().toString();
            out[t] = rows.join(QLatin1Char(' '));
        } catch (const rt::Error &) {
            out[t] = QStringLiteral("(gone)");
        }
    }
    return out;
}

// Each definition the reader delivers, as its column names joined by ",",
// a key column marked "(key)" where keys are asked for.
void collectDefinitions(halyard::clsFieldDef &reader, QStringList &read, bool keys)
{
    QObject::connect(&reader, &halyard::clsFieldDef::GotTableDefinition, &reader,
                     [&read, keys](halyard::FieldsPtr fields, const QVariant &) {
                         QStringList names;
                         for (int i = 1; fields && i <= fields->Count(); ++i)
                             names << fields->Item(i).Name +
                                          (keys && fields->Item(i).PK ? QStringLiteral("(key)") : QString());
                         read << names.join(QLatin1Char(','));
                     });
}

} // namespace

class TestDatabaseCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<mdiMother> m_window;
    QString m_backend;
    QStringList m_tables;

    // A main window on a fresh database: on PostgreSQL a schema of the
    // test's own, first on the path.
    void open(const QString &connection, const QStringList &setup)
    {
        // A saved connection keeps the newcomer's window away.
        saveConnections({{QStringLiteral("Test"), connection}});
        m_window = start();
        QVERIFY(m_window);
        QVERIFY(modMain::OpenConnection(connection));
        if (m_backend == QLatin1String("postgres"))
            for (const char *sql : {"DROP SCHEMA IF EXISTS qw_cmd CASCADE", "CREATE SCHEMA qw_cmd",
                                    "SET search_path TO qw_cmd"})
                modMain::gConn->Execute(QString::fromLatin1(sql));
        for (const QString &sql : setup)
            modMain::gConn->Execute(sql);
    }

    void trigger(const char *item) { m_window->MenuItem(QString::fromLatin1(item))->trigger(); }

    QWidget *activeChild() const { return m_window->ActiveForm(); }

    // The plain and hostile tables, two rows each, in a fresh database.
    void openWithHostileNames(const QString &connection)
    {
        m_tables = plainNames(m_backend) + hostileNames(m_backend);
        QStringList setup;
        int n = 0;
        for (const QString &t : std::as_const(m_tables)) {
            setup << QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, note VARCHAR(20))").arg(quoted(m_backend, t));
            ++n;
            for (int row = 1; row <= 2; ++row)
                setup << QStringLiteral("INSERT INTO %1 VALUES (%2, 'r%3')").arg(quoted(m_backend, t)).arg(row).arg(n);
        }
        open(connection, setup);
    }

    // Runs a table command on `table` as the object tree's pop-up does.
    void runOn(const char *command, const QString &table)
    {
        m_window->SetTag(QStringLiteral("mnuDBTables"), shown(table));
        trigger(command);
    }

    // A table of the default schema as the object tree and the picker show it.
    static QString shown(const QString &table)
    {
        return modSQLMaipulation::ObjectText(QString(), table, QString(), *modMain::gConn);
    }

    // Types "edited" into the first row's second cell of an inline editor,
    // as a user does; the edit is pending until saved.
    void typeIntoFirstNote(frmInline &editor)
    {
        const QModelIndex cell = editor.dg->tableModel()->index(0, 1);
        editor.dg->setCurrentIndex(cell);
        editor.dg->edit(cell);
        auto *box = qobject_cast<QLineEdit *>(editor.dg->indexWidget(cell));
        QVERIFY(box);
        box->setText(QStringLiteral("edited"));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!editor.dg->indexWidget(cell));
    }

    // Every table but `changed` holds what it held in `before`.
    void othersUnchanged(const QMap<QString, QString> &before, const QString &changed)
    {
        const QMap<QString, QString> after = snapshot(m_tables);
        for (const QString &t : std::as_const(m_tables))
            if (t != changed)
                QVERIFY2(after[t] == before[t], qPrintable(QStringLiteral("%1 changed by a command on %2: %3 -> %4")
                                                               .arg(t, changed, before[t], after[t])));
    }

private slots:
    void initTestCase()
    {
        resetState();
        ipc::UseRecordsetServer();
    }
    void cleanup()
    {
        if (modMain::gConn && m_backend == QLatin1String("postgres"))
            modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS qw_cmd CASCADE"));
        m_window.reset();
        modMain::gConn.reset();
        frame::windowMakers() = {};
    }

    // A table whose name holds a blank and capitals is cleared and dropped
    // through the name quoted for its database; No changes nothing.
    void clear_and_drop_table_data() { qwtest::addBackendRows(); }
    void clear_and_drop_table()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("clear.db")));
        m_backend = backend;
        const QString table = QStringLiteral("Ann's Order Lines");
        const QString sqlName = quoted(backend, table);
        open(connection, {QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(sqlName),
                          QStringLiteral("INSERT INTO %1 VALUES (1)").arg(sqlName),
                          QStringLiteral("INSERT INTO %1 VALUES (2)").arg(sqlName),
                          QStringLiteral("INSERT INTO %1 VALUES (3)").arg(sqlName)});

        rt::DialogScript script;
        PickerSeen seen;
        pick(script, QStringLiteral("Ann's"), &seen);
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        const int beeps = rt::BeepCount();
        trigger("mnuClearTable");
        QCOMPARE(seen.title, QStringLiteral("Tables"));
        QVERIFY(seen.items.contains(table));
        const QList<rt::Prompt> boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, QStringLiteral("Are you sure you want to clear all data in this table? [Ann's Order Lines]"));
        QCOMPARE(boxes[0].title, QStringLiteral("Delete"));
        QCOMPARE(boxes[0].buttons, rt::vbYesNo | rt::vbExclamation);
        QCOMPARE(boxes[1].text, QStringLiteral("3 rows where affected."));
        QCOMPARE(boxes[1].title, QStringLiteral("Clear Data [Ann's Order Lines]"));
        QCOMPARE(boxes[1].icon(), int(rt::vbInformation));
        QCOMPARE(rowCount(sqlName), 0);
        QCOMPARE(m_window->StatusText(), QStringLiteral("Done."));
        QCOMPARE(rt::BeepCount(), beeps + 1);

        // Chosen from the object tree's pop-up: the Tag names the table and
        // no picker comes up. No leaves the table, the status and the Tag.
        m_window->SetTag(QStringLiteral("mnuDBTables"), table);
        m_window->SetStatusText(QStringLiteral("Before"));
        script.answerMsgBox(rt::vbNo);
        trigger("mnuDropTable");
        QCOMPARE(script.prompts().last().text, QStringLiteral("Are you sure you want to remove this table? [Ann's Order Lines]"));
        QVERIFY(tableExists(table));
        QCOMPARE(m_window->StatusText(), QStringLiteral("Before"));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), table);

        script.answerMsgBox(rt::vbYes);
        trigger("mnuDropTable");
        QVERIFY(!tableExists(table));
        QCOMPARE(m_window->StatusText(), QStringLiteral("Done."));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QString());
        QCOMPARE(script.prompts(rt::PromptKind::Modal).size(), 1);
    }

    // PostgreSQL takes no brackets: names that its folding to lower case or
    // a blank would break stand in double quotes, and work there.
    void names_are_quoted_for_postgres()
    {
        QW_REQUIRE_POSTGRES();
        m_backend = QStringLiteral("postgres");
        open(qwtest::postgresConnectionString(), {});
        const struct {
            const char *name;
            const char *expected;
        } cases[] = {
            {"plain_name", "plain_name"},         {"MixedCase", "\"MixedCase\""},
            {"With Blank", "\"With Blank\""},     {"O'Brien", "\"O'Brien\""},
            {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"\"Already\"", "\"\"\"Already\"\"\""},
            {"select a from t", "\"select a from t\""}, {"public.dotted", "\"public.dotted\""},
            {"user", "\"user\""}, {"", ""},
        };
        for (const auto &c : cases) {
            const QString name = QString::fromLatin1(c.name);
            const QString sqlName = modSQLMaipulation::QuoteName(name);
            QCOMPARE(sqlName, QString::fromLatin1(c.expected));
            if (name.isEmpty())
                continue;
            modMain::gConn->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(sqlName));
            QVERIFY2(tableExists(name), c.name);
            QCOMPARE(rowCount(sqlName), 0);
        }
        // Without an open connection the brackets come back.
        modMain::gConn->Execute(QStringLiteral("DROP SCHEMA qw_cmd CASCADE"));
        modMain::gConn->Close();
        QCOMPARE(modSQLMaipulation::QuoteName(QStringLiteral("With Blank")), QStringLiteral("[With Blank]"));
        QCOMPARE(modSQLMaipulation::QuoteName(QStringLiteral("MixedCase")), QStringLiteral("MixedCase"));
        QCOMPARE(modSQLMaipulation::QuoteName(QStringLiteral("dash--dash")), QStringLiteral("[dash--dash]"));
        modMain::gConn.reset();
    }

    // Each name as the lists show it, in the default schema and in another,
    // read back as SQL reaches its own table and no namesake; no two
    // objects are shown alike.
    void shown_names_reach_their_table()
    {
        QW_REQUIRE_POSTGRES();
        m_backend = QStringLiteral("postgres");
        const QString other = QStringLiteral("qw Cmd.Other");
        open(qwtest::postgresConnectionString(), {QStringLiteral("DROP SCHEMA IF EXISTS \"qw Cmd.Other\" CASCADE"),
                                                  QStringLiteral("CREATE SCHEMA \"qw Cmd.Other\"")});
        const auto dropOther = qScopeGuard([] {
            if (modMain::gConn)
                modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS \"qw Cmd.Other\" CASCADE"));
        });
        const QString defaultSchema = modSQLMaipulation::DefaultSchema(*modMain::gConn);
        QCOMPARE(defaultSchema, QStringLiteral("qw_cmd"));
        const QStringList names{QStringLiteral("zz"),    QStringLiteral("qw_cmd.zz"), QStringLiteral("\"zz\""),
                                QStringLiteral("Mixed"), QStringLiteral("a b"),       QStringLiteral("public.zz"),
                                QStringLiteral("order"), QStringLiteral("x\"y.z"),    QStringLiteral("zz.")};
        QMap<QString, int> shownAs;
        int n = 0;
        for (const QString &schema : {defaultSchema, other}) {
            for (const QString &name : names) {
                ++n;
                const QString table = modSQLMaipulation::QuoteName(schema) + QLatin1Char('.') + modSQLMaipulation::QuoteName(name);
                modMain::gConn->Execute(QStringLiteral("CREATE TABLE %1 (v INTEGER)").arg(table));
                modMain::gConn->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table).arg(n));
                const QString text = modSQLMaipulation::ObjectText(schema, name, defaultSchema, *modMain::gConn);
                QVERIFY2(!shownAs.contains(text), qPrintable(text));
                shownAs[text] = n;
            }
        }
        // A default schema's name that reads as SQL is shown quoted whole.
        QVERIFY(shownAs.contains(QStringLiteral("\"\"\"zz\"\"\"")));
        QVERIFY(shownAs.contains(QStringLiteral("\"qw_cmd.zz\"")));
        QVERIFY(shownAs.contains(QStringLiteral("zz")));
        QVERIFY(shownAs.contains(QStringLiteral("\"qw Cmd.Other\".zz")));
        for (auto it = shownAs.cbegin(); it != shownAs.cend(); ++it) {
            const ado::RecordsetPtr rs = modMain::gConn->Execute(QStringLiteral("SELECT v FROM ") +
                                                                 modSQLMaipulation::QuoteObject(it.key()));
            QVERIFY2(rs->Fields()[0].Value().toInt() == it.value(), qPrintable(it.key()));
        }
    }

    // A database error is shown in a box titled "Error"; the status keeps
    // the step's text and the Tag keeps the name. A cancelled picker asks
    // nothing more.
    void failing_drop_and_cancelled_picker()
    {
        m_backend = QStringLiteral("sqlite");
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("fail.db"))),
             {QStringLiteral("CREATE TABLE kept (id INTEGER)")});
        rt::DialogScript script;
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("no such table"));
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        trigger("mnuDropTable");
        const rt::Prompt error = script.prompts().last();
        QCOMPARE(error.title, QStringLiteral("Error"));
        QCOMPARE(error.buttons, rt::vbOKOnly | rt::vbExclamation);
        QVERIFY2(error.text.contains(QStringLiteral("no such table")), qPrintable(error.text));
        QCOMPARE(m_window->StatusText(), QStringLiteral("Droping Table..."));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QStringLiteral("no such table"));

        m_window->SetTag(QStringLiteral("mnuDBTables"), QString());
        script.answerModal([](QDialog &d) { static_cast<frmGetSelection &>(d).cmdCancel->click(); });
        const int asked = script.prompts().size();
        trigger("mnuClearTable");
        QCOMPARE(script.prompts().size(), asked + 1);
        QVERIFY(tableExists(QStringLiteral("kept")));
    }

    // Drop View takes the view of the pop-up without asking, and from the
    // menu bar asks with a picker of views only.
    void drop_view_from_tag_and_picker_data() { qwtest::addBackendRows(); }
    void drop_view_from_tag_and_picker()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("views.db")));
        m_backend = backend;
        open(connection, {QStringLiteral("CREATE TABLE base_t (id INTEGER)"),
                          QStringLiteral("CREATE VIEW %1 AS SELECT id FROM base_t").arg(quoted(backend, QStringLiteral("Tagged View"))),
                          QStringLiteral("CREATE VIEW picked_v AS SELECT id FROM base_t")});
        rt::DialogScript script;
        m_window->SetTag(QStringLiteral("mnuViews"), QStringLiteral("Tagged View"));
        script.answerMsgBox(rt::vbYes);
        trigger("mnuDropView");
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(script.prompts()[0].text, QStringLiteral("Are you sure you want to remove this view? [Tagged View]"));
        QVERIFY(!tableExists(QStringLiteral("Tagged View")));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuViews")), QString());
        QCOMPARE(m_window->StatusText(), QString());

        PickerSeen seen;
        pick(script, QStringLiteral("picked"), &seen);
        script.answerMsgBox(rt::vbYes);
        trigger("mnuDropView");
        QCOMPARE(seen.title, QStringLiteral("Views"));
        QVERIFY(seen.items.contains(QStringLiteral("picked_v")));
        QVERIFY(!seen.items.contains(QStringLiteral("base_t")));
        QVERIFY(!tableExists(QStringLiteral("picked_v")));
        QVERIFY(tableExists(QStringLiteral("base_t")));
    }

    // Browsing hands the windows of other rooms their statement and
    // caption; the view's statement runs on its database as it stands.
    void browse_through_the_window_makers_data() { qwtest::addBackendRows(); }
    void browse_through_the_window_makers()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("browse.db")));
        m_backend = backend;
        const QString view = QStringLiteral("Busy View");
        open(connection, {QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(quoted(backend, QStringLiteral("Big Table"))),
                          QStringLiteral("INSERT INTO %1 VALUES (7)").arg(quoted(backend, QStringLiteral("Big Table"))),
                          QStringLiteral("CREATE VIEW %1 AS SELECT id FROM %2")
                              .arg(quoted(backend, view), quoted(backend, QStringLiteral("Big Table")))});
        rt::DialogScript script;

        // Without a registered window nothing happens, and the Tags are still emptied.
        m_window->SetTag(QStringLiteral("mnuViews"), view);
        trigger("mnuViewBrowesData");
        QCOMPARE(m_window->Tag(QStringLiteral("mnuViews")), QString());

        QString sql, caption, table;
        QList<bool> transfers;
        frame::windowMakers().listGrid = [&](const QString &s, ado::Connection &c, const QString &t) {
            QCOMPARE(&c, modMain::gConn.get());
            sql = s;
            caption = t;
        };
        frame::windowMakers().inlineEditor = [&](const QString &t) {
            QCOMPARE(m_window->StatusText(), QStringLiteral("Loading..."));
            table = t;
        };
        frame::windowMakers().tableTransfer = [&](bool importing) { transfers << importing; };
        m_window->SetTag(QStringLiteral("mnuViews"), view);
        trigger("mnuViewBrowesData");
        QCOMPARE(sql, QStringLiteral("SELECT * FROM ") + quoted(backend, view));
        QCOMPARE(caption, QStringLiteral("Browes View Busy View Data "));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuViews")), QString());
        QCOMPARE(modMain::gConn->Execute(sql)->Fields()[0].Value().toInt(), 7);

        pick(script, QStringLiteral("Big"));
        trigger("mnuBrowesTable");
        QCOMPARE(table, QStringLiteral("Big Table"));
        QCOMPARE(m_window->StatusText(), QString());
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QString());

        trigger("nmuImportTableData");
        trigger("mnuExportTable");
        QCOMPARE(transfers, (QList<bool>{true, false}));

        // A window that fails to open ends the command without a message; the
        // status line is cleared, the pointer is not left busy, the Tag stays.
        frame::windowMakers().inlineEditor = [](const QString &) {
            throw rt::Error(5, QStringLiteral("Invalid procedure call or argument"));
        };
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("Big Table"));
        const int asked = script.prompts().size();
        trigger("mnuBrowesTable");
        QCOMPARE(script.prompts().size(), asked);
        QCOMPARE(m_window->StatusText(), QString());
        QVERIFY(m_window->cursor().shape() != Qt::WaitCursor);
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QStringLiteral("Big Table"));

        // Table Links takes the tagged name as the tree shows it.
        QString linked;
        frame::windowMakers().tableLinks = [&](const QString &t) { linked = t; };
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("Big Table"));
        trigger("mnuTableLinks");
        QCOMPARE(linked, QStringLiteral("Big Table"));
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QString());
    }

    // The insert script names every field once in the field list and once
    // in the values, the separator before all but the first; Find in its
    // window selects what it found.
    void insert_script_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one field") << "Only INTEGER"
                                   << "strSQL = \"INSERT INTO qw_ins\" _\r\n"
                                      "& \"(Only\" _\r\n"
                                      "& \")\" _\r\n"
                                      "& \"VALUES('\" & txtOnly.text & \"'\" _\r\n"
                                      "& \")\"";
        QTest::newRow("two fields") << "A INTEGER, B VARCHAR(5)"
                                    << "strSQL = \"INSERT INTO qw_ins\" _\r\n"
                                       "& \"(A\" _\r\n"
                                       "& \", B\" _\r\n"
                                       "& \")\" _\r\n"
                                       "& \"VALUES('\" & txtA.text & \"'\" _\r\n"
                                       "& \", '\" & txtB.text & \"'\" _\r\n"
                                       "& \")\"";
        // The script is plain text: braces and backslashes in a name stay.
        QTest::newRow("braced field") << "\"a\\b{c}\" INTEGER"
                                      << "strSQL = \"INSERT INTO qw_ins\" _\r\n"
                                         "& \"(a\\b{c}\" _\r\n"
                                         "& \")\" _\r\n"
                                         "& \"VALUES('\" & txta\\b{c}.text & \"'\" _\r\n"
                                         "& \")\"";
    }
    void insert_script()
    {
        QFETCH(QString, columns);
        QFETCH(QString, expected);
        m_backend = QStringLiteral("sqlite");
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("ins%1.db").arg(QTest::currentDataTag()))),
             {QStringLiteral("CREATE TABLE qw_ins (%1)").arg(columns), QStringLiteral("CREATE VIEW qw_insv AS SELECT 1 AS x")});
        rt::DialogScript script;
        PickerSeen seen;
        pick(script, QStringLiteral("qw_ins"), &seen);
        trigger("mnuInsert");
        QCOMPARE(seen.title, QStringLiteral("Tables"));
        QCOMPARE(seen.items, QStringList{QStringLiteral("qw_ins")});
        auto *text = qobject_cast<frmTextOutput *>(activeChild());
        QVERIFY(text);
        QCOMPARE(text->txtResult->Text(), expected);
        QVERIFY(text->isVisible());
        // The script is where the keyboard goes, ready to be copied.
        // Offscreen no window manager hands the activation back after the pick list.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(text->txtResult));

        // Find from the main window's Edit menu, as a user would.
        script.answerModal([](QDialog &d) {
            auto &find = static_cast<frmFind &>(d);
            QVERIFY(find.cmdReplaceAll->isEnabled());
            find.cmbCri->setEditText(QStringLiteral("VALUES"));
            find.cmdFind->click();
        });
        script.answerModal([](QDialog &d) { static_cast<frmFind &>(d).cmdCancel->click(); });
        m_window->mnuFind_Click();
        QCOMPARE(text->txtResult->SelText(), QStringLiteral("VALUES"));
        QCOMPARE(text->txtResult->SelStart(), expected.indexOf(QStringLiteral("VALUES")));
        QCOMPARE(script.pendingAnswers(), 0);
    }

    // The text window's Replace All changes every match; a locked text
    // offers no replacing, and a text without the word says so.
    void text_window_find_and_replace()
    {
        saveConnections({{QStringLiteral("Test"), QStringLiteral("none")}});
        m_window = start();
        QVERIFY(m_window);
        auto *text = new frmTextOutput;
        text->SetText(QStringLiteral("one two one\r\nthree one"));
        QMdiSubWindow *sub = m_window->mdiArea()->addSubWindow(text);
        sub->show();
        m_window->mdiArea()->setActiveSubWindow(sub);
        rt::DialogScript script;
        script.answerModal([](QDialog &d) {
            auto &find = static_cast<frmFind &>(d);
            find.cmbCri->setEditText(QStringLiteral("one"));
            find.cmbReplace->setEditText(QStringLiteral("1"));
            find.cmdReplaceAll->click();
        });
        m_window->mnuFind_Click();
        QCOMPARE(text->txtResult->Text(), QStringLiteral("1 two 1\r\nthree 1"));

        text->txtResult->SetLocked(true);
        bool replaceOffered = true;
        script.answerModal([&](QDialog &d) {
            auto &find = static_cast<frmFind &>(d);
            replaceOffered = find.cmdReplaceAll->isEnabled();
            find.cmbCri->setEditText(QStringLiteral("nowhere"));
            find.cmdFind->click();
        });
        script.answerMsgBox(rt::vbOK);
        m_window->mnuFind_Click();
        QVERIFY(!replaceOffered);
        QCOMPARE(script.prompts().last().text, QStringLiteral("No match has been found."));
    }

    // The structure tree opens from the Tables menu with the tables and
    // their columns, and saves them as table and field pairs.
    void structure_tree_opens_and_saves_data() { qwtest::addBackendRows(); }
    void structure_tree_opens_and_saves()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("tree.db")));
        m_backend = backend;
        open(connection, {QStringLiteral("CREATE TABLE %1 (a INTEGER, %2 INTEGER, c INTEGER)")
                              .arg(quoted(backend, QStringLiteral("Tree One")), quoted(backend, QStringLiteral("Mixed B"))),
                          QStringLiteral("CREATE TABLE tree_two (d INTEGER, e INTEGER, f INTEGER)"),
                          QStringLiteral("CREATE VIEW tree_view AS SELECT d FROM tree_two")});
        // PostgreSQL allows a table without columns: it gives no line.
        if (backend == QLatin1String("postgres"))
            modMain::gConn->Execute(QStringLiteral("CREATE TABLE tree_bare ()"));
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("kept"));
        trigger("mnuStructureTree");
        auto *tree = qobject_cast<frmTree *>(activeChild());
        QVERIFY(tree);
        QCOMPARE(tree->windowTitle(), QStringLiteral("Tree"));
        QCOMPARE(tree->size(), tree->sizeHint());
        QVERIFY(tree->isVisible());
        // The command does not use the Tables menu's object.
        QCOMPARE(m_window->Tag(QStringLiteral("mnuDBTables")), QStringLiteral("kept"));
        QTreeWidgetItem *one = modMain::FindNode(tree->tvTree, QStringLiteral("Tree One"));
        QVERIFY(one);
        QCOMPARE(one->childCount(), 3);
        QVERIFY(!one->icon(0).isNull());
        QVERIFY(!modMain::FindNode(tree->tvTree, QStringLiteral("tree_view")));

        rt::DialogScript script;
        const QString path = m_dir.filePath(QStringLiteral("tree-%1.csv").arg(backend));
        script.answerSave(path);
        m_window->mnuSave_Click();
        const rt::Prompt asked = script.prompts().first();
        QCOMPARE(asked.title, QStringLiteral("Save CSV File"));
        QCOMPARE(asked.filter, QStringLiteral("Comma Seperated File [*.csv]|*.csv|Text File [*.txt]|*.txt"));
        const QString saved = rt::ReadTextFile(path);
        const QString ours = QStringLiteral("Tree One,a,\r\nTree One,Mixed B,\r\nTree One,c,\r\n"
                                            "tree_two,d,\r\ntree_two,e,\r\ntree_two,f,\r\n");
        QVERIFY(saved.startsWith(QStringLiteral("Table,Field,\r\n")));
        if (backend == QLatin1String("sqlite"))
            QCOMPARE(saved, QStringLiteral("Table,Field,\r\n") + ours);
        else
            QVERIFY2(saved.contains(ours), qPrintable(saved));
        QVERIFY(!saved.contains(QStringLiteral("tree_bare")));

        // Another connection opening closes the window: it would show the old database.
        QVERIFY(tree->property("Tag").toString() == QLatin1String("1"));
        QPointer<frmTree> gone(tree);
        tree->RefreshForm(QStringLiteral("Other"));
        QTRY_VERIFY(!gone);
    }

    void empty_structure_tree_saves_the_heading_only()
    {
        m_backend = QStringLiteral("sqlite");
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("empty.db"))), {});
        frmTree tree;
        QCOMPARE(tree.tvTree->topLevelItemCount(), 0);
        const QString path = m_dir.filePath(QStringLiteral("empty.csv"));
        tree.SaveFile(path);
        QCOMPARE(rt::ReadTextFile(path), QStringLiteral("Table,Field,\r\n"));
    }
    // Statements the program builds from names are sent with the driver's
    // escape scanning off; the user's own statements keep the driver's
    // default. (Neither test driver changes what it reads: SQLite's offers
    // no such switch, PostgreSQL's keeps quoted names as written.)
    void escape_scanning_off_for_built_statements()
    {
        m_backend = QStringLiteral("sqlite");
        const QString connection = qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("scan.db")));
        open(connection,
             {QStringLiteral("CREATE TABLE \"{fn t}\" (id INTEGER)"), QStringLiteral("INSERT INTO \"{fn t}\" VALUES (1)")});
        // The main window's start has set the sessions' maker: the recording
        // wraps it from here on.
        qwtest::RecordingScope recording;
        QVERIFY(modMain::OpenConnection(connection));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        runOn("mnuClearTable", QStringLiteral("{fn t}"));
        QCOMPARE(script.prompts().value(1).text, QStringLiteral("1 rows where affected."));
        QTreeWidget tree;
        modMain::LoadStructure(&tree, nullptr, QStringLiteral("TABLE"), 1, 1, 2);
        QCOMPARE(modMain::FindNode(&tree, QStringLiteral("{fn t}"))->childCount(), 1);
        modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM \"{fn t}\"")); // as a user's statement
        QMap<QString, bool> off;
        for (const qwtest::RecordedStatement &r : recording.script().recorded())
            off[r.sql] = r.escapeScanOff;
        QCOMPARE(off.value(QStringLiteral("DELETE FROM \"{fn t}\""), false), true);
        QCOMPARE(off.value(QStringLiteral("SELECT * FROM \"{fn t}\" where 0=1"), false), true);
        QCOMPARE(off.value(QStringLiteral("SELECT COUNT(*) FROM \"{fn t}\""), true), false);
    }

    // The schema tree and the editor's object tree (the recordset server's
    // table definition reader) list each table's own two columns.
    void columns_in_the_object_trees_data() { qwtest::addBackendRows(); }
    void columns_in_the_object_trees()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("trees.db")));
        m_backend = backend;
        openWithHostileNames(connection);
        QTreeWidget tree;
        modMain::LoadStructure(&tree, nullptr, QStringLiteral("TABLE"), 1, 1, 2);
        halyard::clsFieldDef reader;
        QStringList read;
        collectDefinitions(reader, read, false);
        for (const QString &t : std::as_const(m_tables)) {
            const QTreeWidgetItem *node = modMain::FindNode(&tree, shown(t));
            QVERIFY2(node, qPrintable(t));
            QCOMPARE(node->childCount(), 2);
            QCOMPARE(node->child(0)->text(0), QStringLiteral("id"));
            reader.GetTableFieldCOL(modMain::gConn, shown(t));
            QCOMPARE(read.value(read.size() - 1), QStringLiteral("id,note"));
        }
    }

    // Browse Data opens the named table, and an edit saved there reaches
    // that table alone.
    void browse_and_save_an_edit_data() { qwtest::addBackendRows(); }
    void browse_and_save_an_edit()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("browse.db")));
        m_backend = backend;
        openWithHostileNames(connection);
        viewers::RegisterWindows();
        for (const QString &t : hostileNames(m_backend)) {
            const QMap<QString, QString> before = snapshot(m_tables);
            runOn("mnuBrowesTable", t);
            auto *editor = qobject_cast<frmInline *>(m_window->ActiveForm());
            QVERIFY2(editor, qPrintable(t));
            QCOMPARE(editor->windowTitle(), shown(t) + QStringLiteral(" Table"));
            QCOMPARE(editor->dg->tableModel()->cellText(0, 1), before[t].section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 1));
            typeIntoFirstNote(*editor);
            if (QTest::currentTestFailed())
                return;
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            editor->mnuSave();
            QCOMPARE(script.prompts().value(0).text, QStringLiteral("Changes to this table have been saved."));
            QVERIFY(snapshot({t})[t].startsWith(QStringLiteral("1:edited ")));
            othersUnchanged(before, t);
            m_window->mdiArea()->closeAllSubWindows();
        }
    }

    // While an SQL window runs a transaction, the commands of other windows
    // that write on its connection are refused with a message rather than run
    // inside it (and be undone by its rollback); once the run has ended they
    // work again.
    void a_transaction_run_holds_off_other_writers_data() { qwtest::addBackendRows(); }
    void a_transaction_run_holds_off_other_writers()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("held.db")));
        m_backend = backend;
        m_tables = {QStringLiteral("kept"), QStringLiteral("runlog")};
        open(connection, {QStringLiteral("CREATE TABLE kept (id INTEGER PRIMARY KEY, note VARCHAR(20))"),
                          QStringLiteral("INSERT INTO kept VALUES (1, 'a')"),
                          QStringLiteral("INSERT INTO kept VALUES (2, 'b')"),
                          QStringLiteral("CREATE TABLE runlog (id INTEGER, note VARCHAR(20))")});
        viewers::RegisterWindows();

        // An edit pending in the table's inline editor.
        runOn("mnuBrowesTable", QStringLiteral("kept"));
        QPointer<frmInline> grid = qobject_cast<frmInline *>(activeChild());
        QVERIFY(grid);
        typeIntoFirstNote(*grid);
        if (QTest::currentTestFailed())
            return;

        // A transaction run long enough to take many slices.
        QStringList statements;
        for (int i = 0; i < 5000; ++i)
            statements << QStringLiteral("INSERT INTO runlog SELECT %1, 'r' FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION "
                                         "ALL SELECT x + 1 FROM c WHERE x < 2000) SELECT MAX(x) AS m FROM c) AS s")
                              .arg(i);
        QPointer<frmSQL> running = qobject_cast<frmSQL *>(sqleditor::OpenEditor(*m_window, QStringLiteral("Test")));
        QVERIFY(running);
        running->txtSQL->SetText(statements.join(QStringLiteral("\r\n\r\n")));
        {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes);
            QVERIFY(running->RunSQL_Trans());
        }
        QVERIFY(running->Running());
        auto *checker = qobject_cast<frmSQL *>(sqleditor::OpenEditor(*m_window, QStringLiteral("Test")));
        QVERIFY(checker);
        checker->txtSQL->SetText(QStringLiteral("DELETE FROM kept"));

        const QString refusal = QStringLiteral("An SQL window is still running a transaction on this connection, and "
                                               "this command would run inside it. Run this again when that run has "
                                               "finished.");
        const QMap<QString, QString> before = snapshot({QStringLiteral("kept")});
        const std::vector<std::function<void()>> writers = {
            [&] { runOn("mnuClearTable", QStringLiteral("kept")); },
            [&] { runOn("mnuDropTable", QStringLiteral("kept")); },
            [&] { grid->mnuSave(); },
            [&] { checker->CheckSyntax(); },
            [&] { modSQLMaipulation::ShowExecutionPlan(QStringLiteral("SELECT * FROM kept")); },
        };
        for (std::size_t i = 0; i < writers.size(); ++i) {
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            writers[i]();
            const QList<rt::Prompt> boxes = script.prompts(rt::PromptKind::MessageBox);
            QVERIFY2(boxes.size() == 1, qPrintable(QString::number(i)));
            QCOMPARE(boxes[0].text, refusal);
            QCOMPARE(snapshot({QStringLiteral("kept")}), before);
            QVERIFY2(running->Running(), qPrintable(QString::number(i)));
        }
        // Closing the running window rolls its transaction back; nothing
        // of the refused commands was in it, and the edit is still pending.
        running->parentWidget()->close();
        QTRY_VERIFY(running.isNull());
        QCOMPARE(rowCount(QStringLiteral("runlog")), 0);
        QCOMPARE(snapshot({QStringLiteral("kept")}), before);

        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        grid->mnuSave();
        QCOMPARE(script.prompts().value(0).text, QStringLiteral("Changes to this table have been saved."));
        QCOMPARE(snapshot({QStringLiteral("kept")})[QStringLiteral("kept")], QStringLiteral("1:edited 2:b"));
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        runOn("mnuClearTable", QStringLiteral("kept"));
        QCOMPARE(script.prompts().value(2).text, QStringLiteral("2 rows where affected."));
        QCOMPARE(rowCount(QStringLiteral("kept")), 0);
    }

    // Clear Table empties the named table and Drop Table drops it; the
    // count reported is that table's.
    void clear_and_drop_data() { qwtest::addBackendRows(); }
    void clear_and_drop()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("clear.db")));
        m_backend = backend;
        openWithHostileNames(connection);
        for (const QString &t : hostileNames(m_backend)) {
            QMap<QString, QString> before = snapshot(m_tables);
            rt::DialogScript script;
            script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
            runOn("mnuClearTable", t);
            QCOMPARE(script.prompts().value(1).text, QStringLiteral("2 rows where affected."));
            QCOMPARE(snapshot({t})[t], QString());
            othersUnchanged(before, t);

            before = snapshot(m_tables);
            script.answerMsgBox(rt::vbYes);
            runOn("mnuDropTable", t);
            QCOMPARE(m_window->StatusText(), QStringLiteral("Done."));
            QCOMPARE(snapshot({t})[t], QStringLiteral("(gone)"));
            othersUnchanged(before, t);
        }
    }

    // Tables of one name in three PostgreSQL schemas: the default one, one
    // further on the path and one off it. Lists name each with its schema
    // where it is not the default, and every command acts on the table
    // picked and on no other, the one off the path included.
    void namesakes_in_other_schemas()
    {
        QW_REQUIRE_POSTGRES();
        m_backend = QStringLiteral("postgres");
        const QStringList tables{QStringLiteral("qw_cmd.zz"), QStringLiteral("qw_cmd_on.zz"),
                                 QStringLiteral("qw_cmd_off.zz"), QStringLiteral("qw_cmd_off.\"Only One\""),
                                 QStringLiteral("qw_cmd.\"qw_cmd_off.zz\"")};
        QStringList setup{QStringLiteral("DROP SCHEMA IF EXISTS qw_cmd_on CASCADE"),
                          QStringLiteral("DROP SCHEMA IF EXISTS qw_cmd_off CASCADE"), QStringLiteral("CREATE SCHEMA qw_cmd_on"),
                          QStringLiteral("CREATE SCHEMA qw_cmd_off"), QStringLiteral("SET search_path TO qw_cmd, qw_cmd_on")};
        for (int n = 0; n < tables.size(); ++n)
            setup << QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, note VARCHAR(20))").arg(tables[n])
                  << QStringLiteral("INSERT INTO %1 VALUES (1, 'r%2'), (2, 'r%2')").arg(tables[n]).arg(n);
        setup << QStringLiteral("CREATE TABLE qw_cmd_off.kid (one_id INTEGER REFERENCES qw_cmd_off.\"Only One\"(id))");
        open(qwtest::postgresConnectionString(), setup);
        const auto dropSchemas = qScopeGuard([] {
            if (modMain::gConn)
                for (const char *sql : {"DROP SCHEMA IF EXISTS qw_cmd_on CASCADE", "DROP SCHEMA IF EXISTS qw_cmd_off CASCADE"})
                    modMain::gConn->Execute(QString::fromLatin1(sql));
        });
        viewers::RegisterWindows();
        // Every table by its qualified name, as "id:note" rows.
        const auto rows = [&] {
            QMap<QString, QString> out;
            for (const QString &t : tables) {
                try {
                    QStringList found;
                    for (auto rs = modMain::gConn->Execute(QStringLiteral("SELECT id, note FROM %1 ORDER BY id").arg(t));
                         !rs->Eof(); rs->MoveNext())
                        found << rs->Fields()[0].Value().toString() + QLatin1Char(':') + rs->Fields()[1].Value().toString();
                    out[t] = found.join(QLatin1Char(' '));
                } catch (const rt::Error &) {
                    out[t] = QStringLiteral("(gone)");
                }
            }
            return out;
        };
        // Only `changed` differs from `before`, and it now holds `now`.
        const auto onlyChanged = [&](const QMap<QString, QString> &before, const QString &changed, const QString &now) {
            const QMap<QString, QString> after = rows();
            for (const QString &t : tables)
                QVERIFY2(after[t] == (t == changed ? now : before[t]),
                         qPrintable(QStringLiteral("%1: %2 -> %3").arg(t, before[t], after[t])));
        };

        // The picker and the object tree list each table once, by the name
        // that reaches it.
        const QStringList expected{QStringLiteral("zz"), QStringLiteral("qw_cmd_on.zz"), QStringLiteral("qw_cmd_off.zz"),
                                   QStringLiteral("qw_cmd_off.\"Only One\""), QStringLiteral("\"qw_cmd_off.zz\"")};
        rt::DialogScript script;
        PickerSeen seen;
        pick(script, QStringLiteral("qw_cmd_off.zz"), &seen);
        script.answerMsgBox(rt::vbYes).answerMsgBox(rt::vbOK);
        QMap<QString, QString> before = rows();
        trigger("mnuClearTable");
        for (const QString &name : expected)
            QVERIFY2(seen.items.count(name) == 1, qPrintable(name + QStringLiteral(" in ") + seen.items.join(QLatin1Char('|'))));
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).value(1).text, QStringLiteral("2 rows where affected."));
        onlyChanged(before, QStringLiteral("qw_cmd_off.zz"), QString());

        // The object tree lists each with its columns, and the editor's
        // table definition reader finds the columns and key of each.
        QTreeWidget tree;
        modMain::LoadStructure(&tree, nullptr, QStringLiteral("TABLE"), 1, 1, 2);
        halyard::clsFieldDef reader;
        QStringList read;
        collectDefinitions(reader, read, true);
        for (const QString &name : expected) {
            const QTreeWidgetItem *node = modMain::FindNode(&tree, name);
            QVERIFY2(node && node->childCount() == 2, qPrintable(name));
            reader.GetTableFieldCOL(modMain::gConn, name);
            QCOMPARE(read.value(read.size() - 1), QStringLiteral("id(key),note"));
        }

        // Browse Data on the namesake further on the path writes to it alone.
        before = rows();
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("qw_cmd_on.zz"));
        trigger("mnuBrowesTable");
        auto *editor = qobject_cast<frmInline *>(m_window->ActiveForm());
        QVERIFY(editor);
        QCOMPARE(editor->dg->tableModel()->cellText(0, 1), QStringLiteral("r1"));
        typeIntoFirstNote(*editor);
        script.answerMsgBox(rt::vbOK);
        editor->mnuSave();
        QCOMPARE(script.prompts().last().text, QStringLiteral("Changes to this table have been saved."));
        onlyChanged(before, QStringLiteral("qw_cmd_on.zz"), QStringLiteral("1:edited 2:r1"));
        m_window->mdiArea()->closeAllSubWindows();

        // Data Definition reads the columns of the table off the path.
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("qw_cmd_off.\"Only One\""));
        trigger("mnuDDL");
        auto *text = qobject_cast<frmTextOutput *>(m_window->ActiveForm());
        QVERIFY(text);
        QCOMPARE(text->txtResult->Text(), QStringLiteral("\r\n\r\nCREATE TABLE qw_cmd_off.\"Only One\" (\r\n"
                                                          "\tid integer,\r\n\tnote character varying(20))"));
        m_window->mdiArea()->closeAllSubWindows();

        // Table Links shows the picked table's columns and the key that
        // refers to it from its own schema, named with that schema.
        diagrams::RegisterWindows();
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("qw_cmd_off.\"Only One\""));
        trigger("mnuTableLinks");
        auto *links = qobject_cast<frmLink *>(m_window->ActiveForm());
        QVERIFY(links);
        QCOMPARE(links->mfg->TextMatrix(1, 0), QStringLiteral("id"));
        QCOMPARE(links->mfgFK->TextMatrix(1, 0), QStringLiteral("qw_cmd_off.kid"));
        m_window->mdiArea()->closeAllSubWindows();

        // The default schema's table named like a qualified one is its own.
        before = rows();
        script.answerMsgBox(rt::vbYes);
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("\"qw_cmd_off.zz\""));
        trigger("mnuDropTable");
        QCOMPARE(m_window->StatusText(), QStringLiteral("Done."));
        onlyChanged(before, QStringLiteral("qw_cmd.\"qw_cmd_off.zz\""), QStringLiteral("(gone)"));

        // Drop Table on the second namesake drops that one.
        before = rows();
        script.answerMsgBox(rt::vbYes);
        m_window->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("qw_cmd_on.zz"));
        trigger("mnuDropTable");
        onlyChanged(before, QStringLiteral("qw_cmd_on.zz"), QStringLiteral("(gone)"));
    }
};

QW_TEST_MAIN(TestDatabaseCommands)
#include "tst_database_commands.moc"
