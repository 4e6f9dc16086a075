// The syntax check's two probes.
#include "editor/modSQLMaipulation_Analysis.h"

#include "sql_text/SqlSpans.h"
#include "sql_text/modDataShape.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dbms.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

namespace modSQLMaipulation {

namespace {

// The derived table's name; without AS, which Oracle refuses there.
const QString kProbeAlias = QStringLiteral("qw_probe");

// The statement without the ";" that ends it (comments and blanks after it
// stay): inside the parentheses of a derived table it would be an error.
QString withoutClosingSemicolon(const QString &statement)
{
    const QList<SqlSpan> spans = scanSql(statement);
    for (qsizetype s = spans.size() - 1; s >= 0; --s) {
        const SqlSpan &span = spans.at(s);
        if (span.kind == SqlSpan::Comment)
            continue;
        if (span.kind == SqlSpan::Quoted)
            return statement;
        for (qsizetype i = span.end - 1; i >= span.begin; --i) {
            const QChar c = statement.at(i);
            if (c.isSpace())
                continue;
            if (c != QLatin1Char(';'))
                return statement;
            QString trimmed = statement;
            trimmed.remove(i, 1);
            return trimmed;
        }
    }
    return statement;
}

// The error text of a step that failed, nothing when it succeeded.
std::optional<QString> failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const rt::Error &e) {
        return e.Description();
    }
    return std::nullopt;
}

void execute(ado::Connection &connection, const QString &sql)
{
    connection.Execute(sql, nullptr, ado::adExecuteNoRecords);
}

// The code of a text with every literal, quoted name and comment standing
// as one blank: words there are data, not SQL.
QString codeOnly(const QString &text)
{
    QString code;
    code.reserve(text.size());
    for (const SqlSpan &span : scanSql(text))
        code += span.kind == SqlSpan::Code ? QStringView(text).mid(span.begin, span.end - span.begin)
                                           : QStringView(u" ");
    return code;
}

QStringList wordsOf(const QString &code)
{
    static const QRegularExpression nonWord(QStringLiteral("[^A-Za-z_]+"));
    return code.toUpper().split(nonWord, Qt::SkipEmptyParts);
}

// Statements that open, end or mark a transaction, by their first word.
bool isTransactionControl(const QStringList &words)
{
    static const QStringList ending = {QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"),
                                       QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"),
                                       QStringLiteral("RELEASE"),  QStringLiteral("ABORT"),
                                       QStringLiteral("END"),      QStringLiteral("SAVE")};
    const QString &first = words.first();
    if (ending.contains(first))
        return true;
    // START TRANSACTION, PREPARE TRANSACTION; a prepared statement is not one.
    return (first == QLatin1String("START") || first == QLatin1String("PREPARE")) && words.size() > 1 &&
           words.at(1) == QLatin1String("TRANSACTION");
}

// The END of IF, LOOP, CASE ... inside a body closes no block.
bool endsInnerConstruct(const QStringList &words)
{
    static const QStringList inner = {QStringLiteral("IF"), QStringLiteral("LOOP"), QStringLiteral("CASE"),
                                      QStringLiteral("WHILE"), QStringLiteral("REPEAT"), QStringLiteral("FOR")};
    return words.size() > 1 && inner.contains(words.at(1));
}

} // namespace

bool HoldsTransactionControl(const QString &statement)
{
    // A body (CREATE TRIGGER ... BEGIN ...; END, a procedure's block) holds
    // statements ended by ";" and closes with an END that commits nothing.
    int openBodies = 0;
    for (const QString &piece : codeOnly(statement).split(QLatin1Char(';'))) {
        const QStringList words = wordsOf(piece);
        if (words.isEmpty())
            continue;
        if (words.first() == QLatin1String("END") && openBodies > 0) {
            if (!endsInnerConstruct(words))
                --openBodies;
            continue;
        }
        if (isTransactionControl(words))
            return true;
        openBodies += int(words.mid(1).count(QStringLiteral("BEGIN")));
    }
    return false;
}

bool RollsBackAlteringStatements(ado::Connection &conn)
{
    // Both undo definitions too; other servers commit DDL on their own.
    const ado::DbmsKind dbms = ado::DbmsKindOf(conn);
    return dbms == ado::DbmsKind::PostgreSQL || dbms == ado::DbmsKind::SQLite;
}

QString ZeroRowProbe(const QString &statement)
{
    return QStringLiteral("SELECT * FROM (") + withoutClosingSemicolon(statement) + QStringLiteral("\r\n) ") +
           kProbeAlias + QStringLiteral(" WHERE 1=0");
}

QString CheckSyntaxSQL(const QString &strSQL)
{
    ado::Connection *conn = modMain::gConn.get();
    if (!conn || failureOf([&] { execute(*conn, QStringLiteral("SET NOEXEC ON")); }))
        return kProbeUnavailable;
    const std::optional<QString> failure = failureOf([&] { execute(*conn, strSQL); });
    if (failureOf([&] { execute(*conn, QStringLiteral("SET NOEXEC OFF")); }))
        return kProbeUnavailable;
    return failure.value_or(QString());
}

QString CheckSyntaxTrans(const QString &strSQL)
{
    ado::Connection *conn = modMain::gConn.get();
    if (!conn)
        return kProbeUnavailable;
    // A rollback undoes only what stayed inside the transaction.
    if (HoldsTransactionControl(strSQL) ||
        (modDataShape::IsAlteringSQL(strSQL) && !RollsBackAlteringStatements(*conn)))
        return kProbeUnavailable;
    if (failureOf([&] { conn->BeginTrans(); }))
        return kProbeUnavailable;
    // Once begun, the transaction is never left open.
    const std::optional<QString> failure = failureOf([&] { execute(*conn, strSQL); });
    if (failureOf([&] { conn->RollbackTrans(); }))
        return kProbeUnavailable;
    return failure.value_or(QString());
}

} // namespace modSQLMaipulation
