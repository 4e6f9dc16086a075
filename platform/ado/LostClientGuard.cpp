#include "platform/ado/LostClientGuard.h"

#include "platform/ado/OdbcHandles.h"

namespace ado {

void GuardAgainstLostClient(SQLHDBC connection, DbmsKind dbms)
{
    if (dbms != DbmsKind::PostgreSQL)
        return;
    // One round trip, on any server version: older servers know no such
    // setting and are left alone.
    const QString guard =
        QStringLiteral("SELECT pg_catalog.set_config('client_connection_check_interval', '%1', false) "
                       "WHERE pg_catalog.current_setting('server_version_num')::int >= 140000")
                              .arg(LostClientCheckMs);
    odbc::Statement statement(connection);
    odbc::execDirectText(connection, statement.handle(), guard);
}

} // namespace ado
