#pragma once

// Which database product a connection reaches, as its driver names it.

#include <QString>

namespace ado {

class Connection;

enum class DbmsKind { Unknown, PostgreSQL, SQLite, SqlServer, Oracle, MySQL };

// The product behind the name a driver reports (SQL_DBMS_NAME).
DbmsKind DbmsKindOf(const QString &dbmsName);
// The product behind an open connection; Unknown when it is closed or its
// driver does not say. Asks the session each time: a reopened connection
// may reach another product.
DbmsKind DbmsKindOf(Connection &conn);

} // namespace ado
