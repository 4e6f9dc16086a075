#pragma once

// How a database writes an object's name in SQL. A name read from the
// catalogue is taken whole: its dots, blanks, dashes and quotes belong to it,
// so it goes into a statement quoted as one identifier in the database's own
// way. A name the database reads as written without quotes (a plain
// identifier that is no reserved word) stays as it is.

#include <QString>

#include <optional>

namespace ado {

class Session;

struct NameDialect {
    enum class Quote { Brackets, DoubleQuotes, Backticks };
    // How the database reads an unquoted name: as written, or folded.
    enum class Fold { None, Lower, Upper };
    Quote quote = Quote::Brackets;
    Fold fold = Fold::None;
    // Objects live in schemas and a bare name is looked up along a path, so
    // that two objects may share a name.
    bool schemas = false;
};

// The dialect of a database, from the name its driver reports and the
// identifier quote character it names; brackets where neither says more.
NameDialect NameDialectFor(const QString &dbmsName, const QString &identifierQuote);
// The same, asked of an open session; brackets when it cannot say.
NameDialect NameDialectOf(Session &session);

// True when the database reads `name` unquoted as exactly this name.
bool IsPlainName(const QString &name, const NameDialect &dialect);

// `name` as one identifier: unchanged when plain (or empty), else quoted,
// with the closing quote inside it doubled.
QString QuoteIdentifier(const QString &name, const NameDialect &dialect);

// An object as the program names it to the user: a name, or on a database
// with schemas the schema and the name written as SQL ("s1.zz").
struct ObjectName {
    QString schema; // "" for the one a bare name finds
    QString name;
};
// Such a text read as SQL: one identifier, or a schema's and a name's joined
// by a point (each plain or in double quotes); nothing when it is neither.
std::optional<ObjectName> ReadObjectText(const QString &text, const NameDialect &dialect);
// The schema and name an object text stands for: read as SQL where the
// database has schemas and the text reads so, else the whole text as a name.
ObjectName SplitObjectText(const QString &text, const NameDialect &dialect);
// The object text as SQL, its schema in front where it names one.
QString QuoteObjectText(const QString &text, const NameDialect &dialect);

} // namespace ado
