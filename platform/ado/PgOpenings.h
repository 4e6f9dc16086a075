#pragma once

// The PostgreSQL connection the driver opens for a session. The PostgreSQL
// ODBC driver talks to the server through libpq, the same library this
// process links: libpq's connect call, as the driver makes it, is defined
// in this library too (PgOpenings.cpp), hands the call on to libpq's own
// and tells the listener of the calling thread which connection libpq made,
// where it stands. A session then reads on exactly the connection, the
// transaction and the settings its driver uses (PgReader.h). Where the
// connect call is not heard (a driver that carries its own libpq), the
// driver reads as before.

#include "platform/ado/DriverOpenings.h"

typedef struct pg_conn PGconn;

namespace ado {

using PgOpenings = DriverOpenings<PGconn>;

} // namespace ado
