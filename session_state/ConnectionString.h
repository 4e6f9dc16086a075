#pragma once

#include <QList>
#include <QPair>
#include <QString>

// ODBC connection strings: "key=value;" pairs, a value holding ';', '{', '}'
// or outer blanks enclosed in braces with '}' doubled.
namespace connectionstring {

using Pair = QPair<QString, QString>;

// The string for the pairs, in order; pairs with an empty value are left out.
QString Compose(const QList<Pair> &pairs);
// The pairs of a string (braces removed).
QList<Pair> Parse(const QString &text);

// The text shown for a string: the password's value replaced by a mask.
QString MaskPassword(const QString &text);
// The string exactly as written, but for the password's value (with its
// braces), which the mask replaces.
QString MaskPasswordAsWritten(const QString &text);
// The string with the password's value replaced by placeholder (a string
// without a password comes back unchanged).
QString ReplacePassword(const QString &text, const QString &placeholder);
// The string a shown text stands for: where the shown text still carries
// the mask, the password of original is put back.
QString RestorePassword(const QString &shown, const QString &original);

} // namespace connectionstring
