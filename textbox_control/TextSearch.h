#pragma once

#include <QString>

// The text search and replace rules of the text box control, kept apart from
// the widget so that they hold for any text. Positions are 1-based like the
// control's search results; 0 means "not found".
namespace kestrelpad::TextSearch {

// The 1-based position of the first occurrence of criteria in text at or
// after the 1-based position start, or 0. Empty criteria and a start beyond
// the end of the text find nothing. Without caseSensitive letters compare
// without regard to case.
int Find(const QString &text, const QString &criteria, int start, bool caseSensitive);

// expression with every occurrence of find replaced by change, scanning from
// the first character. An empty find text changes nothing.
QString ReplaceAll(const QString &expression, const QString &find, const QString &change,
                   bool caseSensitive);

// text with the length characters from the 0-based start replaced by change.
QString ReplaceRange(const QString &text, int start, int length, const QString &change);

} // namespace kestrelpad::TextSearch
