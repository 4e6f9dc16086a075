#pragma once

#include "platform/ado/Dbms.h"
#include "sql_text/StatementGrammar.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>

// Statement list and the altering test shared by the editor, the syntax
// check, execution plans, the text breaker and the data-shape builders.
namespace modDataShape {

// The key of statement `index` in a statement list: "K0", "K1", ...
QString StatementKey(int index);

// Splits SQL text at blank lines (runs of blanks and blank lines collapsed
// first, one pass each). Statement i of the result carries the key
// StatementKey(i); lngCount receives the last index, -1 when there is none.
// Neither ";" nor a "GO" line separates statements, nor a blank line inside
// a literal, quoted name, comment or body as the session reads them.
QStringList SplitStatements(const QString &strSQL, int &lngCount);
QStringList SplitStatements(const QString &strSQL, int &lngCount, const sqlgrammar::Reading &reading);

// True when `word` occurs in `text` as a whole word, without regard to case.
bool ContainsWord(const QString &text, const QString &word);

// True when the text holds a word that changes data or structure anywhere,
// literals, quoted names and comments included: the whole-word test that
// errs on the side of asking.
bool IsAlteringSQL(const QString &strText);

// True when a statement holds such a word in its code, outside literals,
// quoted names and comments as the session reads them: how a run tells a
// statement whose count it logs from one whose rows it shows. A text the
// reader cannot follow counts as altering.
bool IsAlteringCode(const QString &statement, const sqlgrammar::Reading &reading);

// Runs the text on the global connection and returns what it gives; any
// failure, no connection included, gives null and shows nothing. Options
// as the connection's Execute takes them (adExecuteNoScan for a statement
// built from names).
ado::RecordsetPtr OpenRecordset(const QString &strSQL, long options = ado::adOptionUnspecified);

} // namespace modDataShape
