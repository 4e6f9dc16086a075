#pragma once

// The readers behind StatementGrammar.h, one per database with a grammar
// of its own here.

#include "sql_text/StatementGrammar.h"

namespace sqlgrammar {

// PostgreSQL, read by libpg_query's scanner (spans, bodies) and parser
// (statement ends), under the session's settings.
QList<SqlSpan> postgresSpans(const QString &text, const Reading &reading, QString *error);
QStringList postgresStatements(const QString &text, const Reading &reading, QString *error);
bool postgresDialectHides(const QString &text, const Reading &reading);

// SQLite, read by sqlite3_complete: where each literal and comment ends,
// which ";" ends a statement and which blank line lies inside a
// trigger's body.
QList<SqlSpan> sqliteSpans(const QString &text);
QStringList sqliteStatements(const QString &text);

// Adds a span, joined to the one before when both are of the kind that
// joins (code to code, body to body).
void appendSpan(QList<SqlSpan> &spans, qsizetype begin, qsizetype end, SqlSpan::Kind kind);

// Adds the statement as sent: without blanks around it; nothing when it
// holds no code at all (only blanks and comments).
void appendStatement(QStringList &statements, const QString &piece, const Reading &reading);

} // namespace sqlgrammar
