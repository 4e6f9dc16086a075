// The schema-rowset items of the main window's Tables, Views, Procedures and
// Database menus, through the real recordset server on SQLite and
// PostgreSQL; the SQL Server and Oracle index queries by the SQL they send.

#include "frame/WindowMakers.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ListView.h"
#include "platform/ipc/UseRecordsetServer.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/frmGetSelection.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"
#include "tests/support/RecordingSession.h"
#include "viewers/frmGrid.h"
#include "viewers/frmHirarchy.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString kNotCapable = QStringLiteral("Object or provider is not capable of performing requested operation.");

// Which of the two backends offer a rowset.
enum class Offered { Neither, Postgres, Both };

// The items that show one whole rowset, with their window captions, and
// whether the drivers offer the rowset at all.
struct WholeItem {
    const char *item;
    const char *caption;
    Offered offered;
};
// The rowset each offered item asks the connection for.
const QHash<QString, int> kOfferedSchemas{{QStringLiteral("mnuCheckConstraints"), 5},
                                          {QStringLiteral("mnuTableConstraints"), 10},
                                          {QStringLiteral("mnuTablePrivileges"), 14},
                                          {QStringLiteral("mnuProcedures"), 16},
                                          {QStringLiteral("mnuSchemata"), 17},
                                          {QStringLiteral("mnuProviderTypes"), 22},
                                          {QStringLiteral("mnuProcedureParameters"), 26},
                                          {QStringLiteral("mnuProcedureColumns"), 29}};

const WholeItem kWholeItems[] = {
    {"mnuAsserts", "Asserts", Offered::Neither},
    {"mnuCharacterSets", "CharacterSets", Offered::Neither},
    {"mnuCollations", "Collations", Offered::Neither},
    {"mnuCheckConstraints", "CheckConstraints", Offered::Postgres},
    {"mnuConstraintColumnUsage", "ConstraintColumnUsage", Offered::Neither},
    {"mnuConstraintTableUsage", "ConstraintTableUsage", Offered::Neither},
    {"mnuKeyColumnUsage", "KeyColumnUsage", Offered::Neither},
    {"mnuTableConstraints", "TableConstraints", Offered::Postgres},
    {"mnuColumnsDomainUsage", "ColumnsDomainUsage", Offered::Neither},
    {"mnuColumnPrivileges", "ColumnPrivileges", Offered::Neither},
    {"mnuTablePrivileges", "TablePrivileges", Offered::Both},
    {"mnuUsagePrivileges", "UsagePrivileges", Offered::Neither},
    {"mnuProcedures", "Procedures", Offered::Both},
    {"mnuSchemata", "Schemata", Offered::Both},
    {"mnuSQLLanguages", "SQLLanguages", Offered::Neither},
    {"mnuStatistics", "Statistics", Offered::Neither},
    {"mnuTranslations", "Translations", Offered::Neither},
    {"mnuProviderTypes", "ProviderTypes", Offered::Both},
    {"mnuViewColumnUsage", "ViewColumnUsage", Offered::Neither},
    {"mnuViewTableUsage", "ViewTableUsage", Offered::Neither},
    {"mnuProcedureParameters", "ProcedureParameters", Offered::Both},
    {"mnuProcedureColumns", "ProcedureColumns", Offered::Both},
    {"mnuDBInfoKeywords", "DBInfoKeywords", Offered::Neither},
    {"mnuDBInfoLiterals", "DBInfoLiterals", Offered::Neither},
    {"mnuCubes", "Cubes", Offered::Neither},
    {"mnuDimensions", "Dimensions", Offered::Neither},
    {"mnuHierarchies", "Hierarchies", Offered::Neither},
    {"mnuLevels", "Levels", Offered::Neither},
    {"mnuMeasures", "Measures", Offered::Neither},
    {"mnuProperties", "Properties", Offered::Neither},
    {"mnuMembers", "Members", Offered::Neither},
    {"mnuTrustees", "Trustees", Offered::Neither},
};

const QString kQuoted = QStringLiteral("qw_o'brien");

// Picks the picker's first item ("< All Tables >") or the named one.
void pick(rt::DialogScript &script, const QString &name = {})
{
    script.answerModal([name](QDialog &dialog) {
        auto &picker = static_cast<frmGetSelection &>(dialog);
        QTreeWidgetItem *chosen = picker.lvResults->topLevelItem(0);
        for (int i = 0; !name.isEmpty() && i < picker.lvResults->topLevelItemCount(); ++i)
            if (picker.lvResults->topLevelItem(i)->text(0) == name)
                chosen = picker.lvResults->topLevelItem(i);
        picker.lvResults->setCurrentItem(chosen);
        picker.cmdOK->click();
    });
}

// One column of a list grid's rows, by caption.
QStringList listColumn(const frmGrid &grid, const QString &caption)
{
    int column = 0;
    for (int c = 1; c <= grid.lvResults->ColumnHeaderCount(); ++c)
        if (grid.lvResults->ColumnHeaderText(c).compare(caption, Qt::CaseInsensitive) == 0)
            column = c;
    QStringList texts;
    for (int i = 1; column > 0 && i <= grid.lvResults->ListItemCount(); ++i)
        texts << (column == 1 ? grid.lvResults->ItemText(i) : grid.lvResults->SubItem(i, column - 1));
    return texts;
}

QStringList gridColumn(const frmHirarchy &w, const QString &caption)
{
    QStringList texts;
    for (int c = 1; c < w.mfg->Cols(); ++c) {
        if (w.mfg->TextMatrix(0, c).compare(caption, Qt::CaseInsensitive) != 0)
            continue;
        for (int r = 1; r < w.mfg->Rows(); ++r)
            texts << w.mfg->TextMatrix(r, c);
    }
    return texts;
}

} // namespace

class TestSchemaViews : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<mdiMother> m_main;
    int m_files = 0;

    template<typename Window>
    QList<Window *> windows() const
    {
        return shelltest::windowsOf<Window>(*m_main);
    }

    void closeWindows()
    {
        m_main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the backend's connection with two related tables, one whose name
    // holds an apostrophe, an index and a view; on PostgreSQL in a schema of
    // their own.
    void connectWithSchema(const QString &connection, bool pg)
    {
        QVERIFY(modMain::OpenConnection(connection));
        QStringList setup;
        if (pg)
            setup << QStringLiteral("DROP SCHEMA IF EXISTS qw_sv CASCADE") << QStringLiteral("CREATE SCHEMA qw_sv")
                  << QStringLiteral("SET search_path TO qw_sv");
        setup << QStringLiteral("CREATE TABLE qw_orders (id INTEGER PRIMARY KEY, placed VARCHAR(10))")
              << QStringLiteral("CREATE TABLE qw_lines (line_id INTEGER PRIMARY KEY, order_id INTEGER "
                                "REFERENCES qw_orders (id), qty INTEGER CONSTRAINT qw_positive CHECK (qty > 0))")
              << QStringLiteral("CREATE INDEX qw_lines_qty ON qw_lines (qty)")
              << QStringLiteral("CREATE TABLE \"qw_o'brien\" (who_id INTEGER PRIMARY KEY, name VARCHAR(5))")
              << QStringLiteral("CREATE VIEW qw_v AS SELECT id FROM qw_orders");
        for (const QString &sql : setup)
            modMain::gConn->Execute(sql);
    }

    void openBackend()
    {
        QFETCH(QString, backend);
        QString connection;
        if (backend == QLatin1String("postgres")) {
            QW_REQUIRE_POSTGRES();
            connection = qwtest::postgresConnectionString();
        } else {
            connection = qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("views%1.db").arg(++m_files)));
        }
        connectWithSchema(connection, backend == QLatin1String("postgres"));
    }

private slots:
    void initTestCase()
    {
        shelltest::resetState();
        ipc::UseRecordsetServer();
        // A saved connection keeps the first-start hint away.
        shelltest::saveConnections({{QStringLiteral("views"), qwtest::sqliteConnectionString(
                                                                 m_dir.filePath(QStringLiteral("saved.db")))}});
        m_main = shelltest::start();
        QVERIFY(m_main);
    }

    void cleanup()
    {
        if (m_main)
            closeWindows();
        if (modMain::gConn && modMain::gConn->ConnectionString() == qwtest::postgresConnectionString())
            modMain::gConn->Execute(QStringLiteral("DROP SCHEMA IF EXISTS qw_sv CASCADE"));
        modMain::gConn.reset();
    }

    void cleanupTestCase() { m_main.reset(); }

    void wholeRowsets_data() { qwtest::addBackendRows(); }

    // Every whole-rowset item opens its window or says at once why not; the
    // status line is empty after a window opened and keeps "Loading " and
    // the caption after a refusal.
    void wholeRowsets()
    {
        openBackend();
        const bool pg = QTest::currentDataTag() == QLatin1String("postgres");
        for (const WholeItem &item : kWholeItems) {
            const bool offered = item.offered == Offered::Both || (pg && item.offered == Offered::Postgres);
            const QString caption = QString::fromLatin1(item.caption);
            rt::DialogScript script;
            script.answerMsgBox(rt::vbOK);
            QElapsedTimer clock;
            clock.start();
            m_main->MenuItem(QString::fromLatin1(item.item))->trigger();
            const qint64 ms = clock.elapsed();
            const QList<rt::Prompt> boxes = script.prompts(rt::PromptKind::MessageBox);
            const QList<frmHirarchy *> shown = windows<frmHirarchy>();
            QCOMPARE(m_main->StatusText(), boxes.isEmpty() ? QString() : QStringLiteral("Loading ") + caption);
            if (!offered) {
                QCOMPARE(boxes.size(), 1);
                QCOMPARE(boxes[0].text, kNotCapable);
                QCOMPARE(boxes[0].title, QStringLiteral("Error"));
                QCOMPARE(boxes[0].buttons, int(rt::vbOKOnly | rt::vbExclamation));
                QVERIFY2(shown.isEmpty(), item.item);
                QVERIFY2(ms < 2000, qPrintable(QStringLiteral("%1 took %2 ms").arg(caption).arg(ms)));
            } else if (boxes.isEmpty()) {
                QCOMPARE(shown.size(), 1);
                QCOMPARE(shown[0]->windowTitle(), caption);
                QVERIFY(shown[0]->isVisible());
            } else {
                // A driver may refuse a rowset it is asked for: the box gives
                // its own words, those it gives when asked for it directly.
                QString refusal;
                try {
                    modMain::gConn->OpenSchema(kOfferedSchemas.value(QString::fromLatin1(item.item), -1));
                } catch (const rt::Error &e) {
                    refusal = e.Description();
                }
                QVERIFY2(!refusal.isEmpty(), item.item);
                QCOMPARE(boxes.size(), 1);
                QCOMPARE(boxes[0].text, refusal);
                QCOMPARE(boxes[0].title, QStringLiteral("Error"));
                QCOMPARE(boxes[0].buttons, int(rt::vbOKOnly | rt::vbExclamation));
                QVERIFY2(shown.isEmpty(), item.item);
            }
            closeWindows();
        }
    }

    void providerTypesAndSchemata()
    {
        QFETCH(QString, backend);
        openBackend();
        m_main->MenuItem(QStringLiteral("mnuProviderTypes"))->trigger();
        QVERIFY(windows<frmHirarchy>().value(0)->mfg->Rows() > 2);
        closeWindows();
        m_main->MenuItem(QStringLiteral("mnuSchemata"))->trigger();
        const QStringList schemas = gridColumn(*windows<frmHirarchy>().value(0), QStringLiteral("SCHEMA_NAME"));
        if (backend == QLatin1String("postgres"))
            QVERIFY2(schemas.contains(QStringLiteral("qw_sv")), qPrintable(schemas.join(',')));
        else
            QCOMPARE(schemas, QStringList()); // no blank row per table
    }
    void providerTypesAndSchemata_data() { qwtest::addBackendRows(); }

    // The constraint lists read from PostgreSQL's catalogue, under the
    // column names of their rowsets: the keys and checks of the tables, a
    // column's NOT NULL not among them.
    void constraintLists()
    {
        QW_REQUIRE_POSTGRES();
        connectWithSchema(qwtest::postgresConnectionString(), true);
        const auto ours = [](const frmHirarchy &w, const QString &schemaColumn, const QStringList &columns) {
            const QStringList schemas = gridColumn(w, schemaColumn);
            QStringList rows;
            for (int r = 0; r < schemas.size(); ++r) {
                if (schemas[r] != QLatin1String("qw_sv"))
                    continue;
                QStringList values;
                for (const QString &c : columns)
                    values << gridColumn(w, c).value(r);
                rows << values.join(QLatin1Char('|'));
            }
            rows.sort();
            return rows;
        };
        const auto headers = [](const frmHirarchy &w) {
            QStringList texts;
            for (int c = 1; c < w.mfg->Cols(); ++c)
                texts << w.mfg->TextMatrix(0, c);
            return texts;
        };

        m_main->MenuItem(QStringLiteral("mnuTableConstraints"))->trigger();
        frmHirarchy *all = windows<frmHirarchy>().value(0);
        QVERIFY(all);
        QCOMPARE(headers(*all), (QStringList{"CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME",
                                             "TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "CONSTRAINT_TYPE",
                                             "IS_DEFERRABLE", "INITIALLY_DEFERRED", "DESCRIPTION"}));
        QCOMPARE(ours(*all, QStringLiteral("TABLE_SCHEMA"), {"TABLE_NAME", "CONSTRAINT_TYPE", "CONSTRAINT_SCHEMA"}),
                 (QStringList{"qw_lines|CHECK|qw_sv", "qw_lines|FOREIGN KEY|qw_sv", "qw_lines|PRIMARY KEY|qw_sv",
                              "qw_o'brien|PRIMARY KEY|qw_sv", "qw_orders|PRIMARY KEY|qw_sv"}));
        closeWindows();

        m_main->MenuItem(QStringLiteral("mnuCheckConstraints"))->trigger();
        frmHirarchy *checks = windows<frmHirarchy>().value(0);
        QVERIFY(checks);
        QCOMPARE(checks->windowTitle(), QStringLiteral("CheckConstraints"));
        QCOMPARE(headers(*checks), (QStringList{"CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA", "CONSTRAINT_NAME",
                                                "CHECK_CLAUSE", "DESCRIPTION"}));
        QCOMPARE(ours(*checks, QStringLiteral("CONSTRAINT_SCHEMA"), {"CONSTRAINT_NAME", "CHECK_CLAUSE"}),
                 QStringList{"qw_positive|(qty > 0)"});
        QCOMPARE(m_main->StatusText(), QString());
    }

    void tableAndViewLists_data() { qwtest::addBackendRows(); }

    void tableAndViewLists()
    {
        openBackend();
        m_main->MenuItem(QStringLiteral("mnuTableList"))->trigger();
        frmGrid *tables = windows<frmGrid>().value(0);
        QVERIFY(tables);
        QCOMPARE(tables->windowTitle(), QStringLiteral("All Objects"));
        const QStringList names = listColumn(*tables, QStringLiteral("TABLE_NAME"));
        QVERIFY2(names.contains(QStringLiteral("qw_orders")) && names.contains(kQuoted), qPrintable(names.join(',')));
        QVERIFY(!names.contains(QStringLiteral("qw_v")));
        QCOMPARE(listColumn(*tables, QStringLiteral("TABLE_TYPE")).removeDuplicates(),
                 listColumn(*tables, QStringLiteral("TABLE_TYPE")).size() - 1);
        // The list is loaded: no progress text stays behind.
        QCOMPARE(tables->panelText(1), QString());
        QCOMPARE(tables->panelText(2), QStringLiteral("Count = %1").arg(names.size()));
        closeWindows();

        m_main->MenuItem(QStringLiteral("mnuViews"))->trigger();
        frmHirarchy *views = windows<frmHirarchy>().value(0);
        QVERIFY(views);
        QCOMPARE(views->windowTitle(), QStringLiteral("Views"));
        QVERIFY(gridColumn(*views, QStringLiteral("TABLE_NAME")).contains(QStringLiteral("qw_v")));
        QCOMPARE(m_main->StatusText(), QString());
    }

    void perTableLists_data() { qwtest::addBackendRows(); }

    // The field, key and index lists of one table, of a table whose name
    // holds an apostrophe, and of all tables.
    void perTableLists()
    {
        openBackend();
        rt::DialogScript script;
        m_main->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("qw_orders"));
        m_main->MenuItem(QStringLiteral("mnuTableFields"))->trigger();
        frmGrid *fields = windows<frmGrid>().value(0);
        QVERIFY(fields);
        QCOMPARE(fields->windowTitle(), QStringLiteral("Table qw_orders Fields"));
        QCOMPARE(listColumn(*fields, QStringLiteral("COLUMN_NAME")), QStringList({"id", "placed"}));
        QCOMPARE(m_main->Tag(QStringLiteral("mnuDBTables")), QString());
        QCOMPARE(m_main->StatusText(), QStringLiteral("Show Specific Schema"));
        closeWindows();

        pick(script, kQuoted);
        m_main->MenuItem(QStringLiteral("mnuTablePrimaryKeyList"))->trigger();
        frmGrid *keys = windows<frmGrid>().value(0);
        QVERIFY(keys);
        QCOMPARE(keys->windowTitle(), QStringLiteral("Table qw_o'brien Primary Keys"));
        QCOMPARE(listColumn(*keys, QStringLiteral("COLUMN_NAME")), QStringList({"who_id"}));
        closeWindows();

        m_main->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("qw_lines"));
        m_main->MenuItem(QStringLiteral("mnuTableForeginKeyList"))->trigger();
        frmGrid *foreign = windows<frmGrid>().value(0);
        QCOMPARE(foreign->windowTitle(), QStringLiteral("Table qw_lines Foreign Keys"));
        QCOMPARE(listColumn(*foreign, QStringLiteral("PK_TABLE_NAME")), QStringList({"qw_orders"}));
        QCOMPARE(listColumn(*foreign, QStringLiteral("FK_COLUMN_NAME")), QStringList({"order_id"}));
        closeWindows();

        // The referenced side is not the table the list is about.
        m_main->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("qw_orders"));
        m_main->MenuItem(QStringLiteral("mnuTableForeginKeyList"))->trigger();
        QCOMPARE(windows<frmGrid>().value(0)->lvResults->ListItemCount(), 0);
        closeWindows();

        pick(script);
        m_main->MenuItem(QStringLiteral("mnuTableFields"))->trigger();
        frmGrid *all = windows<frmGrid>().value(0);
        QCOMPARE(all->windowTitle(), QStringLiteral("Table < All Tables > Fields"));
        const QStringList tablesShown = listColumn(*all, QStringLiteral("TABLE_NAME"));
        for (const QString &t : {QStringLiteral("qw_orders"), QStringLiteral("qw_lines"), kQuoted})
            QVERIFY2(tablesShown.contains(t), qPrintable(t));
        closeWindows();

        // Index List: the SQL Server and Oracle catalogues are not there, so
        // the generic list comes up without asking for the table again.
        pick(script, QStringLiteral("qw_lines"));
        m_main->MenuItem(QStringLiteral("mnuTableIndex"))->trigger();
        frmGrid *indexes = windows<frmGrid>().value(0);
        QVERIFY(indexes);
        QCOMPARE(indexes->windowTitle(), QStringLiteral("Indexes"));
        QVERIFY(listColumn(*indexes, QStringLiteral("INDEX_NAME")).contains(QStringLiteral("qw_lines_qty")));
        QCOMPARE(listColumn(*indexes, QStringLiteral("TABLE_NAME")).removeDuplicates(),
                 listColumn(*indexes, QStringLiteral("TABLE_NAME")).size() - 1);
        QCOMPARE(script.prompts(rt::PromptKind::Modal).size(), 3); // the index list asked once
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 0);

        closeWindows();
        // A cancelled picker ends the command without a word.
        script.answerModal([](QDialog &dialog) { static_cast<frmGetSelection &>(dialog).cmdCancel->click(); });
        m_main->MenuItem(QStringLiteral("mnuTableIndex"))->trigger();
        QCOMPARE(windows<QWidget>().size(), 0);
    }

    // A provider that cannot give the indexes rowset: its own error text is shown.
    void indexListWithoutAnyCatalogue()
    {
        qwtest::RecordingScope recording;
        recording.script().answerWhen([](const QString &sql) { return sql.startsWith(QLatin1String("OpenSchema 12")); },
                                      qwtest::ScriptedAnswer::failure(-2146825037, kNotCapable));
        QVERIFY(modMain::OpenConnection(
            qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("noindex.db")))));
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        m_main->SetTag(QStringLiteral("mnuDBTables"), QStringLiteral("t"));
        m_main->MenuItem(QStringLiteral("mnuTableIndex"))->trigger();
        const QList<rt::Prompt> boxes = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Your database either does not support this feature or is encountering an error."));
        QCOMPARE(boxes[0].title, QStringLiteral("Index"));
        QCOMPARE(m_main->Tag(QStringLiteral("mnuDBTables")), QStringLiteral("t")); // kept after the failure
    }

    // The SQL Server and Oracle index queries, by the SQL they send: the
    // apostrophe of a table name is doubled inside their literals.
    void serverIndexQueries()
    {
        const QString sqlServer =
            QStringLiteral("  SELECT Object_Name(ID) as Table_Name,sysindexes.name AS Index_Name , sysindexes.minlen "
                           ", sysindexes.maxlen , sysindexes.keycnt , sysindexes.dpages , sysindexes.used , "
                           "sysindexes.rowcnt , sysindexes.rowmodctr FROM  sysindexes  WHERE  dpages >0 AND impid>=0");
        const QString oracle = QStringLiteral("Select * from ALL_INDEXES ");
        const auto answer = qwtest::ScriptedAnswer::table({QStringLiteral("Index_Name")}, {{QStringLiteral("ix1")}});

        for (const bool oracleServer : {false, true}) {
            qwtest::RecordingScope recording;
            const QString oneTable = oracleServer
                ? oracle + QStringLiteral(" Where Upper(Table_Name)='QW_O''BRIEN'")
                : sqlServer + QStringLiteral(" and id= OBJECT_ID('qw_o''brien')");
            recording.script().answerText(oneTable, answer);
            recording.script().answerText(oracleServer ? oracle : sqlServer, answer);
            QVERIFY(modMain::OpenConnection(
                qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("dialect%1.db").arg(oracleServer)))));
            recording.script().clear();
            rt::DialogScript script;

            m_main->SetTag(QStringLiteral("mnuDBTables"), kQuoted);
            m_main->MenuItem(QStringLiteral("mnuTableIndex"))->trigger();
            QStringList sent = recording.script().statements();
            QCOMPARE(sent.last(), oneTable);
            QCOMPARE(sent.size(), oracleServer ? 2 : 1); // SQL Server first; Oracle only after it failed
            frmHirarchy *w = windows<frmHirarchy>().value(0);
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("qw_o'brien Indexes"));
            QCOMPARE(w->mfg->TextMatrix(1, 1), QStringLiteral("ix1"));
            QCOMPARE(m_main->Tag(QStringLiteral("mnuDBTables")), kQuoted); // left as it was
            closeWindows();

            // All tables: no condition, the caption from the picked text.
            recording.script().clear();
            m_main->SetTag(QStringLiteral("mnuDBTables"), QString());
            pick(script);
            m_main->MenuItem(QStringLiteral("mnuTableIndex"))->trigger();
            sent = recording.script().statements();
            QCOMPARE(sent.last(), oracleServer ? oracle : sqlServer);
            QCOMPARE(windows<frmHirarchy>().value(0)->windowTitle(), QStringLiteral("< All Tables > Indexes"));
            closeWindows();
            modMain::gConn.reset();
        }
    }

    void listGridMaker()
    {
        QVERIFY(modMain::OpenConnection(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("maker.db")))));
        QVERIFY(frame::windowMakers().listGrid);
        frame::windowMakers().listGrid(QStringLiteral("SELECT 1 AS one"), *modMain::gConn,
                                       QStringLiteral("Browes View t Data "));
        frmGrid *grid = windows<frmGrid>().value(0);
        QVERIFY(grid);
        QVERIFY(QTest::qWaitFor([&] { return !grid->panelText(3).isEmpty(); }, 20000));
        QCOMPARE(grid->lvResults->ItemText(1), QStringLiteral("1"));
        QVERIFY(grid->parentWidget()->isVisible());
    }
};

QW_TEST_MAIN(TestSchemaViews)
#include "tst_schema_views.moc"
