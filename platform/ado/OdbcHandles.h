#pragma once

// Small helpers over the ODBC C API: the process's environment handle, owned
// statement handles, text conversion to and from the driver's wide strings,
// and turning a failed call into an rt::Error with the driver's message.

#include <QString>
#include <sql.h>
#include <sqlext.h>

#include "platform/runtime/Error.h"

namespace ado::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16 units");

// Lets the driver read the statement's text as written, with no escape
// sequences replaced. A driver that does not offer it (SQLite's) reads the
// text as before: names reach it quoted, and it keeps quoted text as it is.
inline void turnEscapeScanningOff(SQLHSTMT statement)
{
    SQLSetStmtAttr(statement, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);
}

// The one ODBC environment of the process (ODBC 3 behaviour).
SQLHENV environment();

// Whether the connection's driver hands out narrow text as the database's
// UTF-8 whatever the locale: the SQLite driver hands out the database's own
// UTF-8, and the PostgreSQL Unicode driver passes on what the server sends.
// Such text can be bound narrow, sparing a conversion to UTF-16 and back.
bool narrowTextIsDatabaseUtf8(SQLHDBC connection);

// Whether text reaches the connection's driver whole only through the
// driver's narrow calls, as UTF-8. The SQLite driver has no wide calls: the
// driver manager narrows wide text for it through UCS-2 into the locale's
// character set, which garbles every character beyond the basic plane (and
// every one beyond ASCII under a locale that is not UTF-8), and it widens
// the names that driver gives out byte by byte.
bool takesUtf8Narrow(SQLHDBC connection);

// Runs or prepares sql on statement, its text handed over as the
// connection's driver takes it whole.
SQLRETURN execDirectText(SQLHDBC connection, SQLHSTMT statement, const QString &sql);
SQLRETURN prepareText(SQLHDBC connection, SQLHSTMT statement, const QString &sql);

inline const SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}
inline QString fromWide(const SQLWCHAR *text, qsizetype length = -1)
{
    return length < 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text))
                      : QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The first diagnostic record of a handle, mapped to an ADO-style number.
rt::Error diagnosticError(SQLSMALLINT handleType, SQLHANDLE handle);
// The ADO-style number for an SQLSTATE and message.
long adoNumberFor(const QString &sqlState, const QString &message);

// Throws the handle's diagnostic when rc reports a failure.
inline void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (!succeeded(rc) && rc != SQL_NO_DATA)
        throw diagnosticError(handleType, handle);
}

// An allocated statement handle, freed on scope exit.
class Statement {
public:
    explicit Statement(SQLHDBC connection);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    SQLHSTMT handle() const { return m_handle; }
    void check(SQLRETURN rc) const { odbc::check(rc, SQL_HANDLE_STMT, m_handle); }

private:
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
};

} // namespace ado::odbc
