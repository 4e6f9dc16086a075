#pragma once

#include "platform/ado/Dbms.h"
#include "sql_text/SqlSpans.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the connected database itself reads SQL text: where its literals,
// quoted names and comments are, where one statement ends and the next
// begins, and what a statement starts with. PostgreSQL text is read with
// PostgreSQL's own scanner (libpg_query), SQLite statement ends are found
// by SQLite's own sqlite3_complete; other databases keep the plain span
// scanner and one statement per text. Every check that decides whether a
// text may run, and how much of it, reads it here.
namespace sqlgrammar {

// The database behind the global connection; Unknown without one.
ado::DbmsKind CurrentDbms();

// The text cut into code, quoted and comment spans the way `dbms` lexes
// it. A text its lexer cannot read whole (a quote or comment left open)
// is read up to that point and the rest counts as quoted; `error`, when
// given, receives the lexer's complaint ("" when it read the text whole).
QList<SqlSpan> Spans(const QString &text, ado::DbmsKind dbms, QString *error = nullptr);

// The text with every literal, quoted name and comment standing as one
// blank: what is left is SQL words and signs.
QString CodeOnly(const QString &text, ado::DbmsKind dbms);

// The statements of the text, each without its closing ";" and blanks
// around it; pieces holding only blanks and comments are left out. On a
// database without a grammar here the whole text is one statement. A text
// the lexer cannot read whole gives no statements and the complaint in
// `error`: nothing of it can be sent one statement at a time.
QStringList Statements(const QString &text, ado::DbmsKind dbms, QString *error = nullptr);

// True when the statement's first keyword opens, ends or marks a
// transaction: BEGIN, START, COMMIT, END, ROLLBACK, ABORT, SAVEPOINT,
// RELEASE, PREPARE TRANSACTION (COMMIT PREPARED and ROLLBACK PREPARED by
// their first word), and SAVE on databases without a grammar here.
bool IsTransactionControl(const QString &statement, ado::DbmsKind dbms);

} // namespace sqlgrammar
