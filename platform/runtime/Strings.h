#pragma once

#include <QString>
#include <QStringList>

// The runtime's string functions that QString does not already give in the
// same shape: positions count from 1 and 0 means "not found"; a comparison
// is by character code (binary) or without regard to case (text).

namespace rt {

enum Compare : int {
    vbBinaryCompare = 0,
    vbTextCompare = 1,
};

inline const QString vbCr = QStringLiteral("\r");
inline const QString vbLf = QStringLiteral("\n");
inline const QString vbCrLf = QStringLiteral("\r\n");
inline const QString vbTab = QStringLiteral("\t");

// 1-based position of find in text at or after start, 0 when absent. An
// empty find gives start (when start is within the text + 1). A start below 1
// raises error 5.
int InStr(int start, const QString &text, const QString &find, Compare compare = vbBinaryCompare);
int InStr(const QString &text, const QString &find, Compare compare = vbBinaryCompare);
// 1-based position of the last find in text that ends at or before start
// (-1: the whole text), 0 when absent.
int InStrRev(const QString &text, const QString &find, int start = -1,
             Compare compare = vbBinaryCompare);

// Replaces occurrences of find, left to right and not overlapping. The result
// starts at start (1-based; the text before it is dropped, as the runtime
// does); count -1 replaces all. An empty find returns the text from start.
QString Replace(const QString &text, const QString &find, const QString &replacement, int start = 1,
                int count = -1, Compare compare = vbBinaryCompare);

// Splits at every delimiter. An empty text gives an empty list; an empty
// delimiter gives the whole text as one element; limit -1 means no limit,
// otherwise the last element holds the rest of the text.
QStringList Split(const QString &text, const QString &delimiter = QStringLiteral(" "),
                  int limit = -1, Compare compare = vbBinaryCompare);

// -1, 0 or 1.
int StrComp(const QString &a, const QString &b, Compare compare = vbBinaryCompare);

// Trimming of blanks only (tabs and line breaks stay), as the runtime trims.
QString LTrim(const QString &text);
QString RTrim(const QString &text);
QString Trim(const QString &text);

// n blanks; n copies of a character.
QString Space(int n);
QString StringOf(int n, QChar ch);

} // namespace rt
