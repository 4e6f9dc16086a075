#include "OdbcFloor.h"
#include "bench/support/OdbcCheck.h"

#include <QElapsedTimer>

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <vector>

namespace {

// Rows per fetch and bytes per bound text cell.
constexpr SQLULEN kRowArraySize = 1000;
constexpr SQLLEN kCellBytes = 256;

} // namespace

qint64 fetchIntoBoundBuffers(const QString &connectionString, const QString &sql, double *seconds,
                             const std::function<bool(const BoundBlock &)> &onBlock)
{
    QElapsedTimer clock;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    qint64 rows = 0;
    try {
        const QByteArray cs = connectionString.toUtf8();
        bench::odbcCheck(SQLDriverConnectA(dbc, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(cs.constData())),
                                SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc);
        clock.start();
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        const QByteArray text = sql.toUtf8();
        bench::odbcCheck(SQLExecDirectA(stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(text.constData())), SQL_NTS),
              SQL_HANDLE_STMT, stmt);
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        SQLULEN fetched = 0;
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowArraySize), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        std::vector<std::vector<char>> buffers;
        std::vector<std::vector<long>> lengths;
        static_assert(sizeof(long) == sizeof(SQLLEN));
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            buffers.emplace_back(size_t(kRowArraySize * kCellBytes));
            lengths.emplace_back(size_t(kRowArraySize));
        }
        for (SQLUSMALLINT c = 0; c < SQLUSMALLINT(columns); ++c)
            bench::odbcCheck(SQLBindCol(stmt, c + 1, SQL_C_CHAR, buffers[c].data(), kCellBytes,
                                        reinterpret_cast<SQLLEN *>(lengths[c].data())),
                             SQL_HANDLE_STMT, stmt);
        for (;;) {
            const SQLRETURN rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA)
                break;
            bench::odbcCheck(rc, SQL_HANDLE_STMT, stmt);
            rows += qint64(fetched);
            if (onBlock && !onBlock(BoundBlock{qint64(fetched), kCellBytes, &buffers, &lengths, clock.nsecsElapsed()}))
                break;
        }
    } catch (...) {
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (seconds)
        *seconds = clock.nsecsElapsed() / 1e9;
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return rows;
}
