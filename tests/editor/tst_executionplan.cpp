// Execution plans: SHOWPLAN rows on a second connection, PLAN_TABLE rows on
// the global one, one plan window per statement.

#include "editor/frmExecutionPlan.h"
#include "editor/modSQLMaipulation_Analysis.h"
#include "frame/modSkin.h"
#include "platform/ado/AdoEnums.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"
#include "tests/support/RecordingSession.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTreeWidget>

using qwtest::ScriptedAnswer;

namespace {

const QString kFailure = QStringLiteral("Execution Plan Faild. Make sure of the following\r\n Your SQL statement is "
                                        "valid.\r\n Your database is supported by Quarrywell's Excution Plan.");
// 60 characters.
const QString kLongStatement = QStringLiteral("SELECT order_id, '<i>' AS mark, shipped_on FROM orders WHERE 1");

QList<frmExecutionPlan *> planWindows()
{
    QList<frmExecutionPlan *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *plan = qobject_cast<frmExecutionPlan *>(w); plan && plan->isVisible())
            found.append(plan);
    return found;
}

ScriptedAnswer showplanRows()
{
    const QStringList names{"StmtText", "LogicalOp", "DefinedValues", "TotalSubTreeCost", "EstimateRows",
                            "AvgRowSize", "EstimateCPU", "EstimateIO", "Parent", "NodeID"};
    const QVector<int> types{ado::adVarWChar, ado::adVarWChar, ado::adVarWChar, ado::adDouble, ado::adDouble,
                             ado::adInteger, ado::adDouble, ado::adDouble, ado::adInteger, ado::adInteger};
    return ScriptedAnswer::table(
        names,
        {{kLongStatement, QVariant(), QVariant(), 0.125, 3.0, QVariant(), QVariant(), QVariant(), 0, 1},
         {QStringLiteral("|--Table Scan(OBJECT:([orders]))"), QStringLiteral("Table Scan"),
          QStringLiteral("[orders].[order_id]"), 0.125, 830.0, 27, 0.375, 0.0125, 1, 2}},
        types);
}

ScriptedAnswer planTableRows()
{
    const QStringList names{"Operation", "Options", "Object_Owner", "Object_Name", "Object_type",
                            "Cost",      "CPU_Cost", "IO_Cost",     "Parent_ID",   "ID"};
    const QVector<int> types{ado::adVarWChar, ado::adVarWChar, ado::adVarWChar, ado::adVarWChar, ado::adVarWChar,
                             ado::adInteger,  ado::adInteger,  ado::adInteger,  ado::adInteger,  ado::adInteger};
    return ScriptedAnswer::table(names,
                                 {{QStringLiteral("SELECT STATEMENT"), QVariant(), QVariant(), QVariant(), QVariant(),
                                   3, QVariant(), QVariant(), QVariant(), 0},
                                  {QStringLiteral("TABLE ACCESS"), QStringLiteral("FULL"), QStringLiteral("SCOTT"),
                                   QStringLiteral("EMP"), QStringLiteral("TABLE"), 3, 36, 3, 0, 1}},
                                 types);
}

} // namespace

class TestExecutionPlan : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void open(const QString &connectionString)
    {
        modMain::gConn = std::make_shared<ado::Connection>();
        modMain::gConn->setCursorLocation(ado::adUseClient);
        modMain::gConn->Open(connectionString);
    }

private slots:
    void initTestCase() { modSkin::SetSkin(0); }

    void cleanup()
    {
        for (frmExecutionPlan *w : planWindows())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modMain::gConn.reset();
    }

    // SHOWPLAN on a connection of its own: a long statement's node shows 50
    // characters and "...", costs are rounded half to even, a table scan is
    // highlighted and the grid lists the rows.
    void showplan()
    {
        qwtest::RecordingScope scope;
        qwtest::StatementScript &script = scope.script();
        script.answerText(QStringLiteral("SET SHOWPLAN_All ON"), {});
        script.answerText(QStringLiteral("SET SHOWPLAN_All OFF"), {});
        script.answerText(kLongStatement, showplanRows());
        script.setProperty(QStringLiteral("DBMS Name"), QStringLiteral("Microsoft SQL Server"));
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("plan.db"))));
        script.clear();
        rt::DialogScript prompts;
        modSQLMaipulation::ShowExecutionPlan(kLongStatement);
        QVERIFY(prompts.prompts().isEmpty());
        QCOMPARE(script.statements(QStringLiteral("connection 1")), QStringList());
        QCOMPARE(script.statements(QStringLiteral("connection 2")),
                 QStringList({"SET SHOWPLAN_All ON", kLongStatement, "SET SHOWPLAN_All OFF"}));
        QCOMPARE(modMain::gConn->CursorLocation(), ado::adUseClient);

        QCOMPARE(planWindows().size(), 1);
        frmExecutionPlan *w = planWindows().first();
        QCOMPARE(w->windowTitle(), QStringLiteral("Execution Plan"));
        QCOMPARE(qwtest::shownText(w->SBPanel1), kLongStatement);
        QTreeWidgetItem *root = w->Node(QStringLiteral("K1"));
        QVERIFY(root);
        QCOMPARE(root->text(0), kLongStatement.left(50) + QStringLiteral("...   Cost(0.12)   Rows(3)"));
        QTreeWidgetItem *scan = w->Node(QStringLiteral("K2"));
        QCOMPARE(scan->parent(), root);
        QCOMPARE(scan->text(0), QStringLiteral("Table Scan [[orders].[order_id]]   Cost(0.12)   Rows(830)   "
                                               "AvgRowSize(27)   CPU(0.38)   IO(0.01)"));
        QVERIFY(root->isExpanded());
        QCOMPARE(scan->foreground(0).color(), modSkin::SkinColor(14));
        QCOMPARE(root->foreground(0).color(), modSkin::TextColorOn(modSkin::SkinPalette(6), modSkin::SkinPalette(5)));
        QCOMPARE(w->mfg->DataSource()->rowCount(), 2);

        // Collapsing makes a node bold, expanding normal again.
        root->setExpanded(false);
        QVERIFY(root->font(0).bold());
        root->setExpanded(true);
        QVERIFY(!root->font(0).bold());
    }

    // A failing SHOWPLAN falls back to PLAN_TABLE for that statement and
    // the rest; each statement gets its window, PLAN_TABLE work is rolled back.
    void fallbackToThePlanTable()
    {
        qwtest::RecordingScope scope;
        qwtest::StatementScript &script = scope.script();
        script.setRecordTransactions(true);
        script.answerText(QStringLiteral("SET SHOWPLAN_All ON"),
                          ScriptedAnswer::failure(-2147217900, QStringLiteral("unknown option")));
        script.answerText(QStringLiteral("DELETE FROM PLAN_TABLE"), {});
        script.answerWhen([](const QString &sql) { return sql.startsWith(QLatin1String("EXPLAIN PLAN FOR ")); }, {});
        script.answerText(QStringLiteral("SELECT * FROM PLAN_TABLE"), planTableRows());
        script.setProperty(QStringLiteral("DBMS Name"), QStringLiteral("Microsoft SQL Server"));
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("fallback.db"))));
        script.clear();
        rt::DialogScript prompts;
        modSQLMaipulation::ShowExecutionPlan(QStringLiteral("SELECT 1\r\n\r\nSELECT 2\r\n\r\nSELECT 3"));
        QVERIFY(prompts.prompts().isEmpty());
        QCOMPARE(script.statements(QStringLiteral("connection 2")), QStringList({"SET SHOWPLAN_All ON"}));
        QStringList expected;
        for (const char *statement : {"SELECT 1", "SELECT 2", "SELECT 3"})
            expected << "BeginTrans" << "DELETE FROM PLAN_TABLE" << QStringLiteral("EXPLAIN PLAN FOR ") + statement
                     << "SELECT * FROM PLAN_TABLE" << "RollbackTrans";
        QCOMPARE(script.statements(QStringLiteral("connection 1")), expected);
        QCOMPARE(planWindows().size(), 3);
        for (frmExecutionPlan *w : planWindows()) {
            QTreeWidgetItem *full = w->Node(QStringLiteral("K1"));
            QVERIFY(full);
            QCOMPARE(full->text(0), QStringLiteral("TABLE ACCESS [FULL] SCOTT.EMP (TABLE)   Cost(3)   CPU(36)   IO(3)"));
            QCOMPARE(full->parent(), w->Node(QStringLiteral("K0")));
            QCOMPARE(full->foreground(0).color(), modSkin::SkinColor(14));
            QCOMPARE(w->Node(QStringLiteral("K0"))->text(0), QStringLiteral("SELECT STATEMENT   Cost(3)"));
        }
    }

    // A string that names Oracle goes to PLAN_TABLE at once.
    void oracleUsesThePlanTable()
    {
        qwtest::RecordingScope scope;
        qwtest::StatementScript &script = scope.script();
        script.answerText(QStringLiteral("DELETE FROM PLAN_TABLE"), {});
        script.answerWhen([](const QString &sql) { return sql.startsWith(QLatin1String("EXPLAIN PLAN FOR ")); }, {});
        script.answerText(QStringLiteral("SELECT * FROM PLAN_TABLE"), planTableRows());
        open(qwtest::sqliteConnectionString(m_dir.filePath(QStringLiteral("oracle.db"))));
        modMain::gConn->setConnectionString(modMain::gConn->ConnectionString() + QStringLiteral(";Provider=OraOLEDB.Oracle"));
        script.clear();
        modSQLMaipulation::ShowExecutionPlan(QStringLiteral("SELECT * FROM emp"));
        QCOMPARE(script.statements(),
                 QStringList({"DELETE FROM PLAN_TABLE", "EXPLAIN PLAN FOR SELECT * FROM emp", "SELECT * FROM PLAN_TABLE"}));
        QCOMPARE(planWindows().size(), 1);
    }

    // The tree fills the room above the splitter bar, the grid the room
    // below it; a window shrunk above the bar puts it at a quarter.
    void layoutFollowsTheSplitter()
    {
        frmExecutionPlan window;
        window.show();
        QCOMPARE(window.size(), window.sizeHint());
        QCOMPARE(window.tv->height(), window.picSplit->y());
        QCOMPARE(window.mfg->y(), window.picSplit->y() + window.picSplit->height());
        QVERIFY(window.mfg->height() > 0);
        window.resize(window.width(), window.picSplit->y() - 20);
        QCOMPARE(window.picSplit->y(), int(window.height() * 0.25));
        QCOMPARE(window.tv->height(), window.picSplit->y());
        QCOMPARE(window.tv->width(), window.width());
    }

    // A row that names no node as its parent (an empty Parent is not 0)
    // leaves the tree as far as it got and shows all rows in the grid.
    void rowsThatMakeNoTreeGoToTheGrid()
    {
        frmExecutionPlan window;
        auto rows = std::make_shared<ado::Recordset>();
        for (const char *name : {"StmtText", "LogicalOp", "DefinedValues", "TotalSubTreeCost", "EstimateRows",
                                 "AvgRowSize", "EstimateCPU", "EstimateIO"})
            rows->Fields().Append(QString::fromLatin1(name), ado::adVarWChar, 50);
        rows->Fields().Append(QStringLiteral("Parent"), ado::adInteger);
        rows->Fields().Append(QStringLiteral("NodeID"), ado::adInteger);
        rows->Open();
        const QList<QPair<QVariant, int>> parentAndNode{{0, 1}, {QVariant(), 2}, {1, 3}};
        for (const auto &[parent, id] : parentAndNode) {
            rows->AddNew();
            rows->Fields().Item(QStringLiteral("StmtText")).setValue(QStringLiteral("SELECT %1").arg(id));
            rows->Fields().Item(QStringLiteral("Parent")).setValue(parent);
            rows->Fields().Item(QStringLiteral("NodeID")).setValue(id);
            rows->Update();
        }
        QVERIFY(!window.ExplainSQLServer(rows));
        QVERIFY(window.Node(QStringLiteral("K1")));
        QVERIFY(!window.Node(QStringLiteral("K2")));
        QVERIFY(!window.Node(QStringLiteral("K3")));
        QCOMPARE(window.mfg->DataSource()->rowCount(), 3);
        // The grid's own face.
        QCOMPARE(window.mfg->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(window.mfg->font().pointSizeF(), 8.25);
    }

    void onRealDatabases_data() { qwtest::addBackendRows(); }

    // The databases the program reaches explain in their own way: each
    // statement gets a window whose tree holds the plan's operations with
    // their figures, a scan of a whole table in the highlight colour, and
    // whose grid lists one row per operation. The cursor location is back.
    void onRealDatabases()
    {
        QW_BACKEND_CONNECTION(connectionString, qwtest::copySampleDb(m_dir.path()));
        open(connectionString);
        const QString t = QStringLiteral("plan_t_%1").arg(QCoreApplication::applicationPid());
        modMain::gConn->Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v VARCHAR(20))").arg(t));
        const auto dropTable = qScopeGuard([&] { modMain::gConn->Execute(QStringLiteral("DROP TABLE %1").arg(t)); });
        rt::DialogScript prompts;
        const QString scan = QStringLiteral("SELECT * FROM %1 WHERE v = 'x'").arg(t);
        const QString join = QStringLiteral("SELECT * FROM %1 a WHERE a.id IN (SELECT b.id FROM %1 b WHERE b.v = 'x')").arg(t);
        modSQLMaipulation::ShowExecutionPlan(scan + QStringLiteral("\r\n\r\n") + join);
        QVERIFY(prompts.prompts().isEmpty());
        QCOMPARE(modMain::gConn->CursorLocation(), ado::adUseClient);
        const QList<frmExecutionPlan *> windows = planWindows();
        QCOMPARE(windows.size(), 2);
        for (frmExecutionPlan *w : windows) {
            QVERIFY(!w->Node(QStringLiteral("R")));
            QCOMPARE(w->SBPanel1->text(), scan + QStringLiteral("\r\n\r\n") + join);
            int nodes = 0;
            int highlighted = 0;
            for (QTreeWidgetItemIterator it(w->tv); *it; ++it) {
                ++nodes;
                const QString text = (*it)->text(0);
                const bool fullScan = backend == QLatin1String("postgres")
                                          ? text.startsWith(QStringLiteral("Seq Scan [%1]   Cost(").arg(t))
                                          : text == QStringLiteral("SCAN %1").arg(t) || text == QLatin1String("SCAN b");
                if (fullScan) {
                    ++highlighted;
                    QCOMPARE((*it)->foreground(0).color(), modSkin::SkinColor(14));
                } else {
                    QCOMPARE((*it)->foreground(0).color(), modSkin::TextColorOn(modSkin::SkinPalette(6), modSkin::SkinPalette(5)));
                }
            }
            QVERIFY(nodes > 0);
            QVERIFY(highlighted > 0);
            QCOMPARE(w->mfg->DataSource()->rowCount(), nodes);
        }
        // The sub-select's plan is a tree: its operations hang under one another.
        bool nested = false;
        for (frmExecutionPlan *w : windows)
            for (QTreeWidgetItemIterator it(w->tv); *it; ++it)
                nested = nested || (*it)->parent();
        QVERIFY(nested);
    }

    void failureOnRealDatabases_data() { qwtest::addBackendRows(); }

    // A statement the database cannot explain: the window keeps its hints,
    // the failure is told once, the statements after it are not explained,
    // and a PLAN_TABLE of the user's keeps its rows.
    void failureOnRealDatabases()
    {
        QW_BACKEND_CONNECTION(connectionString, qwtest::copySampleDb(m_dir.path()));
        open(connectionString);
        modMain::gConn->Execute(QStringLiteral("DROP TABLE IF EXISTS plan_table"));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE plan_table (note VARCHAR(20))"));
        modMain::gConn->Execute(QStringLiteral("INSERT INTO plan_table VALUES ('mine')"));
        rt::DialogScript prompts;
        prompts.answerMsgBox(rt::vbOK);
        modSQLMaipulation::ShowExecutionPlan(QStringLiteral("SELECT * FROM no_such_table_x\r\n\r\nSELECT 2"));
        QCOMPARE(prompts.prompts().size(), 1);
        QCOMPARE(prompts.prompts().first().text, kFailure);
        QCOMPARE(prompts.prompts().first().title, QStringLiteral("Execution Plan"));
        QCOMPARE(modMain::gConn->CursorLocation(), ado::adUseClient);
        QCOMPARE(planWindows().size(), 1);
        QTreeWidgetItem *root = planWindows().first()->Node(QStringLiteral("R"));
        QCOMPARE(root->text(0), QStringLiteral("Execution plan could not be displayed please verify:"));
        QCOMPARE(root->childCount(), 3);
        ado::RecordsetPtr kept = modMain::gConn->Execute(QStringLiteral("SELECT COUNT(*) FROM plan_table"));
        QCOMPARE(kept->Fields().Item(0).Value().toInt(), 1);
        modMain::gConn->Execute(QStringLiteral("DROP TABLE plan_table"));
    }
};

QW_TEST_MAIN(TestExecutionPlan)
#include "tst_executionplan.moc"
