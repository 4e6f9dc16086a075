// The syntax check: the no-execute switch and the rolled-back probe of
// databases without a grammar here, and the compile-only check of
// PostgreSQL and SQLite.
#include "editor/modSQLMaipulation_Analysis.h"

#include "sql_text/PostgresParse.h"
#include "sql_text/SqlSpans.h"
#include "sql_text/StatementGrammar.h"
#include "sql_text/modDataShape.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dbms.h"
#include "platform/runtime/Dialogs.h"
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

bool readsGrammar(ado::DbmsKind dbms)
{
    return dbms == ado::DbmsKind::PostgreSQL || dbms == ado::DbmsKind::SQLite;
}

} // namespace

bool HoldsTransactionControl(const QString &statement)
{
    const ado::DbmsKind dbms = sqlgrammar::CurrentDbms();
    if (readsGrammar(dbms)) {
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

bool TransactionInTheWay()
{
    if (modMain::HeldByAnotherTransaction(nullptr))
        return true;
    ado::Connection *conn = modMain::gConn.get();
    if (!conn || ado::DbmsKindOf(*conn) != ado::DbmsKind::PostgreSQL)
        return false;
    // A session that cannot answer is taken as holding one.
    bool open = true;
    try {
        open = conn->UserTransactionOpen();
    } catch (const rt::Error &) {
    }
    if (open)
        rt::MsgBox(QStringLiteral("A transaction is open on this connection (begun with a statement in an SQL "
                                  "window). The syntax check and the execution plan roll back what they do, which "
                                  "would end it: commit or roll back that transaction first, then run this again."),
                   rt::vbOKOnly | rt::vbExclamation, QStringLiteral("SQL"));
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
    if (!conn || readsGrammar(ado::DbmsKindOf(*conn)))
        return kProbeUnavailable;
    // A rollback undoes only what stayed inside the transaction, and a
    // database without a grammar here may commit a definition by itself.
    for (const QString &statement : statements) {
        if (HoldsTransactionControl(statement) || modDataShape::IsAlteringSQL(statement))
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

QString PostgresExplainOf(const QString &statement, const QString &prefix)
{
    const sqlgrammar::PostgresParse parsed = sqlgrammar::ParsePostgres(statement);
    if (!parsed.error.isEmpty() || !parsed.explainable)
        return {};
    // The statement's text ends where its parser says: what follows it
    // inside the EXPLAIN could not become a statement of its own.
    const QString explain = prefix + statement;
    const sqlgrammar::PostgresParse whole = sqlgrammar::ParsePostgres(explain);
    return whole.error.isEmpty() && whole.statements == 1 && whole.firstKind == QLatin1String("ExplainStmt")
               ? explain
               : QString();
}

namespace {

BlockCheck failed(const QString &message)
{
    return {BlockCheck::Verdict::Failed, message};
}

BlockCheck uncheckable()
{
    return {BlockCheck::Verdict::Uncheckable, {}};
}

// The drivers rewrite an ODBC escape ({fn ...}, {d ...}) before the
// database reads the text: where the database's own reader fails on a text
// holding one, the text the driver would send cannot be told.
bool mayHoldEscape(const QString &text)
{
    return text.contains(QLatin1Char('{'));
}

// SQLite's own words for text that is not SQL at all, whatever the schema.
bool isSyntaxMessage(const QString &message)
{
    return message.contains(QLatin1String("syntax error")) || message == QLatin1String("incomplete input") ||
           message.startsWith(QLatin1String("unrecognized token"));
}

BlockCheck checkPostgresBlock(ado::Connection &conn, const QString &block, const sqlgrammar::Reading &reading,
                              CheckState &state)
{
    if (sqlgrammar::DialectHides(block, reading))
        return uncheckable();
    QString unread;
    const QStringList statements = sqlgrammar::Statements(block, reading, &unread);
    if (!unread.isEmpty())
        return failed(unread);
    // What the parser reads is checked by it alone and never sent; what
    // EXPLAIN takes is explained in one read-only transaction, rolled back.
    BlockCheck result;
    QStringList explained;
    for (const QString &statement : statements) {
        const sqlgrammar::PostgresParse parsed = sqlgrammar::ParsePostgres(statement);
        if (!parsed.error.isEmpty()) {
            result = mayHoldEscape(statement) ? uncheckable() : failed(parsed.error);
            break;
        }
        if (parsed.explainable && !state.namesChanged) {
            const QString explain = PostgresExplainOf(statement, QStringLiteral("EXPLAIN "));
            if (explain.isEmpty()) {
                result = uncheckable();
                break;
            }
            explained.append(explain);
        }
        state.namesChanged = state.namesChanged || parsed.definesNames;
    }
    if (explained.isEmpty())
        return result;
    // Explained in order up to the statement the parser stopped at: an
    // error of an earlier statement is the first one.
    try {
        InRolledBackReadOnlyTransaction(conn, [&] {
            for (const QString &explain : std::as_const(explained))
                execute(conn, explain);
        });
    } catch (const rt::Error &e) {
        return failed(e.Description());
    }
    return result;
}

BlockCheck checkSqliteBlock(ado::Connection &conn, const QString &block, CheckState &state)
{
    const QStringList statements = sqlgrammar::Statements(block, ado::DbmsKind::SQLite);
    const QVector<ado::CompiledText> compiled = conn.CompileEach(statements, false);
    if (compiled.size() < statements.size())
        return uncheckable();
    for (const ado::CompiledText &each : compiled) {
        switch (each.outcome) {
        case ado::CompiledText::Outcome::Compiled:
            state.namesChanged = state.namesChanged || each.defines;
            break;
        case ado::CompiledText::Outcome::Failed:
            if ((state.namesChanged && !isSyntaxMessage(each.message)) || mayHoldEscape(block))
                return uncheckable();
            return failed(each.message);
        case ado::CompiledText::Outcome::Refused:
            state.namesChanged = true;
            return uncheckable();
        case ado::CompiledText::Outcome::Unavailable:
            return uncheckable();
        }
    }
    return {};
}

} // namespace

BlockCheck CheckGrammarBlock(const QString &block, const sqlgrammar::Reading &reading, CheckState &state)
{
    ado::Connection *conn = modMain::gConn.get();
    if (!conn)
        return uncheckable();
    return reading.dbms == ado::DbmsKind::PostgreSQL ? checkPostgresBlock(*conn, block, reading, state)
                                                     : checkSqliteBlock(*conn, block, state);
}

} // namespace modSQLMaipulation
