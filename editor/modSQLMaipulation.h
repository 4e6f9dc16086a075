#pragma once

#include <QString>

#include <optional>

// SQL built from object names.
namespace modSQLMaipulation {

// An object name fit to stand in SQL: a name with a blank is bracketed, a
// sub-select with a blank is parenthesised so that it can stand after FROM;
// a name that already holds "[" or has no blank comes back unchanged.
// While the global connection is a PostgreSQL one, which takes no
// brackets, a name that is not all lower-case letters, digits and "_" is
// put in double quotes instead (one already in them comes back unchanged).
QString QuoteName(const QString &name);

// strText with a line break put before each occurrence of strKeyword (found
// without regard to case, put back as strKeyword is written) where the text
// before it ends in a blank, a comma, ")", "*" or a character from "." up;
// none after a control character or "!" to "-", so that "(SELECT" stays
// together. Occurrences inside a longer word, a quoted literal or name, or a
// comment are left as written. A keyword at the very start of the text is
// dropped. Nothing (no result) when a "[" stands just before a keyword.
std::optional<QString> BreakBeforeKeyword(const QString &strText, const QString &strKeyword);
// The same for a text that may begin with the keyword; the text unchanged
// when the break cannot be made.
QString BreakAtKeyword(const QString &strText, const QString &strKeyword);
// Every statement of strSQL laid out one clause per line, behind a line of
// two blanks, the statements separated by one empty line. Lines are joined
// first, except where a "--" comment ends.
QString BreakSQLText(const QString &strSQL);

} // namespace modSQLMaipulation
