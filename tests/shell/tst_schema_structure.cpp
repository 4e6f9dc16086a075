// The schema structure readers against real databases through the recordset
// server: the tree of tables, views and functions with their columns, and
// the column list of a table.

#include "platform/ado/Connection.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "session_state/ShellEvents.h"
#include "session_state/frmGetSelection.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QStringList childTexts(QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

} // namespace

class TestSchemaStructure : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void connect(const QString &connection, const QStringList &setup)
    {
        QVERIFY(modMain::OpenConnection(connection));
        for (const QString &sql : setup)
            modMain::gConn->Execute(sql);
    }

    // Opens the connection with a table of id and label and a view of its
    // labels; on PostgreSQL in a schema of their own, first on the path.
    void connectWithTableAndView(const QString &connection, bool pg, const QString &table, const QString &view)
    {
        const QString prefix = pg ? QStringLiteral("qw_a.") : QString();
        QStringList setup;
        if (pg)
            setup << QStringLiteral("CREATE SCHEMA qw_a");
        setup << QStringLiteral("CREATE TABLE %1%2 (id INTEGER, label VARCHAR(20))").arg(prefix, table)
              << QStringLiteral("CREATE VIEW %1%3 AS SELECT label FROM %1%2").arg(prefix, table, view);
        if (pg)
            setup << QStringLiteral("SET search_path TO qw_a, public");
        connect(connection, setup);
    }

private slots:
    void initTestCase()
    {
        shelltest::resetState();
        ipc::UseRecordsetServer();
    }
    void cleanup()
    {
        if (modMain::gConn && qwtest::postgresConnectionString() == modMain::gConn->ConnectionString())
            modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS qw_a CASCADE; DROP SCHEMA IF EXISTS qw_b CASCADE; "
                                                   "DROP SCHEMA IF EXISTS \"SYS\" CASCADE; DROP SCHEMA IF EXISTS sys CASCADE; "
                                                   "DROP SCHEMA IF EXISTS \"OUTLN\" CASCADE; DROP SCHEMA IF EXISTS outln CASCADE"));
        modMain::gConn.reset();
    }

    void tables_then_views_with_their_columns_data() { qwtest::addBackendRows(); }
    void tables_then_views_with_their_columns()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("tree.db")));
        connectWithTableAndView(connection, backend == QLatin1String("postgres"), QStringLiteral("qw_items"),
                                QStringLiteral("qw_labels"));

        QTreeWidget tree;
        auto *tables = new QTreeWidgetItem(&tree, {QStringLiteral("Tables")});
        auto *views = new QTreeWidgetItem(&tree, {QStringLiteral("Views")});
        modMain::LoadStructure(&tree, tables, QStringLiteral("TABLE"), 1, 1, 2);
        modMain::LoadStructure(&tree, views, QStringLiteral("VIEW"), 3, 3, 2);

        QCOMPARE(modMain::gConn->CursorLocation(), ado::adUseClient);
        QCOMPARE(tables->data(0, modMain::kNodeTagRole).toLongLong(), tables->childCount());
        QCOMPARE(views->data(0, modMain::kNodeTagRole).toLongLong(), views->childCount());
        QTreeWidgetItem *items = modMain::FindNode(&tree, QStringLiteral("qw_items"));
        QVERIFY(items);
        QCOMPARE(items->parent(), tables);
        QCOMPARE(childTexts(items), (QStringList{QStringLiteral("id"), QStringLiteral("label")}));
        QCOMPARE(items->data(0, modMain::kNodeTagRole).toLongLong(), 2);
        QCOMPARE(items->child(1)->data(0, modMain::kNodeKeyRole).toString(), QStringLiteral("qw_items-label"));
        QTreeWidgetItem *labels = modMain::FindNode(&tree, QStringLiteral("qw_labels"));
        QVERIFY(labels);
        QCOMPARE(labels->parent(), views);
        QCOMPARE(childTexts(labels), QStringList{QStringLiteral("label")});
        // The database's own catalogue stays out of the tree.
        for (const char *system : {"pg_class", "tables", "columns", "sqlite_master"})
            QVERIFY2(!modMain::FindNode(&tree, QString::fromLatin1(system)), system);

        QCOMPARE(modMain::GetFieldList(QStringLiteral("qw_items"), QStringLiteral(", ")), QStringLiteral("id, label"));
        QCOMPARE(modMain::GetFieldList(QStringLiteral("qw_missing"), QStringLiteral(", ")), QString());
    }

    void dollar_names_get_no_columns()
    {
        connect(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("dollar.db"))),
                {QStringLiteral("CREATE TABLE \"pay$2\" (x INTEGER)")});
        QTreeWidget tree;
        modMain::LoadStructure(&tree, nullptr, QStringLiteral("TABLE"), 1, 1, 2);
        QTreeWidgetItem *node = modMain::FindNode(&tree, QStringLiteral("pay$2"));
        QVERIFY(node);
        QCOMPARE(node->childCount(), 0);
        QVERIFY(!node->data(0, modMain::kNodeTagRole).isValid());
    }

    // The picker lists tables and views of the connection it is given, with
    // the extra item first; cancelling gives an empty name.
    void source_picker_lists_tables_and_views_data() { qwtest::addBackendRows(); }
    void source_picker_lists_tables_and_views()
    {
        QW_BACKEND_CONNECTION(connection, m_dir.filePath(QStringLiteral("pick.db")));
        connectWithTableAndView(connection, backend == QLatin1String("postgres"), QStringLiteral("qw_pick"),
                                QStringLiteral("qw_pview"));
        QStringList names, types;
        QString status;
        QObject context;
        QObject::connect(&ShellEvents::instance(), &ShellEvents::StatusText, &context,
                         [&status](const QString &text) { status = text; });
        rt::DialogScript script;
        script.answerModal([&](QDialog &dialog) {
            auto &pick = static_cast<frmGetSelection &>(dialog);
            QCOMPARE(status, QStringLiteral("Get Source"));
            QCOMPARE(pick.lblTitle->text(), QStringLiteral("Tables/Views"));
            QCOMPARE(pick.cmdOK->text(), QStringLiteral("Use"));
            QVERIFY(!pick.lvResults->isHeaderHidden());
            QCOMPARE(pick.lvResults->headerItem()->text(1), QStringLiteral("Type"));
            // The two columns share the list's width.
            for (int column : {0, 1})
                QVERIFY(pick.lvResults->columnWidth(column) > pick.lvResults->width() / 3);
            for (int i = 0; i < pick.lvResults->topLevelItemCount(); ++i) {
                names << pick.lvResults->topLevelItem(i)->text(0);
                types << pick.lvResults->topLevelItem(i)->text(1);
            }
            pick.txtCri->setText(QStringLiteral("QW_PV"));
            pick.cmdOK->click();
        });
        script.answerModal([](QDialog &dialog) { static_cast<frmGetSelection &>(dialog).cmdCancel->click(); });
        QCOMPARE(modMain::GetSource(true, true, QStringLiteral(" <new> "), QStringLiteral("Use"), QStringLiteral("Close"),
                                    QString(), modMain::gConn),
                 QStringLiteral("qw_pview"));
        // The pick's text stays until something else is shown there.
        QCOMPARE(status, QStringLiteral("Get Source"));
        QCOMPARE(names.value(0), QStringLiteral(" <new> "));
        QCOMPARE(types.value(0), QString());
        QCOMPARE(types.value(names.indexOf(QStringLiteral("qw_pick"))), QStringLiteral("TABLE"));
        QCOMPARE(types.value(names.indexOf(QStringLiteral("qw_pview"))), QStringLiteral("VIEW"));
        QCOMPARE(modMain::GetSource(false, true, QString(), QStringLiteral("OK"), QStringLiteral("Cancel"), QString(),
                                    nullptr),
                 QString());
    }

    // The pick list accepts only a selected item: tabbing into the list makes
    // its first item current without selecting it, and OK then picks nothing.
    // A header click sorts by that column and flips the order each time.
    void pick_list_needs_a_selection_and_sorts_by_header()
    {
        frmGetSelection pick;
        pick.lvResults->setHeaderHidden(false);
        for (const char *name : {"< All Tables >", "beta", "alpha"})
            pick.AddItem(QString::fromLatin1(name));
        pick.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pick));
        pick.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pick));
        pick.txtCri->setFocus();
        QTest::keyClick(pick.txtCri, Qt::Key_Tab);
        QTRY_VERIFY(pick.lvResults->hasFocus());
        QCOMPARE(pick.lvResults->currentItem(), pick.lvResults->topLevelItem(0));
        QVERIFY(pick.lvResults->selectedItems().isEmpty());
        pick.cmdOK->click();
        QVERIFY(pick.isVisible());
        QVERIFY(pick.Canceled);
        QCOMPARE(pick.SelectedItem, QString());
        // Down in the search box moves only from a selected item.
        QTest::keyClick(pick.txtCri, Qt::Key_Down);
        QVERIFY(pick.lvResults->selectedItems().isEmpty());

        auto order = [&] {
            QStringList texts;
            for (int i = 0; i < pick.lvResults->topLevelItemCount(); ++i)
                texts << pick.lvResults->topLevelItem(i)->text(0);
            return texts;
        };
        QHeaderView *header = pick.lvResults->header();
        const QPoint firstSection(header->sectionViewportPosition(0) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, firstSection);
        QCOMPARE(order(), (QStringList{QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("< All Tables >")}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, firstSection);
        QCOMPARE(order(), (QStringList{QStringLiteral("< All Tables >"), QStringLiteral("alpha"), QStringLiteral("beta")}));

        pick.lvResults->setCurrentItem(pick.lvResults->topLevelItem(2));
        pick.cmdOK->click();
        QVERIFY(!pick.isVisible());
        QVERIFY(!pick.Canceled);
        QCOMPARE(pick.SelectedItem, QStringLiteral("beta"));
    }

    // The system schemas are left out by their exact names: a user's schema
    // that differs only in case is listed.
    void system_schemas_are_matched_with_case()
    {
        QW_REQUIRE_POSTGRES();
        connect(qwtest::postgresConnectionString(),
                {QStringLiteral("CREATE SCHEMA \"SYS\""), QStringLiteral("CREATE TABLE \"SYS\".qw_in_sys (a INTEGER)"),
                 QStringLiteral("CREATE SCHEMA sys"), QStringLiteral("CREATE TABLE sys.qw_in_lower_sys (a INTEGER)"),
                 QStringLiteral("CREATE SCHEMA \"OUTLN\""), QStringLiteral("CREATE TABLE \"OUTLN\".qw_in_outln (a INTEGER)"),
                 QStringLiteral("CREATE SCHEMA outln"), QStringLiteral("CREATE TABLE outln.qw_in_lower_outln (a INTEGER)")});
        QTreeWidget tree;
        modMain::LoadStructure(&tree, nullptr, QStringLiteral("TABLE"), 1, 1, 2);
        QVERIFY(!modMain::FindNode(&tree, QStringLiteral("qw_in_sys")));
        QVERIFY(!modMain::FindNode(&tree, QStringLiteral("qw_in_outln")));
        QVERIFY(modMain::FindNode(&tree, QStringLiteral("sys.qw_in_lower_sys")));
        QVERIFY(modMain::FindNode(&tree, QStringLiteral("outln.qw_in_lower_outln")));
    }

    // Namesakes in two schemas off the path are each listed with their
    // schema and their own columns; of overloaded functions the first is
    // listed, and system functions stay out.
    void namesakes_are_listed_with_their_schemas()
    {
        QW_REQUIRE_POSTGRES();
        connect(qwtest::postgresConnectionString(),
                {QStringLiteral("CREATE SCHEMA qw_a"), QStringLiteral("CREATE SCHEMA qw_b"),
                 QStringLiteral("CREATE TABLE qw_a.qw_twin (a INTEGER)"),
                 QStringLiteral("CREATE TABLE qw_b.qw_twin (b INTEGER)"),
                 QStringLiteral("CREATE TABLE qw_b.qw_zlast (c INTEGER)"),
                 QStringLiteral("CREATE FUNCTION qw_a.qw_fn(x integer) RETURNS integer AS 'SELECT x' LANGUAGE sql"),
                 QStringLiteral("CREATE FUNCTION qw_a.qw_fn(x text) RETURNS text AS 'SELECT x' LANGUAGE sql"),
                 QStringLiteral("CREATE FUNCTION qw_b.qw_zfn() RETURNS integer AS 'SELECT 1' LANGUAGE sql")});
        QTreeWidget tree;
        auto *tables = new QTreeWidgetItem(&tree, {QStringLiteral("Tables")});
        auto *functions = new QTreeWidgetItem(&tree, {QStringLiteral("Functions")});
        modMain::LoadStructure(&tree, tables, QStringLiteral("TABLE"), 1, 1, 2);
        modMain::LoadStructure(&tree, functions, QStringLiteral("FUNCTION"), 4, 4, 0);
        for (const char *twin : {"qw_a.qw_twin:a", "qw_b.qw_twin:b"}) {
            const QStringList named = QString::fromLatin1(twin).split(QLatin1Char(':'));
            const QTreeWidgetItem *node = modMain::FindNode(&tree, named[0]);
            QVERIFY2(node && node->childCount() == 1 && node->child(0)->text(0) == named[1], twin);
        }
        QVERIFY(modMain::FindNode(&tree, QStringLiteral("qw_b.qw_zlast")));
        QCOMPARE(tables->data(0, modMain::kNodeTagRole).toLongLong(), tables->childCount());
        QVERIFY(modMain::FindNode(&tree, QStringLiteral("qw_a.qw_fn")));
        QVERIFY(modMain::FindNode(&tree, QStringLiteral("qw_b.qw_zfn")));
        QVERIFY(!modMain::FindNode(&tree, QStringLiteral("abs")));
        QCOMPARE(functions->data(0, modMain::kNodeTagRole).toLongLong(), functions->childCount());
        QCOMPARE(modMain::gConn->CursorLocation(), ado::adUseClient);
    }
};

QW_TEST_MAIN(TestSchemaStructure)
#include "tst_schema_structure.moc"
