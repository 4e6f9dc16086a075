#pragma once

#include "platform/ado/Dbms.h"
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
// a literal, quoted name or comment as the connected database reads them.
QStringList SplitStatements(const QString &strSQL, int &lngCount);
QStringList SplitStatements(const QString &strSQL, int &lngCount, ado::DbmsKind dbms);

// True when `word` occurs in `text` as a whole word, without regard to case.
bool ContainsWord(const QString &text, const QString &word);

// True when the text holds a word that changes data or structure, outside
// literals, quoted names and comments as the connected database reads them.
// A text whose quotes PostgreSQL cannot read counts as altering.
bool IsAlteringSQL(const QString &strText);
bool IsAlteringSQL(const QString &strText, ado::DbmsKind dbms);

// Runs the text on the global connection and returns what it gives; any
// failure, no connection included, gives null and shows nothing. Options
// as the connection's Execute takes them (adExecuteNoScan for a statement
// built from names).
ado::RecordsetPtr OpenRecordset(const QString &strSQL, long options = ado::adOptionUnspecified);

} // namespace modDataShape
