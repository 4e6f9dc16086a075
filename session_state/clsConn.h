#pragma once

#include <QString>

// One saved connection.
class clsConn {
public:
    QString Name; // unique in the list without regard to case
    QString Conn; // the ODBC connection string
    QString SQL;  // the last text of the SQL editor on this connection
};
