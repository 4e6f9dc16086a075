#pragma once

// A floor written straight on the driver manager, apart from the program's
// data layer: a connection of its own, statements run and their rows
// fetched and dropped.

#include "bench/support/OdbcCheck.h"

#include <QString>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace bench {

class RawOdbc {
public:
    explicit RawOdbc(const QString &connectionString)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        const QByteArray cs = connectionString.toUtf8();
        odbcCheck(SQLDriverConnectA(m_dbc, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(cs.constData())),
                                    SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
                  SQL_HANDLE_DBC, m_dbc);
        odbcCheck(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_st), SQL_HANDLE_DBC, m_dbc);
    }
    ~RawOdbc()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, m_st);
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    RawOdbc(const RawOdbc &) = delete;
    RawOdbc &operator=(const RawOdbc &) = delete;

    // Runs a statement and fetches its rows as text, one by one; the rows.
    qint64 rows(const QString &sql)
    {
        execute(sql);
        SQLSMALLINT columns = 0;
        SQLNumResultCols(m_st, &columns);
        qint64 count = 0;
        SQLRETURN rc;
        char cell[512];
        SQLLEN length = 0;
        while (SQL_SUCCEEDED(rc = SQLFetch(m_st))) {
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c)
                SQLGetData(m_st, c, SQL_C_CHAR, cell, sizeof cell, &length);
            ++count;
        }
        odbcCheck(rc, SQL_HANDLE_STMT, m_st);
        SQLFreeStmt(m_st, SQL_CLOSE);
        return count;
    }

    // Every column of every table (and view, when asked) in one catalogue
    // query, the fastest way the database names them: of pgSchema on
    // PostgreSQL, of the main database on SQLite when pgSchema is empty.
    // The rows, one a column.
    qint64 everyColumn(const QString &pgSchema, bool withViews)
    {
        if (!pgSchema.isEmpty())
            return rows(QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a "
                                       "JOIN pg_class c ON c.oid = a.attrelid "
                                       "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                       "WHERE n.nspname = '%1' AND a.attnum > 0 AND NOT a.attisdropped "
                                       "AND c.relkind IN ('r', 'p'%2) ORDER BY c.relname, a.attnum")
                            .arg(pgSchema, withViews ? QStringLiteral(", 'v'") : QString()));
        return rows(QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                   "WHERE m.type IN ('table'%1) AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                   "ORDER BY m.name, p.cid")
                        .arg(withViews ? QStringLiteral(", 'view'") : QString()));
    }

    // The connection, for statements of the caller's own.
    SQLHDBC connection() const { return m_dbc; }

private:
    void execute(const QString &sql)
    {
        const std::u16string text = sql.toStdU16String();
        odbcCheck(SQLExecDirectW(m_st, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(text.c_str())), SQL_NTS),
                  SQL_HANDLE_STMT, m_st);
    }

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    SQLHSTMT m_st = SQL_NULL_HSTMT;
};

} // namespace bench
