#pragma once

#include "sql_text/StatementGrammar.h"

#include <QStringList>

namespace ado {
class Connection;
}

// Whether running a text may change data, structure, the session or
// anything outside the database: the question before a run, which errs on
// the side of asking.
namespace sqlgrammar {

struct AlteringVerdict {
    // Decided: the run asks.
    bool altering = false;
    // PostgreSQL: the functions the text calls, the operators it applies,
    // the names it may call in attribute notation and the types it casts
    // to, which only the session can vouch for (see PostgresParse).
    QStringList functions;
    QStringList operators;
    QStringList attributes;
    QStringList types;
    bool resolvesTypes = false;
};

// The tests that need no session, cheapest first, stopping at the first
// that asks: the whole-word test over the whole text, literals included;
// the same over each statement of the database's own split of each block
// (so that ";" and tabs part words); a block the reader cannot follow in
// the session's dialect; and on PostgreSQL each block's parse tree (only
// plain reads pass, see PostgresParse). Blocks are the pieces the run
// sends, as SplitStatements cuts the text. Runs on any thread.
AlteringVerdict AlteringWithoutSession(const QString &text, const QStringList &blocks, const Reading &reading);

// The session's word on what those tests leave open, true unless it
// vouches that nothing changes. PostgreSQL: each function called is one of
// pg_catalog's, not volatile (or one that only reads a clock, draws a
// random number or waits), and no function of its name lives in another
// schema; no name after a dot is a function that is not so vouched for; no
// operator applied has a namesake outside pg_catalog; no type cast to lies
// outside pg_catalog or is the target of a cast whose function is not
// vouched for; and where types are resolved, no implicit cast calls such a
// function. SQLite: every statement of every block, compiled on the
// session's own connection and never run, is read-only by SQLite's own
// verdict (see Session::compileEach), or the block's first statement does
// not compile at all, so that it cannot run. Other databases: the word test
// is the whole question.
bool SessionSaysAltering(ado::Connection &conn, const QStringList &blocks, const AlteringVerdict &verdict,
                         const Reading &reading);

} // namespace sqlgrammar
