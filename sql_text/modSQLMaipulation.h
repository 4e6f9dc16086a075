#pragma once

#include "platform/ado/NameQuoting.h"

#include <QString>

#include <optional>

namespace ado { class Connection; }

// SQL built from object names.
namespace modSQLMaipulation {

// How the connection writes names, asked of it once while it stays open
// on the same string; the bracket form when it is not open.
ado::NameDialect NameDialectOf(ado::Connection &conn);
// An object name as one identifier in the connection's own quoting: a
// plain identifier that the database reads as written comes back
// unchanged, any other name (blanks, dots, dashes, quotes, mixed case
// where the database folds it, a reserved word) quoted whole. Every
// statement the program builds from a name takes it from here.
QString QuoteName(const QString &name, ado::Connection &conn);
// The same on the global connection (the bracket form without one).
QString QuoteName(const QString &name);
// An object the user picks (a table, a view) as lists show it: its name as
// the catalogue gives it, or, where the database keeps schemas and the
// object's schema is not the one a bare name finds first, the schema and
// the name written as SQL ("s1.zz", "\"My Schema\".\"Zz\""). A name of the
// default schema that would read as such a pair is shown quoted whole.
QString ObjectText(const QString &schema, const QString &name, const QString &defaultSchema,
                   ado::Connection &conn);
// The schema a bare name is looked up in first; "" where the database has
// no schemas or none is on its path.
QString DefaultSchema(ado::Connection &conn);
// The schema ("" for the default one) and the name of an object text.
using ObjectName = ado::ObjectName;
ObjectName SplitObject(const QString &text, ado::Connection &conn);
// The same with the default schema named where the text names none: the
// schema and name to ask the catalogue for.
ObjectName CatalogueName(const QString &text, ado::Connection &conn);
// An object text as SQL: the object's name quoted whole, with its schema
// in front where the text names one. Every command on a picked object
// names it through here.
QString QuoteObject(const QString &text, ado::Connection &conn);
// The same on the global connection.
QString QuoteObject(const QString &text);

// A source typed where a query may stand: a sub-select (a blank and the
// word SELECT in any case) in parentheses, anything else a table as
// QuoteObject names it. Names read from the catalogue never go through here.
QString QuoteSource(const QString &text);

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
