#pragma once

// Compiling without running on a SQLite connection: each statement of a
// text prepared (never stepped) on the connection the driver opened for
// the session, one after the other as SQLite's own tokenizer ends them.
// While it compiles, the connection's authorizer refuses every PRAGMA
// (SQLite applies a flag pragma as it compiles it) and notes what SQLite's
// read-only verdict leaves out: ATTACH and DETACH, and functions that are
// not SQLite's own or that load code.

#include "platform/ado/Session.h"

typedef struct sqlite3 sqlite3;

namespace ado {

QVector<CompiledText> compileOnSqlite(sqlite3 *db, const QStringList &texts, bool stopAtChange);

} // namespace ado
