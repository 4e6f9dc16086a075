#pragma once

// Error checks of the benchmarks' raw ODBC floors: a failed call throws with
// the driver's first diagnostic record.

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>

namespace bench {

inline std::string odbcDiagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRecA(type, handle, 1, state, &native, text, sizeof text, &len)))
        return reinterpret_cast<const char *>(text);
    return "ODBC call failed";
}

// SQL_NO_DATA is an answer, not a failure.
inline void odbcCheck(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw std::runtime_error(odbcDiagnostics(type, handle));
}

} // namespace bench
