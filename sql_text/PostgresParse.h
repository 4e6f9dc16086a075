#pragma once

#include <QString>
#include <QStringList>

namespace sqlgrammar {

// What PostgreSQL's own parser (libpg_query) makes of a text, for the
// commands that must know what running it would do without running it. It
// reads the text as a session with standard_conforming_strings on does:
// callers make sure the session reads it so (DialectHides).
struct PostgresParse {
    // The parser's complaint; empty when it read the text.
    QString error;
    // The statements it found, and the kind of the first one as the parse
    // tree names it ("SelectStmt", "ExplainStmt", "VariableSetStmt", ...).
    int statements = 0;
    QString firstKind;
    // One statement of a kind EXPLAIN takes: SELECT (VALUES, TABLE),
    // INSERT, UPDATE, DELETE, MERGE, EXECUTE, DECLARE, CREATE TABLE AS.
    bool explainable = false;
    // Every statement a plain read: SELECT or VALUES without INTO, without
    // FOR UPDATE/SHARE and without a statement that changes data anywhere
    // inside (a WITH ... DELETE), SHOW, or EXPLAIN without ANALYZE; and no
    // function or operator called by a name of another schema than
    // pg_catalog.
    // Everything else (DO, CALL, SET, COPY, TRUNCATE, transaction control,
    // definitions) changes something.
    bool readOnly = false;
    // Some statement may change what the names of a later one mean: every
    // statement but reads, changes of rows, EXECUTE and transaction control.
    bool definesNames = false;
    // The functions the text calls by name (pg_catalog's own named by their
    // name alone), for the session to vouch for.
    QStringList functions;
    // The operators it applies (their names, as for functions): those it
    // names, those of x op ANY/ALL (subquery), and those it implies: "=" for
    // JOIN USING, NATURAL JOIN, CASE x WHEN and IN (subquery), ">=" and "<="
    // for BETWEEN, "<" and ">" for NOT BETWEEN.
    QStringList operators;
    // The names after a dot that may call a function of one composite
    // argument (attribute notation: t.f or (t).f for f(t)); most are
    // columns, which no function vouches for.
    QStringList attributes;
    // The types it casts to (CAST, ::, a type 'literal'), by their names:
    // a cast or a domain's check may call a function.
    QStringList types;
    // Some expression whose types PostgreSQL resolves (an operator, a call,
    // CASE, COALESCE, a set operation ...), where an implicit cast may apply.
    bool resolvesTypes = false;
};

PostgresParse ParsePostgres(const QString &text);

} // namespace sqlgrammar
