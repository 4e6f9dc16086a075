#pragma once

// The database's own guard for a session whose client has gone. A process
// that holds a session may die in the middle of a statement (killed, or its
// program killed with it); PostgreSQL then goes on with the statement, and
// commits it, until it next writes to the client. Told to look for its
// client while a statement runs (client_connection_check_interval,
// PostgreSQL 14 and later), the server abandons the statement, and rolls
// back what the session had open, within that interval of the client's end.

#include "platform/ado/Dbms.h"

#include <sql.h>

namespace ado {

// How often the server looks whether the client is still there.
inline constexpr int LostClientCheckMs = 1000;

// Sets the guard on a session just connected; a database that has no such
// guard, or refuses it, is left as it is.
void GuardAgainstLostClient(SQLHDBC connection, DbmsKind dbms);

} // namespace ado
