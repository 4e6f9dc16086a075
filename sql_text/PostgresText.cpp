// PostgreSQL text as libpg_query reads it: its scanner's tokens give the
// literals, comments and bodies, its parser the statement ends.
#include "sql_text/GrammarReaders.h"
#include "sql_text/Utf8Text.h"

#include <pg_query.h>
#include <pg_query/pg_query.pb-c.h>

#include <QVector>

namespace sqlgrammar {

namespace {

struct PgToken {
    qsizetype start = 0; // bytes
    qsizetype end = 0;
    int token = 0;
};

// The scanner's tokens of a text; when it gives up, the complaint and the
// character (not byte) where the unreadable rest starts.
struct PgScan {
    QVector<PgToken> tokens;
    bool read = true;
    QString error;
    qsizetype stopChar = 0;
};

// The character index of PostgreSQL's cursor position (code points from 1).
qsizetype charOfCursor(const QString &text, int cursor)
{
    qsizetype i = 0;
    for (int point = 1; point < cursor && i < text.size(); ++point)
        i += text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return i;
}

PgScan pgScan(const QString &text, const QByteArray &bytes)
{
    PgScan scan;
    const PgQueryScanResult result = pg_query_scan(bytes.constData());
    if (result.error) {
        scan.read = false;
        scan.error = QString::fromUtf8(result.error->message);
        scan.stopChar = charOfCursor(text, result.error->cursorpos);
    } else if (PgQuery__ScanResult *unpacked = pg_query__scan_result__unpack(
                   nullptr, result.pbuf.len, reinterpret_cast<const uint8_t *>(result.pbuf.data))) {
        scan.tokens.reserve(qsizetype(unpacked->n_tokens));
        for (size_t i = 0; i < unpacked->n_tokens; ++i) {
            const PgQuery__ScanToken &token = *unpacked->tokens[i];
            scan.tokens.append({token.start, token.end, int(token.token)});
        }
        pg_query__scan_result__free_unpacked(unpacked, nullptr);
    } else {
        scan.read = false;
        scan.error = QStringLiteral("The text could not be read.");
    }
    pg_query_free_scan_result(result);
    return scan;
}

SqlSpan::Kind pgKind(const PgToken &token, const QByteArray &bytes)
{
    switch (token.token) {
    case PG_QUERY__TOKEN__SCONST:
    case PG_QUERY__TOKEN__USCONST:
    case PG_QUERY__TOKEN__BCONST:
    case PG_QUERY__TOKEN__XCONST:
    case PG_QUERY__TOKEN__UIDENT:
        return SqlSpan::Quoted;
    case PG_QUERY__TOKEN__IDENT:
        return bytes.at(token.start) == '"' ? SqlSpan::Quoted : SqlSpan::Code;
    case PG_QUERY__TOKEN__SQL_COMMENT:
    case PG_QUERY__TOKEN__C_COMMENT:
        return SqlSpan::Comment;
    default:
        return SqlSpan::Code;
    }
}

bool isComment(const PgToken &token)
{
    return token.token == PG_QUERY__TOKEN__SQL_COMMENT || token.token == PG_QUERY__TOKEN__C_COMMENT;
}

// True when a session with these settings reads every text as the scanner does.
bool readsAsScanned(const Reading &reading)
{
    return reading.standardStrings && reading.backslashQuote && reading.utf8;
}

// Outside a token there are only ASCII blanks.
bool isAscii(const QByteArray &bytes, const PgToken &token)
{
    for (qsizetype i = token.start; i < token.end; ++i) {
        if (static_cast<unsigned char>(bytes.at(i)) >= 0x80)
            return false;
    }
    return true;
}

// The first token that a session with these settings reads otherwise than
// the scanner did, or -1. Without a backslash a plain literal reads the same
// under either setting, so everything before that token is read right.
qsizetype firstHiddenToken(const QVector<PgToken> &tokens, const QByteArray &bytes, const Reading &reading)
{
    if (reading.dbms != ado::DbmsKind::PostgreSQL || readsAsScanned(reading))
        return -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const PgToken &token = tokens.at(i);
        if (!reading.utf8 && !isAscii(bytes, token))
            return i;
        if (token.token == PG_QUERY__TOKEN__USCONST && !reading.standardStrings)
            return i;
        if (token.token != PG_QUERY__TOKEN__SCONST)
            continue;
        const QByteArrayView literal(bytes.constData() + token.start, token.end - token.start);
        const bool plain = literal.startsWith('\'');
        const bool escapes = literal.startsWith('E') || literal.startsWith('e') || (plain && !reading.standardStrings);
        if (plain && !reading.standardStrings && literal.contains('\\'))
            return i;
        if (escapes && !reading.backslashQuote && literal.contains("\\'"))
            return i;
    }
    return -1;
}

QString hiddenComplaint(const Reading &reading)
{
    if (!reading.utf8)
        return QStringLiteral("This session reads text in a client_encoding other than UTF8, where a character "
                              "outside ASCII may take in the character after it: where its literals and statements "
                              "end cannot be told.");
    return reading.standardStrings
               ? QStringLiteral("This session refuses \\' in a string literal (backslash_quote is off).")
               : QStringLiteral("This session reads a backslash in a string literal as an escape "
                                "(standard_conforming_strings is off): where its literals and statements end "
                                "cannot be told.");
}

// The byte ranges of the bodies that hold statements of their own:
// BEGIN ATOMIC ... END, whose CASE ... END pairs stay inside. A body left
// open runs to the end.
struct ByteRange {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Walks the tokens with the depth of the body each stands in (0 outside).
template <typename Each>
void walkBodies(const QVector<PgToken> &tokens, Each each)
{
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const PgToken &token = tokens.at(i);
        if (isComment(token)) {
            each(i, depth);
            continue;
        }
        if (depth == 0 && token.token == PG_QUERY__TOKEN__BEGIN_P) {
            qsizetype next = i + 1;
            while (next < tokens.size() && isComment(tokens.at(next)))
                ++next;
            if (next < tokens.size() && tokens.at(next).token == PG_QUERY__TOKEN__ATOMIC)
                depth = 1;
            each(i, depth);
            continue;
        }
        if (depth > 0 && token.token == PG_QUERY__TOKEN__CASE)
            ++depth;
        // The END that closes the body still belongs to it.
        each(i, depth);
        if (depth > 0 && token.token == PG_QUERY__TOKEN__END_P)
            --depth;
    }
}

QVector<ByteRange> bodiesOf(const QVector<PgToken> &tokens, qsizetype textEnd)
{
    QVector<ByteRange> bodies;
    bool open = false;
    walkBodies(tokens, [&](qsizetype i, int depth) {
        if (depth == 0)
            return;
        if (!open)
            bodies.append({tokens.at(i).start, textEnd});
        bodies.last().end = tokens.at(i).end;
        open = !(depth == 1 && tokens.at(i).token == PG_QUERY__TOKEN__END_P);
    });
    if (open)
        bodies.last().end = textEnd;
    return bodies;
}

// The spans of the tokens, code inside a body marked as such.
QList<SqlSpan> tokenSpans(const Utf8Text &utf8, const QVector<PgToken> &tokens, qsizetype textEnd)
{
    const QVector<ByteRange> bodies = bodiesOf(tokens, utf8.bytes.size());
    qsizetype body = 0;
    QList<SqlSpan> spans;
    // Adds a stretch of code, cut where a body begins or ends.
    const auto addCode = [&](qsizetype from, qsizetype to) {
        while (from < to) {
            while (body < bodies.size() && bodies.at(body).end <= from)
                ++body;
            if (body == bodies.size() || to <= bodies.at(body).begin) {
                appendSpan(spans, utf8.at(from), utf8.at(to), SqlSpan::Code);
                return;
            }
            const ByteRange &range = bodies.at(body);
            if (from < range.begin) {
                appendSpan(spans, utf8.at(from), utf8.at(range.begin), SqlSpan::Code);
                from = range.begin;
            }
            const qsizetype stop = qMin(to, range.end);
            appendSpan(spans, utf8.at(from), utf8.at(stop), SqlSpan::Body);
            from = stop;
        }
    };
    qsizetype done = 0;
    for (const PgToken &token : tokens) {
        addCode(done, token.start);
        const SqlSpan::Kind kind = pgKind(token, utf8.bytes);
        if (kind == SqlSpan::Code)
            addCode(token.start, token.end);
        else
            appendSpan(spans, utf8.at(token.start), utf8.at(token.end), kind);
        done = token.end;
    }
    addCode(done, textEnd);
    return spans;
}

void appendPgStatement(QStringList &statements, const QString &text, const Utf8Text &utf8, qsizetype from,
                       qsizetype to)
{
    const QString piece = text.mid(utf8.at(from), utf8.at(to) - utf8.at(from)).trimmed();
    if (!piece.isEmpty())
        statements.append(piece);
}

// The statements as the scanner's tokens end them: at each ";" outside a
// body, every stretch kept, misspelt or not, so that it is still sent and
// reported on its own.
QStringList tokenStatements(const QString &text, const Utf8Text &utf8, const QVector<PgToken> &tokens)
{
    QStringList statements;
    qsizetype start = 0;
    bool code = false;
    walkBodies(tokens, [&](qsizetype i, int depth) {
        const PgToken &token = tokens.at(i);
        if (token.token == PG_QUERY__TOKEN__ASCII_59 && depth == 0) {
            if (code)
                appendPgStatement(statements, text, utf8, start, token.start);
            start = token.end;
            code = false;
            return;
        }
        code = code || !isComment(token);
    });
    if (code)
        appendPgStatement(statements, text, utf8, start, utf8.bytes.size());
    return statements;
}

} // namespace

bool postgresDialectHides(const QString &text, const Reading &reading)
{
    if (readsAsScanned(reading))
        return false;
    const Utf8Text utf8(text);
    const PgScan scan = pgScan(text, utf8.bytes);
    return scan.read && firstHiddenToken(scan.tokens, utf8.bytes, reading) >= 0;
}

QList<SqlSpan> postgresSpans(const QString &text, const Reading &reading, QString *error)
{
    const Utf8Text utf8(text);
    PgScan scan = pgScan(text, utf8.bytes);
    if (scan.read) {
        const qsizetype hidden = firstHiddenToken(scan.tokens, utf8.bytes, reading);
        if (hidden < 0)
            return tokenSpans(utf8, scan.tokens, utf8.bytes.size());
        scan.read = false;
        scan.error = hiddenComplaint(reading);
        scan.stopChar = utf8.at(scan.tokens.at(hidden).start);
    }
    if (error)
        *error = scan.error;
    // What comes before the open quote or comment reads as usual; the rest
    // is the quote the database would see running to the end.
    const QString before = text.left(scan.stopChar);
    const Utf8Text beforeUtf8(before);
    const PgScan head = pgScan(before, beforeUtf8.bytes);
    QList<SqlSpan> spans;
    if (head.read)
        spans = tokenSpans(beforeUtf8, head.tokens, beforeUtf8.bytes.size());
    else
        appendSpan(spans, 0, before.size(), SqlSpan::Code);
    appendSpan(spans, before.size(), text.size(), SqlSpan::Quoted);
    return spans;
}

QStringList postgresStatements(const QString &text, const Reading &reading, QString *error)
{
    const Utf8Text utf8(text);
    const PgScan scan = pgScan(text, utf8.bytes);
    if (!scan.read || firstHiddenToken(scan.tokens, utf8.bytes, reading) >= 0) {
        if (error)
            *error = scan.read ? hiddenComplaint(reading) : scan.error;
        return {};
    }
    const PgQuerySplitResult result = pg_query_split_with_parser(utf8.bytes.constData());
    QStringList statements;
    if (result.error) {
        statements = tokenStatements(text, utf8, scan.tokens);
    } else {
        for (int i = 0; i < result.n_stmts; ++i) {
            const PgQuerySplitStmt &stmt = *result.stmts[i];
            appendPgStatement(statements, text, utf8, stmt.stmt_location, stmt.stmt_location + stmt.stmt_len);
        }
    }
    pg_query_free_split_result(result);
    return statements;
}

} // namespace sqlgrammar
