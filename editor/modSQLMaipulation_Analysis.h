#pragma once

#include "sql_text/StatementGrammar.h"

#include <QString>
#include <QStringList>

#include <functional>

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
// one holding transaction control or an altering statement. On PostgreSQL
// and SQLite, whose checks never run a statement (CheckGrammarBlock),
// nothing is run and the answer is kProbeUnavailable.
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

// What checking one block of a PostgreSQL or SQLite text found.
struct BlockCheck {
    enum class Verdict { Passed, Failed, Uncheckable };
    Verdict verdict = Verdict::Passed;
    // Failed: the database's own complaint (or its parser's).
    QString message;
};
// Carried from block to block of one check: a statement passed over
// without running may change what the names of a later one mean (a CREATE
// TABLE before an INSERT into it).
struct CheckState {
    bool namesChanged = false;
};
// Checks a block on the global connection without running any of it, each
// statement as the session's database ends them. PostgreSQL: a text its
// settings make unreadable is not checkable; every statement is read by
// PostgreSQL's own parser (libpg_query) and never sent, except that one
// EXPLAIN takes is explained, without ANALYZE, inside a READ ONLY
// transaction that is rolled back (the planner may still call IMMUTABLE or
// STABLE functions while it estimates). SQLite: each statement compiled on
// the session's own connection and never stepped; a PRAGMA, which acts as
// it compiles, is not checkable. After a statement that changes names, a
// later one that names what it would have made is not checkable rather
// than wrong; so is one that fails while it holds an ODBC escape ({fn ...}),
// which the driver rewrites before the database reads it.
BlockCheck CheckGrammarBlock(const QString &block, const sqlgrammar::Reading &reading, CheckState &state);

// The text that explains a PostgreSQL statement: prefix ("EXPLAIN ", say)
// and the statement, when the parser reads the statement as exactly one of
// a kind EXPLAIN takes and the whole as exactly one EXPLAIN; "" otherwise.
QString PostgresExplainOf(const QString &statement, const QString &prefix);
// Runs read inside a READ ONLY transaction on conn that is always rolled
// back, the transaction never left open: whatever the statements did in the
// database goes with it. A function that writes through a connection of its
// own (dblink) or to a file is not stopped by it. Throws what read or the
// transaction's start threw.
void InRolledBackReadOnlyTransaction(ado::Connection &conn, const std::function<void()> &read);

// True, once the user has been told, when a transaction is open on the
// global connection: a window's transaction run (the asking editor's own
// included), or on PostgreSQL one that the user's own BEGIN left open. A
// check's or a plan's rollback would end it, and their statements join it.
bool TransactionInTheWay();

// Opens a plan window for every statement of strSQL, each explained on its
// own: SHOWPLAN rows on a second connection, EXPLAIN PLAN into PLAN_TABLE
// on the global one, PostgreSQL's plan inside a read-only transaction, or
// SQLite's EXPLAIN QUERY PLAN. Refused while a window's transaction run
// holds the connection, and, before any window opens, when a statement
// cannot be explained without acting: on PostgreSQL one of a kind EXPLAIN
// does not take or a text the session's settings make unreadable, on SQLite
// a PRAGMA or a text that SQLite does not read as one statement.
void ShowExecutionPlan(const QString &strSQL);

} // namespace modSQLMaipulation
