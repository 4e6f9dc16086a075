#include "platform/ado/OdbcHandles.h"

#include "platform/ado/AdoErrors.h"

#include <QRegularExpression>
#include <mutex>

namespace ado::odbc {

SQLHENV environment()
{
    static SQLHENV env = SQL_NULL_HENV;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            return;
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    });
    if (env == SQL_NULL_HENV)
        throw providerError(ErrorNumber::Fail, QStringLiteral("The ODBC driver manager cannot be initialised."));
    return env;
}

long adoNumberFor(const QString &sqlState, const QString &message)
{
    if (sqlState.startsWith(QLatin1String("28"))
        || (sqlState.startsWith(QLatin1String("08")) && message.contains(QLatin1String("password"), Qt::CaseInsensitive)))
        return ErrorNumber::LoginFailed;
    // Communication failures, and PostgreSQL's ends of a session by its server.
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P0")))
        return ErrorNumber::ConnectionLost;
    if (sqlState == QLatin1String("42S02") || sqlState == QLatin1String("42P01"))
        return ErrorNumber::TableNotFound;
    if (sqlState.startsWith(QLatin1String("42")) || sqlState.startsWith(QLatin1String("37")))
        return ErrorNumber::ErrorsInCommand;
    if (sqlState.startsWith(QLatin1String("23")))
        return ErrorNumber::IntegrityViolation;
    if (sqlState.startsWith(QLatin1String("22")) || sqlState == QLatin1String("07006"))
        return ErrorNumber::CantConvertValue;
    // SQLite reports every failed statement under the general state.
    if (sqlState == QLatin1String("HY000") && message.contains(QLatin1String("syntax error"), Qt::CaseInsensitive))
        return ErrorNumber::ErrorsInCommand;
    if (sqlState == QLatin1String("HY000") && message.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
        return ErrorNumber::TableNotFound;
    return ErrorNumber::Fail;
}

rt::Error diagnosticError(SQLSMALLINT handleType, SQLHANDLE handle)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLWCHAR buffer[1024];
    QString message;
    QString firstState;
    // The driver may queue several records; the user sees them all, the number
    // follows the first.
    for (SQLSMALLINT record = 1;; ++record) {
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, buffer,
                                            SQLSMALLINT(std::size(buffer)), &length);
        if (!succeeded(rc))
            break;
        const QString text = fromWide(buffer, qMin<qsizetype>(length, std::size(buffer) - 1)).trimmed();
        if (record == 1)
            firstState = fromWide(state, 5);
        if (!text.isEmpty() && !message.contains(text))
            message += (message.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    }
    if (message.isEmpty())
        message = QStringLiteral("The ODBC driver reported a failure without a message.");
    return providerError(adoNumberFor(firstState, message), message);
}

Statement::Statement(SQLHDBC connection)
{
    odbc::check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_handle), SQL_HANDLE_DBC, connection);
}

Statement::~Statement()
{
    if (m_handle != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
}

namespace {

// The file of the connection's driver, as "libsqlite3odbc-0.9998.so" or
// "psqlodbcw.so"; empty when there is no connection.
QString driverFile(SQLHDBC connection)
{
    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (connection == SQL_NULL_HDBC || !succeeded(SQLGetInfoW(connection, SQL_DRIVER_NAME, name, sizeof name, &length)))
        return {};
    return fromWide(name).section(QLatin1Char('/'), -1);
}

} // namespace

bool narrowTextIsDatabaseUtf8(SQLHDBC connection)
{
    static const QRegularExpression utf8Drivers(QStringLiteral("^(lib)?(sqlite3odbc|psqlodbcw)([.-]|$)"));
    return utf8Drivers.match(driverFile(connection)).hasMatch();
}

bool takesUtf8Narrow(SQLHDBC connection)
{
    static const QRegularExpression narrowOnly(QStringLiteral("^(lib)?sqlite3odbc([.-]|$)"));
    return narrowOnly.match(driverFile(connection)).hasMatch();
}

SQLRETURN execDirectText(SQLHDBC connection, SQLHSTMT statement, const QString &sql)
{
    if (takesUtf8Narrow(connection)) {
        QByteArray text = sql.toUtf8();
        return SQLExecDirect(statement, reinterpret_cast<SQLCHAR *>(text.data()), SQLINTEGER(text.size()));
    }
    return SQLExecDirectW(statement, const_cast<SQLWCHAR *>(wide(sql)), SQLINTEGER(sql.size()));
}

SQLRETURN prepareText(SQLHDBC connection, SQLHSTMT statement, const QString &sql)
{
    if (takesUtf8Narrow(connection)) {
        QByteArray text = sql.toUtf8();
        return SQLPrepare(statement, reinterpret_cast<SQLCHAR *>(text.data()), SQLINTEGER(text.size()));
    }
    return SQLPrepareW(statement, const_cast<SQLWCHAR *>(wide(sql)), SQLINTEGER(sql.size()));
}

} // namespace ado::odbc
