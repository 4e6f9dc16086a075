#include "sql_text/AlteringVerdict.h"

#include "sql_text/PostgresParse.h"
#include "sql_text/modDataShape.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sqlgrammar {

namespace {

// The whole-word test with every blank-like character (a tab, a form
// feed) standing as a blank, as the database's lexer reads it.
bool holdsAlteringWord(const QString &statement)
{
    QString spaced = statement;
    for (QChar &c : spaced) {
        if (c.isSpace() && c != u'\r' && c != u'\n')
            c = u' ';
    }
    return modDataShape::IsAlteringSQL(spaced);
}

// The functions PostgreSQL would call that the session cannot vouch for:
// a name no function has yet, a volatile one (but for pg_catalog's own that
// only read a clock, draw a random number or wait), or one that also names
// a function outside pg_catalog (which the search path may pick); and an
// operator outside pg_catalog whose function is volatile (only a volatile
// function may change data; an extension's operators are not; an operator
// no one defined is refused before anything runs).
bool postgresFunctionsMayAlter(ado::Connection &conn, const QStringList &functions, const QStringList &operators)
{
    if (functions.isEmpty() && operators.isEmpty())
        return false;
    const auto json = [](const QStringList &list) {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
    };
    try {
        const ado::RecordsetPtr unvouched = conn.Execute(
            QStringLiteral("SELECT (SELECT count(*) FROM json_array_elements_text(?::json) AS f(name) "
                           "WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p WHERE p.proname = f.name) "
                           "OR EXISTS (SELECT 1 FROM pg_catalog.pg_proc p WHERE p.proname = f.name "
                           "AND (p.pronamespace <> 'pg_catalog'::regnamespace OR (p.provolatile = 'v' "
                           "AND p.proname <> ALL (ARRAY['random', 'clock_timestamp', 'timeofday', 'pg_sleep', "
                           "'pg_sleep_for', 'pg_sleep_until', 'gen_random_uuid']))))) "
                           "+ (SELECT count(*) FROM json_array_elements_text(?::json) AS o(name) "
                           "JOIN pg_catalog.pg_operator op ON op.oprname = o.name "
                           "JOIN pg_catalog.pg_proc p ON p.oid = op.oprcode "
                           "WHERE op.oprnamespace <> 'pg_catalog'::regnamespace AND p.provolatile = 'v')"),
            QVector<QVariant>{json(functions), json(operators)});
        return unvouched->Fields().Item(0).Value().toLongLong() != 0;
    } catch (const rt::Error &) {
        return true; // a session that cannot say vouches for nothing
    }
}

bool sqliteBlocksMayAlter(ado::Connection &conn, const QStringList &blocks)
{
    QVector<ado::CompiledText> compiled;
    try {
        compiled = conn.CompileEach(blocks, true);
    } catch (const rt::Error &) {
        return true;
    }
    if (compiled.size() < blocks.size())
        return true;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ado::CompiledText &each = compiled.at(i);
        if (each.outcome == ado::CompiledText::Outcome::Compiled && each.readOnly)
            continue;
        // A block SQLite cannot compile fails when the driver compiles it the
        // same way, before anything runs; the driver rewrites an ODBC escape
        // ({fn ...}) first, which this compile cannot follow.
        if (each.failsBeforeRunning && !blocks.at(i).contains(QLatin1Char('{')))
            continue;
        return true;
    }
    return false;
}

} // namespace

AlteringVerdict AlteringWithoutSession(const QString &text, const QStringList &blocks, const Reading &reading)
{
    AlteringVerdict verdict;
    verdict.altering = modDataShape::IsAlteringSQL(text);
    for (qsizetype b = 0; !verdict.altering && b < blocks.size(); ++b) {
        QString unread;
        const QStringList statements = Statements(blocks.at(b), reading, &unread);
        verdict.altering = !unread.isEmpty();
        for (qsizetype s = 0; !verdict.altering && s < statements.size(); ++s)
            verdict.altering = holdsAlteringWord(statements.at(s));
    }
    if (reading.dbms != ado::DbmsKind::PostgreSQL)
        return verdict;
    for (qsizetype b = 0; !verdict.altering && b < blocks.size(); ++b) {
        const PostgresParse parse = ParsePostgres(blocks.at(b));
        verdict.altering = !parse.error.isEmpty() || !parse.readOnly;
        verdict.functions += parse.functions;
        verdict.operators += parse.operators;
    }
    verdict.functions.removeDuplicates();
    verdict.operators.removeDuplicates();
    return verdict;
}

bool SessionSaysAltering(ado::Connection &conn, const QStringList &blocks, const AlteringVerdict &verdict,
                         const Reading &reading)
{
    if (verdict.altering)
        return true;
    switch (reading.dbms) {
    case ado::DbmsKind::PostgreSQL:
        return postgresFunctionsMayAlter(conn, verdict.functions, verdict.operators);
    case ado::DbmsKind::SQLite:
        return !blocks.isEmpty() && sqliteBlocksMayAlter(conn, blocks);
    default:
        return false;
    }
}

} // namespace sqlgrammar
