#pragma once

// A floor written straight on the driver manager, apart from the program's
// data layer: a connection of its own, statements run and their rows
// fetched and dropped, a table's columns read from a zero-row probe.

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

    // The names of the tables of one type ("TABLE", "VIEW"), of one schema
    // when given.
    QStringList tables(const QString &type, const QString &schema = QString())
    {
        const std::u16string t = type.toStdU16String(), s = schema.toStdU16String();
        odbcCheck(SQLTablesW(m_st, nullptr, 0,
                             schema.isEmpty() ? nullptr : const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(s.c_str())),
                             schema.isEmpty() ? 0 : SQL_NTS, nullptr, 0,
                             const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(t.c_str())), SQL_NTS),
                  SQL_HANDLE_STMT, m_st);
        QStringList names;
        SQLWCHAR name[256];
        SQLLEN length = 0;
        SQLRETURN rc;
        while (SQL_SUCCEEDED(rc = SQLFetch(m_st))) {
            SQLGetData(m_st, 3, SQL_C_WCHAR, name, sizeof name, &length);
            if (length >= 0)
                names << QString::fromUtf16(reinterpret_cast<const char16_t *>(name), qsizetype(length / 2));
        }
        odbcCheck(rc, SQL_HANDLE_STMT, m_st);
        SQLFreeStmt(m_st, SQL_CLOSE);
        return names;
    }

    // The column names of a table, from a probe that returns no rows.
    QStringList columns(const QString &qualifiedTable)
    {
        execute(QStringLiteral("SELECT * FROM %1 WHERE 0=1").arg(qualifiedTable));
        SQLSMALLINT count = 0;
        SQLNumResultCols(m_st, &count);
        QStringList names;
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
            SQLWCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeColW(m_st, c, name, 256, &nameLength, &type, &size, &digits, &nullable);
            names << QString::fromUtf16(reinterpret_cast<const char16_t *>(name), nameLength);
        }
        SQLFreeStmt(m_st, SQL_CLOSE);
        return names;
    }

    // A name as both SQLite and PostgreSQL read it.
    static QString quoted(const QString &name)
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }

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
