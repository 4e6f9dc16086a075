// Execution plans: SHOWPLAN rows on a second connection, PLAN_TABLE rows on
// the global one, one plan window per statement.

#include "editor/frmExecutionPlan.h"
#include "editor/modSQLMaipulation_Analysis.h"
#include "frame/modSkin.h"
#include "platform/ado/AdoEnums.h"
#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "shell/modMain.h"
#include "tests/support/QwTest.h"
#include "tests/support/RecordingSession.h"

#include <QLabel>
#include <QTreeWidget>

using qwtest::ScriptedAnswer;

namespace {

const QString kFailure = QStringLiteral("Execution Plan Faild. Make sure of the following\r\n Your SQL statement is "
                                        "valid.\r\n Your database is supported by Quarrywell's Excution Plan.");
// 60 characters.
const QString kLongStatement = QStringLiteral("SELECT order_id, customer_id, shipped_on FROM orders WHERE 1");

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
        QCOMPARE(w->SBPanel1->text(), kLongStatement);
        QTreeWidgetItem *root = w->Node(QStringLiteral("K1"));
        QVERIFY(root);
        QCOMPARE(root->text(0), kLongStatement.left(50) + QStringLiteral("...   Cost(0.12)   Rows(3)"));
        QTreeWidgetItem *scan = w->Node(QStringLiteral("K2"));
        QCOMPARE(scan->parent(), root);
        QCOMPARE(scan->text(0), QStringLiteral("Table Scan [[orders].[order_id]]   Cost(0.12)   Rows(830)   "
                                               "AvgRowSize(27)   CPU(0.38)   IO(0.01)"));
        QVERIFY(root->isExpanded());
        QCOMPARE(scan->foreground(0).color(), modSkin::SkinColor(14));
        QCOMPARE(root->foreground(0).color(), modSkin::SkinColor(6));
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

    void onRealDatabases_data() { qwtest::addBackendRows(); }

    // Neither method works: the window keeps its hints, the failure is
    // told once, the cursor location is back, and a PLAN_TABLE of the
    // user's keeps its rows.
    void onRealDatabases()
    {
        QW_BACKEND_CONNECTION(connectionString, qwtest::copySampleDb(m_dir.path()));
        open(connectionString);
        modMain::gConn->Execute(QStringLiteral("DROP TABLE IF EXISTS plan_table"));
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE plan_table (note VARCHAR(20))"));
        modMain::gConn->Execute(QStringLiteral("INSERT INTO plan_table VALUES ('mine')"));
        rt::DialogScript prompts;
        prompts.answerMsgBox(rt::vbOK);
        modSQLMaipulation::ShowExecutionPlan(QStringLiteral("SELECT * FROM employees\r\n\r\nSELECT 2"));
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
