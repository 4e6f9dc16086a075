#pragma once

#include <QList>
#include <QString>

// A stretch of SQL text: plain code, a quoted literal or name ('..', "..",
// [..], the closing quote doubled inside), or a comment (-- to the end of the
// line, /* .. */). Begin and end are character indexes, end exclusive. Where
// a database's own reader finds a body that holds statements of its own
// (PostgreSQL's BEGIN ATOMIC ... END, a SQLite trigger's BEGIN ... END), the
// code inside it is Body: code all the same, but a blank line there does not
// end a block.
struct SqlSpan {
    enum Kind { Code, Quoted, Comment, Body };
    qsizetype begin = 0;
    qsizetype end = 0;
    Kind kind = Code;
};

// The text cut into spans that cover it in order, without gaps. A quote or
// comment left open runs to the end of the text, as the database reads it.
// With backQuotes, `..` is a quoted name as well (SQLite).
QList<SqlSpan> scanSql(const QString &text, bool backQuotes = false);
