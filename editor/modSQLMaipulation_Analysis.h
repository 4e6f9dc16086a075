#pragma once

#include <QString>
#include <QStringList>

namespace ado {
class Connection;
}

// Statements checked, explained and scripted on the global connection.
namespace modSQLMaipulation {

// What a probe answers when its method is not available on the connection.
inline const QString kProbeUnavailable = QStringLiteral("`");

// The zero-row form of a non-altering statement: a derived table with an
// alias, the statement's trailing ";" dropped and the sub-select closed on a
// line of its own, so that a trailing "--" comment cannot swallow it.
QString ZeroRowProbe(const QString &statement);

// Compiles strSQL with the server's no-execute switch: "" when it compiled,
// the provider's error text when not, kProbeUnavailable when the switch
// itself is refused. The switch is off again afterwards.
QString CheckSyntaxSQL(const QString &strSQL);
// Runs strSQL inside a transaction that is always rolled back: "" or the
// provider's error text, kProbeUnavailable without transactions. A text
// that a rollback would not undo is never run and gets kProbeUnavailable:
// one holding transaction control, or an altering one on a database not
// known to roll back every altering statement.
QString CheckSyntaxTrans(const QString &strSQL);
// The same for the statements of one block, in order, each sent on its own
// inside the one transaction; the first error ends it.
QString CheckSyntaxTrans(const QStringList &statements);
// True when a statement block opens, ends or marks a transaction (BEGIN,
// COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE, START TRANSACTION, ...) at the
// start of one of its statements, as the connected database splits them;
// the END of a trigger's or procedure's body does not count. A block that
// PostgreSQL cannot read counts as holding one.
bool HoldsTransactionControl(const QString &statement);
// True when the connected database undoes every altering statement,
// definitions included, on rollback: PostgreSQL and SQLite, as the driver
// names them.
bool RollsBackAlteringStatements(ado::Connection &conn);

// True, once the user has been told, when a transaction is open on the
// global connection: a window's transaction run (the asking editor's own
// included), or on PostgreSQL one that the user's own BEGIN left open. A
// check's or a plan's rollback would end it, and their statements join it.
bool TransactionInTheWay();

// Opens a plan window for every statement of strSQL, each explained on its
// own: SHOWPLAN rows on a second connection, EXPLAIN PLAN into PLAN_TABLE
// on the global one, or PostgreSQL's plan inside a read-only transaction.
// Refused while a window's transaction run holds the connection.
void ShowExecutionPlan(const QString &strSQL);

} // namespace modSQLMaipulation
