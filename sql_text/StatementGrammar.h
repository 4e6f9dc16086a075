#pragma once

#include "platform/ado/Dbms.h"
#include "sql_text/SqlSpans.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the connected database itself reads SQL text: where its literals,
// quoted names, comments and bodies are, where one statement ends and the
// next begins, and what a statement starts with. PostgreSQL text is read
// with PostgreSQL's own scanner and parser (libpg_query), SQLite text with
// SQLite's own sqlite3_complete; other databases keep the plain span
// scanner and one statement per text. Every check that decides whether a
// text may run, and how much of it, reads it here.
namespace sqlgrammar {

// How a session reads SQL: its database and, on PostgreSQL, the settings
// that change where a string literal ends. libpg_query's scanner reads
// every text as a session with standard_conforming_strings on and
// backslash_quote allowed does; a text that a session with other settings
// would read differently is one this reader cannot follow (DialectHides).
struct Reading {
    ado::DbmsKind dbms = ado::DbmsKind::Unknown;
    // standard_conforming_strings: off makes a backslash in a plain '...'
    // literal an escape, so that \' no longer ends it.
    bool standardStrings = true;
    // backslash_quote: off makes the server refuse \' in a literal.
    bool backslashQuote = true;
    // client_encoding UTF8: the text reaches the server as UTF-8, which this
    // reader reads. Another encoding may read a byte of a character outside
    // ASCII together with the byte after it (in SJIS, "\xC3\x83" followed
    // by a backslash), so that a quote ends elsewhere.
    bool utf8 = true;

    Reading() = default;
    // The database's default settings.
    Reading(ado::DbmsKind kind) : dbms(kind) {} // NOLINT: a database alone reads as its defaults
};

// The database behind the global connection; Unknown without one.
ado::DbmsKind CurrentDbms();
// How the connection's session reads SQL now: on PostgreSQL its settings
// are asked of the session itself. A session that does not answer reads as
// the most cautious one (every setting read otherwise than the scanner does).
Reading SessionReading(ado::Connection &conn);

// True when the session's settings make the text read otherwise than this
// reader reads it: with standard_conforming_strings off, a plain literal
// holding a backslash or a U&'...' literal; with backslash_quote off, a
// literal holding \'; with a client_encoding other than UTF8, any
// character outside ASCII. Such a text is unreadable here: Spans and Statements
// report it as they report a quote left open.
bool DialectHides(const QString &text, const Reading &reading);

// The text cut into code, quoted, comment and body spans the way the
// session reads it. A text its reader cannot read whole (a quote or
// comment left open, or a literal the session's settings read otherwise)
// is read up to that point and the rest counts as quoted; `error`, when
// given, receives the complaint ("" when it read the text whole).
QList<SqlSpan> Spans(const QString &text, const Reading &reading, QString *error = nullptr);

// The text with every literal, quoted name and comment standing as one
// blank: what is left is SQL words and signs.
QString CodeOnly(const QString &text, const Reading &reading);

// The statements of the text, each without its closing ";" and blanks
// around it; pieces holding only blanks and comments are left out.
// PostgreSQL's parser ends them where it reads the whole text; where it
// cannot (a misspelt statement), its scanner's tokens do, a body's ";"
// kept inside the body. On SQLite a ";" ends a statement where
// sqlite3_complete calls the text up to it complete, and a blank line
// that ends a block (see Spans) ends one too. On a database without a
// grammar here the whole text is one statement. A text the reader cannot
// read whole gives no statements and the complaint in `error`: nothing of
// it can be sent one statement at a time.
QStringList Statements(const QString &text, const Reading &reading, QString *error = nullptr);

// True when the statement's first keyword opens, ends or marks a
// transaction: BEGIN, START, COMMIT, END, ROLLBACK, ABORT, SAVEPOINT,
// RELEASE, PREPARE TRANSACTION (COMMIT PREPARED and ROLLBACK PREPARED by
// their first word), and SAVE on databases without a grammar here.
bool IsTransactionControl(const QString &statement, const Reading &reading);

} // namespace sqlgrammar
