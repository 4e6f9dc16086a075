#include "sql_text/StatementGrammar.h"

#include "sql_text/GrammarReaders.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"

namespace sqlgrammar {

namespace {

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

void appendSpan(QList<SqlSpan> &spans, qsizetype begin, qsizetype end, SqlSpan::Kind kind)
{
    if (end <= begin)
        return;
    const bool joins = kind == SqlSpan::Code || kind == SqlSpan::Body;
    if (joins && !spans.isEmpty() && spans.last().kind == kind && spans.last().end == begin) {
        spans.last().end = end;
        return;
    }
    spans.append({begin, end, kind});
}

void appendStatement(QStringList &statements, const QString &piece, const Reading &reading)
{
    const QString trimmed = piece.trimmed();
    if (!CodeOnly(trimmed, reading).trimmed().isEmpty())
        statements.append(trimmed);
}

ado::DbmsKind CurrentDbms()
{
    return modMain::gConn ? ado::DbmsKindOf(*modMain::gConn) : ado::DbmsKind::Unknown;
}

Reading SessionReading(ado::Connection &conn)
{
    Reading reading(ado::DbmsKindOf(conn));
    if (reading.dbms != ado::DbmsKind::PostgreSQL)
        return reading;
    // Until the session says otherwise, it may read backslashes either way
    // and its text in any encoding.
    reading.standardStrings = false;
    reading.backslashQuote = false;
    reading.utf8 = false;
    try {
        const ado::RecordsetPtr settings = conn.Execute(
            QStringLiteral("SELECT pg_catalog.current_setting('standard_conforming_strings'), "
                           "pg_catalog.current_setting('backslash_quote'), "
                           "pg_catalog.current_setting('client_encoding')"));
        reading.standardStrings = settings->Fields().Item(0).Value().toString() == QLatin1String("on");
        reading.backslashQuote = settings->Fields().Item(1).Value().toString() != QLatin1String("off");
        // The server shows the encoding by its own name, whatever alias set it.
        reading.utf8 = settings->Fields().Item(2).Value().toString() == QLatin1String("UTF8");
    } catch (const rt::Error &) {
    }
    return reading;
}

bool DialectHides(const QString &text, const Reading &reading)
{
    return reading.dbms == ado::DbmsKind::PostgreSQL && postgresDialectHides(text, reading);
}

QList<SqlSpan> Spans(const QString &text, const Reading &reading, QString *error)
{
    if (error)
        error->clear();
    switch (reading.dbms) {
    case ado::DbmsKind::PostgreSQL:
        return postgresSpans(text, reading, error);
    case ado::DbmsKind::SQLite:
        return sqliteSpans(text);
    default:
        return scanSql(text);
    }
}

QString CodeOnly(const QString &text, const Reading &reading)
{
    QString code;
    code.reserve(text.size());
    for (const SqlSpan &span : Spans(text, reading)) {
        const bool isCode = span.kind == SqlSpan::Code || span.kind == SqlSpan::Body;
        code += isCode ? QStringView(text).mid(span.begin, span.end - span.begin) : QStringView(u" ");
    }
    return code;
}

QStringList Statements(const QString &text, const Reading &reading, QString *error)
{
    if (error)
        error->clear();
    switch (reading.dbms) {
    case ado::DbmsKind::PostgreSQL:
        return postgresStatements(text, reading, error);
    case ado::DbmsKind::SQLite:
        return sqliteStatements(text);
    default: {
        QStringList statements;
        appendStatement(statements, text, reading);
        return statements;
    }
    }
}

bool IsTransactionControl(const QString &statement, const Reading &reading)
{
    const ado::DbmsKind dbms = reading.dbms;
    const QStringList words = leadingWords(CodeOnly(statement, reading), 2);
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
