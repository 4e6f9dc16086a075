// The syntax check's two probes.
#include "editor/modSQLMaipulation_Analysis.h"

#include "sql_text/SqlSpans.h"
#include "sql_text/StatementGrammar.h"
#include "sql_text/modDataShape.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dbms.h"
#include "platform/runtime/Error.h"
#include "session_state/modMain.h"

#include <QRegularExpression>

#include <algorithm>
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
    const QList<SqlSpan> spans = sqlgrammar::Spans(statement, sqlgrammar::CurrentDbms());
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

QStringList wordsOf(const QString &code)
{
    static const QRegularExpression nonWord(QStringLiteral("[^A-Za-z_]+"));
    return code.toUpper().split(nonWord, Qt::SkipEmptyParts);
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
    const ado::DbmsKind dbms = sqlgrammar::CurrentDbms();
    if (dbms == ado::DbmsKind::PostgreSQL || dbms == ado::DbmsKind::SQLite) {
        // The database's own statement ends: a function body is a literal
        // there, and a trigger's BEGIN ... END one statement.
        QString unread;
        const QStringList statements = sqlgrammar::Statements(statement, dbms, &unread);
        if (!unread.isEmpty())
            return true; // what cannot be read cannot be vouched for
        return std::any_of(statements.cbegin(), statements.cend(),
                           [dbms](const QString &each) { return sqlgrammar::IsTransactionControl(each, dbms); });
    }
    // Elsewhere a body (CREATE TRIGGER ... BEGIN ...; END, a procedure's
    // block) holds statements ended by ";" and closes with an END that
    // commits nothing.
    int openBodies = 0;
    for (const QString &piece : sqlgrammar::CodeOnly(statement, dbms).split(QLatin1Char(';'))) {
        const QStringList words = wordsOf(piece);
        if (words.isEmpty())
            continue;
        if (words.first() == QLatin1String("END") && openBodies > 0) {
            if (!endsInnerConstruct(words))
                --openBodies;
            continue;
        }
        if (sqlgrammar::IsTransactionControl(piece, dbms))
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

bool TransactionInTheWay()
{
    if (modMain::HeldByAnotherTransaction(nullptr))
        return true;
    ado::Connection *conn = modMain::gConn.get();
    if (!conn || ado::DbmsKindOf(*conn) != ado::DbmsKind::PostgreSQL)
        return false;
    // Outside a transaction block every statement is a transaction of its
    // own and starts it; inside one the transaction began earlier. A block
    // that failed refuses the question, and is open all the same.
    bool open = true;
    try {
        const ado::RecordsetPtr answer =
            conn->Execute(QStringLiteral("SELECT transaction_timestamp() <> statement_timestamp()"));
        open = answer->Fields().Item(0).Value().toBool();
    } catch (const rt::Error &) {
    }
    if (open)
        modMain::TellTransactionHeld();
    return open;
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
    return CheckSyntaxTrans(QStringList{strSQL});
}

QString CheckSyntaxTrans(const QStringList &statements)
{
    ado::Connection *conn = modMain::gConn.get();
    if (!conn)
        return kProbeUnavailable;
    // A rollback undoes only what stayed inside the transaction.
    for (const QString &statement : statements) {
        if (HoldsTransactionControl(statement) ||
            (modDataShape::IsAlteringSQL(statement) && !RollsBackAlteringStatements(*conn)))
            return kProbeUnavailable;
    }
    if (failureOf([&] { conn->BeginTrans(); }))
        return kProbeUnavailable;
    // One statement per call, so that what one of them hides is never run
    // as a statement of its own. Once begun, the transaction is never left
    // open.
    std::optional<QString> failure;
    for (const QString &statement : statements) {
        failure = failureOf([&] { execute(*conn, statement); });
        if (failure)
            break;
    }
    if (failureOf([&] { conn->RollbackTrans(); }))
        return kProbeUnavailable;
    return failure.value_or(QString());
}

} // namespace modSQLMaipulation
