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

// A function the session cannot vouch for: one outside pg_catalog, or a
// volatile one (but for pg_catalog's own that only read a clock, draw a
// random number or wait). `p` is its pg_proc row.
const char *const kUnvouchedFunction =
    "(p.pronamespace <> 'pg_catalog'::pg_catalog.regnamespace OR (p.provolatile = 'v' "
    "AND p.proname <> ALL (ARRAY['random', 'clock_timestamp', 'timeofday', 'pg_sleep', "
    "'pg_sleep_for', 'pg_sleep_until', 'gen_random_uuid']::pg_catalog.name[])))";

// The routes by which PostgreSQL would call a function that the session
// cannot vouch for, counted by one catalogue query:
// - a function called by a name no function has yet, or that names an
//   unvouched function (which the search path may pick);
// - a name after a dot that names an unvouched function (attribute
//   notation calls a function of one composite argument so);
// - an operator with a namesake outside pg_catalog, whatever its
//   function's volatility (an extension's operators ask too);
// - a type cast to that lies outside pg_catalog (a domain's check, a
//   composite or another cast's target), or a pg_catalog type that an
//   unvouched function casts to;
// - where the text resolves types, an implicit cast by an unvouched
//   function.
// Every function the query itself calls is named with pg_catalog, so that
// a schema before it on the search path cannot stand in.
QString unvouchedQuery(bool resolvesTypes)
{
    const QString unvouched = QLatin1String(kUnvouchedFunction);
    QString sql = QStringLiteral(
        "SELECT (SELECT pg_catalog.count(*) FROM pg_catalog.json_array_elements_text(?::pg_catalog.json) AS f(name) "
        "WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_proc p WHERE p.proname = f.name) "
        "OR EXISTS (SELECT 1 FROM pg_catalog.pg_proc p WHERE p.proname = f.name AND %1)) "
        "+ (SELECT pg_catalog.count(*) FROM pg_catalog.json_array_elements_text(?::pg_catalog.json) AS a(name) "
        "WHERE EXISTS (SELECT 1 FROM pg_catalog.pg_proc p WHERE p.proname = a.name AND %1)) "
        "+ (SELECT pg_catalog.count(*) FROM pg_catalog.json_array_elements_text(?::pg_catalog.json) AS o(name) "
        "JOIN pg_catalog.pg_operator op ON op.oprname = o.name "
        "WHERE op.oprnamespace <> 'pg_catalog'::pg_catalog.regnamespace) "
        "+ (SELECT pg_catalog.count(*) FROM pg_catalog.json_array_elements_text(?::pg_catalog.json) AS t(name) "
        "WHERE EXISTS (SELECT 1 FROM pg_catalog.pg_type ty WHERE ty.typname = t.name "
        "AND ty.typnamespace <> 'pg_catalog'::pg_catalog.regnamespace) "
        "OR EXISTS (SELECT 1 FROM pg_catalog.pg_cast c JOIN pg_catalog.pg_type ty ON ty.oid = c.casttarget "
        "JOIN pg_catalog.pg_proc p ON p.oid = c.castfunc WHERE ty.typname = t.name AND %1))")
                      .arg(unvouched);
    if (resolvesTypes)
        sql += QStringLiteral(" + (SELECT pg_catalog.count(*) FROM pg_catalog.pg_cast c "
                              "JOIN pg_catalog.pg_proc p ON p.oid = c.castfunc WHERE c.castcontext = 'i' AND %1)")
                   .arg(unvouched);
    return sql;
}

bool postgresRoutesMayAlter(ado::Connection &conn, const AlteringVerdict &verdict)
{
    if (verdict.functions.isEmpty() && verdict.operators.isEmpty() && verdict.attributes.isEmpty() &&
        verdict.types.isEmpty() && !verdict.resolvesTypes)
        return false;
    const auto json = [](const QStringList &list) {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
    };
    try {
        const ado::RecordsetPtr unvouched =
            conn.Execute(unvouchedQuery(verdict.resolvesTypes),
                         QVector<QVariant>{json(verdict.functions), json(verdict.attributes),
                                           json(verdict.operators), json(verdict.types)});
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
        verdict.attributes += parse.attributes;
        verdict.types += parse.types;
        verdict.resolvesTypes = verdict.resolvesTypes || parse.resolvesTypes;
    }
    for (QStringList *names : {&verdict.functions, &verdict.operators, &verdict.attributes, &verdict.types})
        names->removeDuplicates();
    return verdict;
}

bool SessionSaysAltering(ado::Connection &conn, const QStringList &blocks, const AlteringVerdict &verdict,
                         const Reading &reading)
{
    if (verdict.altering)
        return true;
    switch (reading.dbms) {
    case ado::DbmsKind::PostgreSQL:
        return postgresRoutesMayAlter(conn, verdict);
    case ado::DbmsKind::SQLite:
        return !blocks.isEmpty() && sqliteBlocksMayAlter(conn, blocks);
    default:
        return false;
    }
}

} // namespace sqlgrammar
