#include "platform/ado/Dbms.h"

#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"

namespace ado {

DbmsKind DbmsKindOf(const QString &dbmsName)
{
    const auto names = [&](const char *product) {
        return dbmsName.contains(QLatin1String(product), Qt::CaseInsensitive);
    };
    if (names("PostgreSQL"))
        return DbmsKind::PostgreSQL;
    if (names("SQLite"))
        return DbmsKind::SQLite;
    if (names("Oracle"))
        return DbmsKind::Oracle;
    if (names("MySQL") || names("MariaDB"))
        return DbmsKind::MySQL;
    if (names("Microsoft SQL Server"))
        return DbmsKind::SqlServer;
    return DbmsKind::Unknown;
}

DbmsKind DbmsKindOf(Connection &conn)
{
    if (conn.State() != adStateOpen)
        return DbmsKind::Unknown;
    try {
        return DbmsKindOf(conn.session().property(QStringLiteral("DBMS Name")).toString());
    } catch (const rt::Error &) {
        return DbmsKind::Unknown;
    }
}

} // namespace ado
