#include "sql_text/modSQLMaipulation.h"

#include "sql_text/SqlSpans.h"
#include "sql_text/modDataShape.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dbms.h"
#include "platform/ado/NameQuoting.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Field.h"
#include "platform/ado/Session.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Strings.h"
#include "session_state/modMain.h"

#include <QStringList>

#include <vector>

namespace modSQLMaipulation {

namespace {

struct KnownDialect {
    std::weak_ptr<ado::Session> session;
    QString connectionString;
    ado::NameDialect dialect;
};

bool IsSubSelect(const QString &name)
{
    return name.contains(QLatin1Char(' ')) && name.contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

} // namespace

ado::NameDialect NameDialectOf(ado::Connection &conn)
{
    if (conn.State() != ado::adStateOpen)
        return {};
    // The session is asked once per connection: names are quoted for every
    // probe of a schema load, and each question crosses to the server.
    static std::vector<KnownDialect> known;
    std::erase_if(known, [](const KnownDialect &k) { return k.session.expired(); });
    const std::shared_ptr<ado::Session> &session = conn.sharedSession();
    for (const KnownDialect &k : known)
        if (k.session.lock() == session && k.connectionString == conn.ConnectionString())
            return k.dialect;
    const ado::NameDialect dialect = ado::NameDialectOf(conn.session());
    std::erase_if(known, [&](const KnownDialect &k) { return k.session.lock() == session; });
    known.push_back({session, conn.ConnectionString(), dialect});
    return dialect;
}

QString QuoteName(const QString &name, ado::Connection &conn)
{
    return ado::QuoteIdentifier(name, NameDialectOf(conn));
}

QString QuoteName(const QString &name)
{
    const std::shared_ptr<ado::Connection> &conn = modMain::gConn;
    return conn ? QuoteName(name, *conn) : ado::QuoteIdentifier(name, {});
}

QString ObjectText(const QString &schema, const QString &name, const QString &defaultSchema, ado::Connection &conn)
{
    const ado::NameDialect dialect = NameDialectOf(conn);
    if (!dialect.schemas)
        return name;
    if (!schema.isEmpty() && schema != defaultSchema)
        return ado::QuoteIdentifier(schema, dialect) + QLatin1Char('.') + ado::QuoteIdentifier(name, dialect);
    const std::optional<ObjectName> read = ado::ReadObjectText(name, dialect);
    if (!read || (read->schema.isEmpty() && read->name == name))
        return name;
    // Never plain: it holds a point or a quote.
    return ado::QuoteIdentifier(name, dialect);
}

QString DefaultSchema(ado::Connection &conn)
{
    if (!NameDialectOf(conn).schemas)
        return QString();
    try {
        // On PostgreSQL named with its schema, which the search path cannot shadow.
        const bool postgres = ado::DbmsKindOf(conn) == ado::DbmsKind::PostgreSQL;
        const ado::RecordsetPtr rs =
            conn.Execute(postgres ? QStringLiteral("SELECT pg_catalog.current_schema()")
                                  : QStringLiteral("SELECT current_schema()"),
                         nullptr, ado::adExecuteNoScan);
        return rs->Eof() ? QString() : rs->Fields()[0].Value().toString();
    } catch (const rt::Error &) {
        return QString();
    }
}

ObjectName SplitObject(const QString &text, ado::Connection &conn)
{
    return ado::SplitObjectText(text, NameDialectOf(conn));
}

ObjectName CatalogueName(const QString &text, ado::Connection &conn)
{
    ObjectName named = SplitObject(text, conn);
    if (named.schema.isEmpty())
        named.schema = DefaultSchema(conn);
    return named;
}

QString QuoteObject(const QString &text, ado::Connection &conn)
{
    return ado::QuoteObjectText(text, NameDialectOf(conn));
}

QString QuoteObject(const QString &text)
{
    const std::shared_ptr<ado::Connection> &conn = modMain::gConn;
    return conn ? QuoteObject(text, *conn) : ado::QuoteIdentifier(text, {});
}

QString QuoteSource(const QString &text)
{
    if (IsSubSelect(text))
        return QLatin1Char('(') + text + QLatin1Char(')');
    return QuoteObject(text);
}

namespace {

// Letters, digits, "_" and "." run a name on: a keyword found next to one
// of them is part of a longer word ("OFFSET", "LastUpdate", "t.from").
bool continuesWord(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// The span of the text that holds position at.
const SqlSpan &spanAt(const QList<SqlSpan> &spans, qsizetype at)
{
    for (const SqlSpan &span : spans)
        if (at < span.end)
            return span;
    return spans.back();
}

// An occurrence of the keyword at `at` that the breaker may act on: code
// that stands on its own as a word, not the inside of a literal, a name in
// quotes or a comment (a keyword that opens one, like "--", is its start).
bool breakable(const QString &text, const QList<SqlSpan> &spans, qsizetype at, const QString &keyword)
{
    const SqlSpan &span = spanAt(spans, at);
    if (span.kind != SqlSpan::Code && span.begin != at)
        return false;
    if (continuesWord(keyword.front()) && at > 0 && continuesWord(text.at(at - 1)))
        return false;
    const qsizetype after = at + keyword.size();
    if (continuesWord(keyword.back()) && after < text.size() && continuesWord(text.at(after)))
        return false;
    return true;
}

// No break goes in after a control character or "!" to "-", so that
// "(SELECT" stays together; a blank, a comma, ")" and "*" take one.
bool takesBreakAfter(QChar c)
{
    return c.unicode() >= 46 || c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char(')') ||
           c == QLatin1Char('*');
}

} // namespace

std::optional<QString> BreakBeforeKeyword(const QString &strText, const QString &strKeyword)
{
    if (strKeyword.isEmpty() || strText.isEmpty())
        return strText;
    const QList<SqlSpan> spans = scanSql(strText);
    QString result;
    result.reserve(strText.size() + strText.size() / 8);
    qsizetype from = 0;
    qsizetype at = strText.indexOf(strKeyword, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        if (!breakable(strText, spans, at, strKeyword)) {
            at = strText.indexOf(strKeyword, at + 1, Qt::CaseInsensitive);
            continue;
        }
        result += QStringView(strText).mid(from, at - from);
        // A keyword at the very start of the text is dropped: callers put
        // something in front of it.
        if (!result.isEmpty()) {
            const QChar c = result.back();
            if (c == QLatin1Char('['))
                return std::nullopt;
            if (takesBreakAfter(c))
                result += rt::vbCrLf;
            result += strKeyword;
        }
        from = at + strKeyword.size();
        at = strText.indexOf(strKeyword, from, Qt::CaseInsensitive);
    }
    result += QStringView(strText).mid(from);
    return result;
}

QString BreakAtKeyword(const QString &strText, const QString &strKeyword)
{
    const std::optional<QString> broken = BreakBeforeKeyword(QLatin1Char(' ') + strText, strKeyword);
    return broken ? broken->mid(1) : strText;
}

namespace {

// The clause keywords, in the order the breaker applies them.
const char *const kClauseKeywords[] = {
    "--", "SELECT ", "UPDATE ", "DELETE ", "ALTER ", "DROP ", "SET ", "VALUES ",
    "FIELDS ", "FROM ", "WHERE ", " AND ", " OR ", "GROUP BY ", "HAVING ", "ORDER BY ",
};

// A statement on one line behind two blanks: every line break becomes
// blanks, except the one that ends a "--" comment (the code after it would
// join the comment) and those inside a literal (they are its data).
QString joinLines(const QString &statement)
{
    QString joined = QStringLiteral("  ");
    joined.reserve(statement.size() + 2);
    bool keepLineEnd = false;
    for (const SqlSpan &span : scanSql(statement)) {
        const QStringView part = QStringView(statement).mid(span.begin, span.end - span.begin);
        if (span.kind == SqlSpan::Quoted) {
            joined += part;
            continue;
        }
        qsizetype i = 0;
        if (keepLineEnd) {
            // The comment's own line end (CR LF, or a lone CR or LF) stays one line end.
            if (part.startsWith(u"\r\n"))
                i = 2;
            else if (part.startsWith(u'\r') || part.startsWith(u'\n'))
                i = 1;
            if (i > 0) {
                joined += rt::vbCrLf;
                // The blank the joined line would have had in front of a
                // clause word that begins with one (" AND ", " OR ").
                const QStringView next = part.mid(i);
                for (const char *keyword : kClauseKeywords) {
                    const QLatin1String word(keyword);
                    if (word.startsWith(QLatin1Char(' ')) && next.startsWith(word.mid(1), Qt::CaseInsensitive)) {
                        joined += QLatin1Char(' ');
                        break;
                    }
                }
            }
            keepLineEnd = false;
        }
        for (; i < part.size(); ++i) {
            const QChar c = part.at(i);
            joined += c == QLatin1Char('\r') || c == QLatin1Char('\n') ? QLatin1Char(' ') : c;
        }
        keepLineEnd = span.kind == SqlSpan::Comment && part.startsWith(u"--");
    }
    return joined;
}

} // namespace

QString BreakSQLText(const QString &strSQL)
{
    int last = -1;
    const QStringList statements = modDataShape::SplitStatements(strSQL, last);
    QString result;
    for (const QString &statement : statements) {
        if (statement.trimmed().isEmpty())
            continue;
        QString laidOut = joinLines(statement);
        for (const char *keyword : kClauseKeywords) {
            if (const std::optional<QString> broken = BreakBeforeKeyword(laidOut, QString::fromLatin1(keyword)))
                laidOut = *broken;
        }
        if (!result.isEmpty())
            result += rt::vbCrLf + rt::vbCrLf;
        result += laidOut;
    }
    return result;
}

} // namespace modSQLMaipulation
