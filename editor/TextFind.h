#pragma once

#include <QString>

// The search behind Find and Replace: the search text is a pattern of the
// runtime's pattern operator (? * # [list]), compared with the candidate of
// its own length at each position; a text without pattern characters is
// looked up directly.
namespace textfind {

// Characters that end a word for Exact Match.
bool IsWordDelimiter(QChar c);

// Upper case character by character, so positions stay those of the text.
QString UpperSameLength(const QString &text);

// The first position from `from` on where criteria matches, or -1. Without
// caseSensitive, text must already be UpperSameLength (read once per pass)
// and criteria is upper-cased here. Raises run-time error 93 for a broken
// pattern, as the pattern operator does. An empty criteria matches nothing.
qsizetype FindMatch(const QString &text, qsizetype from, const QString &criteria, bool exact, bool caseSensitive);

} // namespace textfind
