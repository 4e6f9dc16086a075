#pragma once

#include <QString>

// SQL text turned into program code that builds the same text as a string
// expression: one quoted string per SQL line, later lines joined with a
// prefix, every line ended with a postfix. Blank lines are left out.
namespace modDataShape {

// The settings that keep the three parts, with their defaults.
inline const QString kQuoteKey = QStringLiteral("Quote");
inline const QString kPrefixKey = QStringLiteral("Prefix");
inline const QString kPostfixKey = QStringLiteral("Postfix");
inline const QString kDefaultQuote = QStringLiteral("\"");
inline const QString kDefaultPrefix = QStringLiteral("&");
inline const QString kDefaultPostfix = QStringLiteral(" _");

// The plain code for sql with the saved parts. A text without a single
// non-blank line raises run-time error 5.
QString MakeCodeString(const QString &sql);
// The coloured RTF document for sql with the given parts: quotes in the
// double-quote colour, the SQL in the comment colour, the prefix in the
// single-quote colour and the postfix in the keyword colour. Any failure
// gives the empty document.
QString MakeCodeStringRTF(const QString &sql, const QString &Quote, const QString &Prefix, const QString &Postfix);

// The line wrapping, plain or RTF, behind the opening quote.
QString FormatCodeString(const QString &sql, const QString &Quote, const QString &Prefix, const QString &Postfix,
                         bool blnPlain);
QString FormatCodeStringPlain(const QString &sql, const QString &Separator, const QString &Quote,
                              const QString &Prefix, const QString &Postfix);
QString FormatCodeStringRTF(const QString &sql, const QString &Separator, const QString &Quote,
                            const QString &Prefix, const QString &Postfix);

// The start (Courier New, the colour table) and end of the RTF document.
QString GetCodeHeaderRTF();
QString GetCodeFooterRTF();

} // namespace modDataShape
