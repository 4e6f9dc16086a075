// Execution plans: SHOWPLAN rows on a connection of the call's own, or
// EXPLAIN PLAN into PLAN_TABLE on the global connection; on PostgreSQL the
// plan of EXPLAIN (FORMAT JSON), on SQLite the rows of EXPLAIN QUERY PLAN,
// each statement checked first to be one that explaining cannot make act.
#include "editor/modSQLMaipulation_Analysis.h"

#include "editor/frmExecutionPlan.h"
#include "sql_text/StatementGrammar.h"
#include "sql_text/modDataShape.h"
#include "frame/MdiHost.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Session.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <optional>

namespace modSQLMaipulation {

namespace {

enum Method { Showplan = 0, PlanTable = 1, NoMethodLeft = 2, PostgresJson = 3, SqliteQueryPlan = 4 };

// The database behind a connection, as its driver names it ("" when the
// driver does not say).
QString dbmsName(ado::Connection &conn)
{
    try {
        return conn.session().property(QStringLiteral("DBMS Name")).toString();
    } catch (const rt::Error &) {
        return {};
    }
}

int firstMethod(ado::Connection &conn)
{
    if (conn.ConnectionString().contains(QLatin1String("Oracle"), Qt::CaseInsensitive))
        return PlanTable;
    const QString dbms = dbmsName(conn);
    if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return PostgresJson;
    if (dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return SqliteQueryPlan;
    return Showplan;
}

// The nodes of a PostgreSQL plan in JSON as rows, parents before their
// children: NodeID from 1, Parent 0 for the top node.
ado::RecordsetPtr postgresPlanRows(const QString &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    const QJsonObject top = doc.array().at(0).toObject().value(QLatin1String("Plan")).toObject();
    if (top.isEmpty())
        throw rt::Error(rt::ErrorNumber::TypeMismatch, QStringLiteral("The server gave no plan."));
    auto rows = std::make_shared<ado::Recordset>();
    ado::FieldCollection &fields = rows->Fields();
    fields.Append(QStringLiteral("NodeID"), ado::adInteger);
    fields.Append(QStringLiteral("Parent"), ado::adInteger);
    fields.Append(QStringLiteral("Node Type"), ado::adVarWChar, 100);
    fields.Append(QStringLiteral("Relation"), ado::adVarWChar, 255);
    fields.Append(QStringLiteral("Startup Cost"), ado::adDouble);
    fields.Append(QStringLiteral("Total Cost"), ado::adDouble);
    fields.Append(QStringLiteral("Plan Rows"), ado::adDouble);
    fields.Append(QStringLiteral("Plan Width"), ado::adInteger);
    rows->Open();
    int next = 0;
    const std::function<void(const QJsonObject &, int)> add = [&](const QJsonObject &plan, int parent) {
        const int id = ++next;
        rows->AddNew();
        fields.Item(QStringLiteral("NodeID")).setValue(id);
        fields.Item(QStringLiteral("Parent")).setValue(parent);
        fields.Item(QStringLiteral("Node Type")).setValue(plan.value(QLatin1String("Node Type")).toString());
        const QString relation = plan.value(QLatin1String("Relation Name")).toString();
        if (!relation.isEmpty())
            fields.Item(QStringLiteral("Relation")).setValue(relation);
        fields.Item(QStringLiteral("Startup Cost")).setValue(plan.value(QLatin1String("Startup Cost")).toDouble());
        fields.Item(QStringLiteral("Total Cost")).setValue(plan.value(QLatin1String("Total Cost")).toDouble());
        fields.Item(QStringLiteral("Plan Rows")).setValue(plan.value(QLatin1String("Plan Rows")).toDouble());
        fields.Item(QStringLiteral("Plan Width")).setValue(plan.value(QLatin1String("Plan Width")).toInt());
        rows->Update();
        for (const QJsonValue &child : plan.value(QLatin1String("Plans")).toArray())
            add(child.toObject(), id);
    };
    add(top, 0);
    return rows;
}

// What `read` gives inside a transaction that is always rolled back once it
// has given it: nothing the statement did stays.
template <typename Read>
auto inRolledBackTransaction(ado::Connection &conn, Read read)
{
    conn.BeginTrans();
    try {
        auto result = read();
        conn.RollbackTrans();
        return result;
    } catch (const rt::Error &) {
        try {
            conn.RollbackTrans();
        } catch (const rt::Error &) {
            // The explain's own error is the one to report.
        }
        throw;
    }
}

// The plan rows of PLAN_TABLE for one statement. PLAN_TABLE is emptied and
// filled inside a transaction that is rolled back once the rows are read,
// so that the rows a user keeps there are never lost.
ado::RecordsetPtr planTableRows(ado::Connection &conn, const QString &statement)
{
    return inRolledBackTransaction(conn, [&] {
        conn.Execute(QStringLiteral("DELETE FROM PLAN_TABLE"), nullptr, ado::adExecuteNoRecords);
        conn.Execute(QStringLiteral("EXPLAIN PLAN FOR ") + statement, nullptr, ado::adExecuteNoRecords);
        return conn.Execute(QStringLiteral("SELECT * FROM PLAN_TABLE"));
    });
}

// PostgreSQL's plan of one statement (its EXPLAIN text, see explainedStatements),
// asked inside a read-only transaction that is rolled back: nothing the
// statement would do runs, and whatever a function the planner calls while
// it estimates (IMMUTABLE and STABLE ones) writes in the database goes with
// the rollback. What such a function writes elsewhere, through a
// connection of its own (dblink) or to a file, stays: a function declared
// so wrongly is not stopped here.
ado::RecordsetPtr postgresPlan(ado::Connection &conn, const QString &explain)
{
    QString json;
    InRolledBackReadOnlyTransaction(conn, [&] { json = conn.Execute(explain)->Fields().Item(0).Value().toString(); });
    return postgresPlanRows(json);
}

// The statements to explain, one by one as the database splits them, each
// as the text that explains it, or "" for one that cannot be explained
// without acting (or at all); nothing when the text cannot be read whole.
std::optional<QStringList> explainedStatements(ado::Connection &conn, const QString &strSQL,
                                               const sqlgrammar::Reading &reading, int method)
{
    int last = -1;
    QStringList statements;
    for (const QString &block : modDataShape::SplitStatements(strSQL, last, reading)) {
        QString unread;
        statements += sqlgrammar::Statements(block, reading, &unread);
        if (!unread.isEmpty())
            return std::nullopt;
    }
    if (method == PostgresJson) {
        for (QString &statement : statements)
            statement = PostgresExplainOf(statement, QStringLiteral("EXPLAIN (FORMAT JSON) "));
    } else if (method == SqliteQueryPlan && !statements.isEmpty()) {
        // SQLite compiles what it explains, and a flag pragma acts as it
        // compiles: each statement is compiled first with pragmas refused,
        // and must be exactly one statement to SQLite's own tokenizer.
        for (QString &statement : statements)
            statement.prepend(QStringLiteral("EXPLAIN QUERY PLAN "));
        const QVector<ado::CompiledText> compiled = conn.CompileEach(statements, false);
        for (qsizetype i = 0; i < statements.size(); ++i) {
            const bool one = i < compiled.size() && compiled.at(i).outcome == ado::CompiledText::Outcome::Compiled &&
                             compiled.at(i).statements == 1;
            if (!one)
                statements[i].clear();
        }
    }
    return statements;
}

void showFailure()
{
    rt::MsgBox(QStringLiteral("Execution Plan Faild. Make sure of the following\r\n Your SQL statement is valid.\r\n"
                              " Your database is supported by Quarrywell's Excution Plan."),
               rt::vbExclamation | rt::vbOKOnly, QStringLiteral("Execution Plan"));
}

} // namespace

void InRolledBackReadOnlyTransaction(ado::Connection &conn, const std::function<void()> &read)
{
    inRolledBackTransaction(conn, [&] {
        conn.Execute(QStringLiteral("SET TRANSACTION READ ONLY"), nullptr, ado::adExecuteNoRecords);
        read();
        return true;
    });
}

void ShowExecutionPlan(const QString &strSQL)
{
    // Refused during the asking window's own transaction too: the plan's
    // rollback would take the transaction's statements with it.
    if (!modMain::IsConnected(false) || TransactionInTheWay())
        return;
    const std::shared_ptr<ado::Connection> global = modMain::gConn;
    int method = firstMethod(*global);
    // Each statement is explained on its own: a text sent whole would run
    // whatever follows the first one.
    const std::optional<QStringList> statements =
        explainedStatements(*global, strSQL, sqlgrammar::SessionReading(*global), method);
    if (!statements) {
        showFailure();
        return;
    }
    const ado::CursorLocationEnum remembered = global->CursorLocation();
    global->setCursorLocation(ado::adUseServer);
    // The showplan connection belongs to this call and goes with it.
    std::unique_ptr<ado::Connection> second;
    for (const QString &statement : *statements) {
        auto *window = new frmExecutionPlan;
        QPointer<frmExecutionPlan> shown(window);
        frame::ShowMdiChild(window);
        if (statement.isEmpty()) {
            // Never sent: the window keeps its hints, as after a failure.
            global->setCursorLocation(remembered);
            showFailure();
            return;
        }
        for (;;) {
            try {
                if (method == PostgresJson) {
                    ado::RecordsetPtr rows = postgresPlan(*global, statement);
                    if (shown)
                        shown->ExplainPostgreSQL(rows);
                } else if (method == SqliteQueryPlan) {
                    ado::RecordsetPtr rows = global->Execute(statement);
                    if (shown)
                        shown->ExplainSQLite(rows);
                } else if (method == PlanTable) {
                    ado::RecordsetPtr rows = planTableRows(*global, statement);
                    if (shown)
                        shown->ExplainOracle(rows);
                } else {
                    if (!second) {
                        second = std::make_unique<ado::Connection>();
                        second->setCursorLocation(ado::adUseServer);
                        second->OpenWithCredentialsOf(global->ConnectionString(), *global);
                    }
                    second->Execute(QStringLiteral("SET SHOWPLAN_All ON"), nullptr, ado::adExecuteNoRecords);
                    ado::RecordsetPtr rows = second->Execute(statement);
                    if (shown)
                        shown->ExplainSQLServer(rows);
                    second->Execute(QStringLiteral("SET SHOWPLAN_All OFF"), nullptr, ado::adExecuteNoRecords);
                }
                if (shown)
                    shown->SBPanel1->setText(strSQL);
                break;
            } catch (const rt::Error &) {
                // Only a failed SHOWPLAN has another method to try.
                if (method == Showplan) {
                    method = PlanTable;
                    continue;
                }
                global->setCursorLocation(remembered);
                showFailure();
                return;
            }
        }
    }
    global->setCursorLocation(remembered);
}

} // namespace modSQLMaipulation
