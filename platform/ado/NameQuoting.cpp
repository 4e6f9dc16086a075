#include "platform/ado/NameQuoting.h"

#include "platform/ado/Session.h"
#include "platform/runtime/Error.h"

#include <QSet>

#include <optional>

namespace ado {

namespace {

// Words standard SQL reserves, with those SQLite and PostgreSQL add: a table
// named after one of them stands unquoted in no statement.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = [] {
        static const char *const list[] = {
            "ABSOLUTE", "ACTION", "ADD", "ALL", "ALLOCATE", "ALTER", "ANALYSE", "ANALYZE", "AND", "ANY", "ARE",
            "ARRAY", "AS", "ASC", "ASSERTION", "AT", "AUTHORIZATION", "AUTOINCREMENT", "AVG", "BEGIN", "BETWEEN",
            "BIT", "BIT_LENGTH", "BOTH", "BY", "CASCADE", "CASCADED", "CASE", "CAST", "CATALOG", "CHAR",
            "CHARACTER", "CHARACTER_LENGTH", "CHAR_LENGTH", "CHECK", "CLOSE", "COALESCE", "COLLATE", "COLLATION",
            "COLUMN", "COMMIT", "CONNECT", "CONNECTION", "CONSTRAINT", "CONSTRAINTS", "CONTINUE", "CONVERT",
            "CORRESPONDING", "COUNT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME",
            "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEALLOCATE", "DEC", "DECIMAL",
            "DECLARE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DESCRIBE", "DESCRIPTOR",
            "DIAGNOSTICS", "DISCONNECT", "DISTINCT", "DO", "DOMAIN", "DOUBLE", "DROP", "ELSE", "END", "END-EXEC",
            "ESCAPE", "EXCEPT", "EXCEPTION", "EXEC", "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE", "FETCH",
            "FIRST", "FLOAT", "FOR", "FOREIGN", "FOUND", "FROM", "FULL", "GET", "GLOBAL", "GO", "GOTO", "GRANT",
            "GROUP", "HAVING", "HOUR", "IDENTITY", "IMMEDIATE", "IN", "INDEX", "INDICATOR", "INITIALLY", "INNER",
            "INPUT", "INSENSITIVE", "INSERT", "INT", "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IS", "ISNULL",
            "ISOLATION", "JOIN", "KEY", "LANGUAGE", "LAST", "LEADING", "LEFT", "LEVEL", "LIKE", "LIMIT", "LOCAL",
            "LOCALTIME", "LOCALTIMESTAMP", "LOWER", "MATCH", "MAX", "MIN", "MINUTE", "MODULE", "MONTH", "NAMES",
            "NATIONAL", "NATURAL", "NCHAR", "NEXT", "NO", "NOT", "NOTNULL", "NULL", "NULLIF", "NUMERIC",
            "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OPTION", "OR", "ORDER", "OUTER", "OUTPUT",
            "OVERLAPS", "PAD", "PARTIAL", "PLACING", "POSITION", "PRECISION", "PREPARE", "PRESERVE", "PRIMARY",
            "PRIOR", "PRIVILEGES", "PROCEDURE", "PUBLIC", "READ", "REAL", "REFERENCES", "REGEXP", "RELATIVE",
            "RESTRICT", "RETURNING", "REVOKE", "RIGHT", "ROLLBACK", "ROWS", "SCHEMA", "SCROLL", "SECOND",
            "SECTION", "SELECT", "SESSION", "SESSION_USER", "SET", "SIZE", "SMALLINT", "SOME", "SPACE", "SQL",
            "SQLCODE", "SQLERROR", "SQLSTATE", "SUBSTRING", "SUM", "SYSTEM_USER", "TABLE", "TEMPORARY", "THEN",
            "TIME", "TIMESTAMP", "TIMEZONE_HOUR", "TIMEZONE_MINUTE", "TO", "TRAILING", "TRANSACTION", "TRANSLATE",
            "TRANSLATION", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPPER", "USAGE", "USER",
            "USING", "VALUE", "VALUES", "VARCHAR", "VARYING", "VIEW", "WHEN", "WHENEVER", "WHERE", "WINDOW",
            "WITH", "WORK", "WRITE", "YEAR", "ZONE",
        };
        QSet<QString> set;
        for (const char *word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// One identifier of an object text from `at`: a quoted one with its inner
// quotes doubled, or a plain one the database reads as written. Its name,
// or nothing when none stands there.
std::optional<QString> identifierAt(const QString &text, qsizetype &at, const NameDialect &dialect)
{
    if (at < text.size() && text.at(at) == QLatin1Char('"')) {
        QString name;
        for (qsizetype i = at + 1; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('"')) {
                name += text.at(i);
                continue;
            }
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                name += QLatin1Char('"');
                ++i;
                continue;
            }
            if (name.isEmpty())
                return std::nullopt;
            at = i + 1;
            return name;
        }
        return std::nullopt;
    }
    qsizetype end = at;
    while (end < text.size() && text.at(end) != QLatin1Char('.'))
        ++end;
    const QString name = text.mid(at, end - at);
    if (!IsPlainName(name, dialect))
        return std::nullopt;
    at = end;
    return name;
}

} // namespace

NameDialect NameDialectFor(const QString &dbmsName, const QString &identifierQuote)
{
    using Q = NameDialect::Quote;
    using F = NameDialect::Fold;
    const auto is = [&](const char *name) { return dbmsName.contains(QLatin1String(name), Qt::CaseInsensitive); };
    if (is("PostgreSQL"))
        return {Q::DoubleQuotes, F::Lower, true};
    if (is("Oracle"))
        return {Q::DoubleQuotes, F::Upper};
    if (is("SQLite"))
        return {Q::DoubleQuotes, F::None};
    if (is("SQL Server") || is("Access") || is("Sybase") || is("Adaptive Server"))
        return {Q::Brackets, F::None};
    if (is("MySQL") || is("MariaDB"))
        return {Q::Backticks, F::None};
    const QString quote = identifierQuote.trimmed();
    if (quote == QLatin1String("\""))
        return {Q::DoubleQuotes, F::None};
    if (quote == QLatin1String("`"))
        return {Q::Backticks, F::None};
    return {};
}

NameDialect NameDialectOf(Session &session)
{
    try {
        return NameDialectFor(session.property(QStringLiteral("DBMS Name")).toString(),
                              session.property(QStringLiteral("Identifier Quote Char")).toString());
    } catch (const rt::Error &) {
        return {};
    }
}

bool IsPlainName(const QString &name, const NameDialect &dialect)
{
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == QLatin1Char('_')))
        return false;
    for (const QChar c : name) {
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('_')))
            return false;
        if (dialect.fold == NameDialect::Fold::Lower && c.isUpper())
            return false;
        if (dialect.fold == NameDialect::Fold::Upper && c.isLower())
            return false;
    }
    return !reservedWords().contains(name.toUpper());
}

QString QuoteIdentifier(const QString &name, const NameDialect &dialect)
{
    if (name.isEmpty() || IsPlainName(name, dialect))
        return name;
    QChar open = QLatin1Char('"');
    QChar close = QLatin1Char('"');
    if (dialect.quote == NameDialect::Quote::Brackets) {
        open = QLatin1Char('[');
        close = QLatin1Char(']');
    } else if (dialect.quote == NameDialect::Quote::Backticks) {
        open = close = QLatin1Char('`');
    }
    QString inner = name;
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

std::optional<ObjectName> ReadObjectText(const QString &text, const NameDialect &dialect)
{
    qsizetype at = 0;
    const std::optional<QString> first = identifierAt(text, at, dialect);
    if (!first)
        return std::nullopt;
    if (at == text.size())
        return ObjectName{QString(), *first};
    if (text.at(at) != QLatin1Char('.'))
        return std::nullopt;
    ++at;
    const std::optional<QString> second = identifierAt(text, at, dialect);
    if (!second || at != text.size())
        return std::nullopt;
    return ObjectName{*first, *second};
}

ObjectName SplitObjectText(const QString &text, const NameDialect &dialect)
{
    if (dialect.schemas)
        if (const std::optional<ObjectName> read = ReadObjectText(text, dialect))
            return *read;
    return {QString(), text};
}

QString QuoteObjectText(const QString &text, const NameDialect &dialect)
{
    const ObjectName object = SplitObjectText(text, dialect);
    const QString name = QuoteIdentifier(object.name, dialect);
    return object.schema.isEmpty() ? name : QuoteIdentifier(object.schema, dialect) + QLatin1Char('.') + name;
}

} // namespace ado
