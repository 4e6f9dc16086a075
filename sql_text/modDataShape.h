#pragma once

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
// Neither ";" nor a "GO" line separates statements.
QStringList SplitStatements(const QString &strSQL, int &lngCount);

// True when `word` occurs in `text` as a whole word, without regard to case.
bool ContainsWord(const QString &text, const QString &word);

// True when the text holds a word that changes data or structure.
bool IsAlteringSQL(const QString &strText);

// Runs the text on the global connection and returns what it gives; any
// failure, no connection included, gives null and shows nothing. Options
// as the connection's Execute takes them (adExecuteNoScan for a statement
// built from names).
ado::RecordsetPtr OpenRecordset(const QString &strSQL, long options = ado::adOptionUnspecified);

} // namespace modDataShape
