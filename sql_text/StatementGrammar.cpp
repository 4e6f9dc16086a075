#include "sql_text/StatementGrammar.h"

#include "platform/ado/Connection.h"
#include "session_state/modMain.h"

#include <pg_query.h>
#include <pg_query/pg_query.pb-c.h>
#include <sqlite3.h>

#include <QVector>

#include <functional>

namespace sqlgrammar {

namespace {

// A text as the C libraries take it, with the character index of every
// byte (and of the end) to bring their byte offsets back.
struct Utf8Text {
    QByteArray bytes;
    QVector<qsizetype> charAt;

    explicit Utf8Text(const QString &text)
    {
        // A NUL would end the text early for the C readers: it reads as a
        // blank, one byte as it is.
        QString readable = text;
        readable.replace(QChar(0), QLatin1Char(' '));
        bytes = readable.toUtf8();
        charAt.reserve(bytes.size() + 1);
        for (qsizetype i = 0; i < readable.size();) {
            const QChar c = readable.at(i);
            int units = 1;
            char32_t code = c.unicode();
            if (c.isHighSurrogate() && i + 1 < readable.size() && readable.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, readable.at(i + 1));
                units = 2;
            } else if (c.isSurrogate()) {
                code = 0xFFFD; // written as the replacement character
            }
            const int width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
            for (int k = 0; k < width; ++k)
                charAt.append(i);
            i += units;
        }
        charAt.append(readable.size());
        Q_ASSERT(charAt.size() == bytes.size() + 1);
    }

    qsizetype at(qsizetype byte) const { return charAt.at(qBound<qsizetype>(0, byte, charAt.size() - 1)); }
};

// Spans of PostgreSQL text from its own scanner's tokens; the blanks
// between tokens are code. Returns false with the complaint and the
// byte where the unreadable rest starts when the scanner gives up.
bool postgresTokens(const QByteArray &bytes, const std::function<void(const PgQuery__ScanToken &)> &each,
                    QString *error, qsizetype *stopByte)
{
    const PgQueryScanResult result = pg_query_scan(bytes.constData());
    bool read = !result.error;
    if (result.error) {
        if (error)
            *error = QString::fromUtf8(result.error->message);
        if (stopByte)
            *stopByte = qMax(0, result.error->cursorpos - 1);
    } else if (PgQuery__ScanResult *scan = pg_query__scan_result__unpack(
                   nullptr, result.pbuf.len, reinterpret_cast<const uint8_t *>(result.pbuf.data))) {
        for (size_t i = 0; i < scan->n_tokens; ++i)
            each(*scan->tokens[i]);
        pg_query__scan_result__free_unpacked(scan, nullptr);
    } else {
        read = false;
        if (error)
            *error = QStringLiteral("The text could not be read.");
        if (stopByte)
            *stopByte = 0;
    }
    pg_query_free_scan_result(result);
    return read;
}

SqlSpan::Kind postgresKind(const PgQuery__ScanToken &token, const QByteArray &bytes)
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

void appendSpan(QList<SqlSpan> &spans, qsizetype begin, qsizetype end, SqlSpan::Kind kind)
{
    if (end <= begin)
        return;
    if (!spans.isEmpty() && spans.last().kind == SqlSpan::Code && kind == SqlSpan::Code &&
        spans.last().end == begin) {
        spans.last().end = end;
        return;
    }
    spans.append({begin, end, kind});
}

QList<SqlSpan> postgresSpans(const QString &text, QString *error)
{
    const Utf8Text utf8(text);
    QList<SqlSpan> spans;
    qsizetype done = 0;
    const auto collect = [&](const PgQuery__ScanToken &token) {
        const qsizetype begin = utf8.at(token.start);
        const qsizetype end = utf8.at(token.end);
        appendSpan(spans, done, begin, SqlSpan::Code);
        appendSpan(spans, begin, end, postgresKind(token, utf8.bytes));
        done = end;
    };
    qsizetype stop = 0;
    if (postgresTokens(utf8.bytes, collect, error, &stop)) {
        appendSpan(spans, done, text.size(), SqlSpan::Code);
        return spans;
    }
    // What comes before the open quote or comment reads as usual; the
    // rest is the quote the database would see running to the end.
    const qsizetype openAt = utf8.at(stop);
    const Utf8Text before(text.left(openAt));
    spans.clear();
    done = 0;
    if (!postgresTokens(before.bytes, collect, nullptr, nullptr)) {
        spans.clear();
        done = 0;
    }
    appendSpan(spans, done, openAt, SqlSpan::Code);
    appendSpan(spans, openAt, text.size(), SqlSpan::Quoted);
    return spans;
}

// The statement as sent: without blanks around it; nothing when it holds
// no code at all (only blanks and comments).
void appendStatement(QStringList &statements, const QString &piece, ado::DbmsKind dbms)
{
    const QString trimmed = piece.trimmed();
    if (!CodeOnly(trimmed, dbms).trimmed().isEmpty())
        statements.append(trimmed);
}

// The statements in a stretch that PostgreSQL's splitter passed over (it
// keeps only what starts like a statement): cut at each ";" in code, so
// that a misspelt statement is still sent and reported on its own.
void appendPassedOver(QStringList &statements, const QString &text, qsizetype begin, qsizetype end)
{
    const QString stretch = text.mid(begin, end - begin);
    qsizetype start = 0;
    for (const SqlSpan &span : postgresSpans(stretch, nullptr)) {
        if (span.kind != SqlSpan::Code)
            continue;
        for (qsizetype i = span.begin; i < span.end; ++i) {
            if (stretch.at(i) != QLatin1Char(';'))
                continue;
            appendStatement(statements, stretch.mid(start, i - start), ado::DbmsKind::PostgreSQL);
            start = i + 1;
        }
    }
    appendStatement(statements, stretch.mid(start), ado::DbmsKind::PostgreSQL);
}

QStringList postgresStatements(const QString &text, QString *error)
{
    const Utf8Text utf8(text);
    const PgQuerySplitResult result = pg_query_split_with_scanner(utf8.bytes.constData());
    QStringList statements;
    if (result.error) {
        if (error)
            *error = QString::fromUtf8(result.error->message);
    } else {
        qsizetype done = 0;
        for (int i = 0; i < result.n_stmts; ++i) {
            const PgQuerySplitStmt &stmt = *result.stmts[i];
            const qsizetype begin = utf8.at(stmt.stmt_location);
            const qsizetype end = utf8.at(stmt.stmt_location + stmt.stmt_len);
            appendPassedOver(statements, text, done, begin);
            appendStatement(statements, text.mid(begin, end - begin), ado::DbmsKind::PostgreSQL);
            done = end;
        }
        appendPassedOver(statements, text, done, text.size());
    }
    pg_query_free_split_result(result);
    return statements;
}

// A ";" in code ends a statement when SQLite calls the text up to it
// complete: the ";" inside a trigger's BEGIN ... END does not.
QStringList sqliteStatements(const QString &text)
{
    QStringList statements;
    qsizetype start = 0;
    for (const SqlSpan &span : scanSql(text, true)) {
        if (span.kind != SqlSpan::Code)
            continue;
        for (qsizetype i = span.begin; i < span.end; ++i) {
            if (text.at(i) != QLatin1Char(';'))
                continue;
            const QString candidate = text.mid(start, i + 1 - start);
            if (sqlite3_complete(Utf8Text(candidate).bytes.constData()) == 0)
                continue;
            appendStatement(statements, candidate.chopped(1), ado::DbmsKind::SQLite);
            start = i + 1;
        }
    }
    appendStatement(statements, text.mid(start), ado::DbmsKind::SQLite);
    return statements;
}

QStringList leadingWords(const QString &code, int count)
{
    QStringList words;
    qsizetype i = 0;
    while (words.size() < count) {
        while (i < code.size() && code.at(i).isSpace())
            ++i;
        const qsizetype begin = i;
        while (i < code.size() && (code.at(i).isLetter() || code.at(i) == QLatin1Char('_')))
            ++i;
        if (i == begin)
            break;
        words.append(code.mid(begin, i - begin).toUpper());
    }
    return words;
}

} // namespace

ado::DbmsKind CurrentDbms()
{
    return modMain::gConn ? ado::DbmsKindOf(*modMain::gConn) : ado::DbmsKind::Unknown;
}

QList<SqlSpan> Spans(const QString &text, ado::DbmsKind dbms, QString *error)
{
    if (error)
        error->clear();
    switch (dbms) {
    case ado::DbmsKind::PostgreSQL:
        return postgresSpans(text, error);
    case ado::DbmsKind::SQLite:
        return scanSql(text, true);
    default:
        return scanSql(text);
    }
}

QString CodeOnly(const QString &text, ado::DbmsKind dbms)
{
    QString code;
    code.reserve(text.size());
    for (const SqlSpan &span : Spans(text, dbms))
        code += span.kind == SqlSpan::Code ? QStringView(text).mid(span.begin, span.end - span.begin)
                                           : QStringView(u" ");
    return code;
}

QStringList Statements(const QString &text, ado::DbmsKind dbms, QString *error)
{
    if (error)
        error->clear();
    switch (dbms) {
    case ado::DbmsKind::PostgreSQL:
        return postgresStatements(text, error);
    case ado::DbmsKind::SQLite:
        return sqliteStatements(text);
    default: {
        QStringList statements;
        appendStatement(statements, text, dbms);
        return statements;
    }
    }
}

bool IsTransactionControl(const QString &statement, ado::DbmsKind dbms)
{
    const QStringList words = leadingWords(CodeOnly(statement, dbms), 2);
    if (words.isEmpty())
        return false;
    const QString &first = words.first();
    const QString second = words.value(1);
    static const QStringList control = {QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),
                                        QStringLiteral("END"),      QStringLiteral("ROLLBACK"),
                                        QStringLiteral("ABORT"),    QStringLiteral("SAVEPOINT"),
                                        QStringLiteral("RELEASE")};
    if (control.contains(first))
        return true;
    if (first == QLatin1String("PREPARE"))
        return second == QLatin1String("TRANSACTION"); // a prepared statement is not one
    const bool grammar = dbms == ado::DbmsKind::PostgreSQL || dbms == ado::DbmsKind::SQLite;
    if (first == QLatin1String("START"))
        return grammar || second == QLatin1String("TRANSACTION");
    // SQL Server's SAVE TRANSACTION.
    return !grammar && first == QLatin1String("SAVE");
}

} // namespace sqlgrammar
