#pragma once

#include "frame/clsColorTable.h"

#include <QString>
#include <QStringList>

namespace ctl { class RichTextBox; }

// Syntax colouring: turns the plain text of a rich text box into RTF in
// which keywords, quoted strings and "--" comments carry the colours of the
// program's colour table and bracketed names are in italics.
namespace IntColorAll {

// The keyword list, in file order: each keyword works on the output of the
// ones before it, so "ORDER BY" must stand before "BY".
QStringList &gKeywords();
// The first RTF line of the last coloured box and the opening control words
// of its text, taken again on every run.
extern QString gRTFHeader;
extern QString gRTFPrefix;

// Empties the keyword list.
void InitKeywords();
// Adds the keywords of the language's file ("VB": Tokens.col beside the
// program) to Keywords, one per line as written. A missing file adds none;
// an empty file or a blank line adds an empty keyword, which colours nothing.
void LoadKeywords(const QString &language, QStringList &Keywords);
void LoadKeywordFile(const QString &path, QStringList &Keywords);

// The coloured RTF body of text (the part between the prefix and the closing
// brace): wholeText when text is a box's whole text, not a selection.
QString ColorizeBody(const QString &text, bool wholeText, const QStringList &keywords);

// Renders the box's whole text (Fragment empty) or its selection (Fragment
// is the selected text) and writes it back; the caret goes to Caret. A text
// of blanks only is left alone. The box's scroll position is kept.
void ColorizeText(ctl::RichTextBox *EditControl, const QString &Fragment, long long Caret);

long long GetFirstVisibleLine(const ctl::RichTextBox *EditControl);

// Keyword with the letter case of Word (same length) wherever both have a
// letter A to Z; every other character from Keyword.
QString MatchKeywordCase(QStringView Word, QStringView Keyword);
bool IsLetter(QChar Character);
// A character that may stand beside a keyword for it to be coloured.
bool IsKeywordDelimiter(QChar c);

} // namespace IntColorAll
