#include "platform/ado/OdbcSession.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/OdbcCatalog.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcParameters.h"
#include "platform/ado/OdbcResultReader.h"
#include "platform/ado/Dbms.h"
#include "platform/ado/LostClientGuard.h"
#include "platform/ado/PgOpenings.h"
#include "platform/ado/PgReader.h"
#include "platform/ado/SqliteBusyWait.h"
#include "platform/ado/SqliteCompile.h"
#include "platform/ado/SqliteLoader.h"
#include "platform/ado/SqliteReader.h"
#include "platform/ado/TableSink.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <libpq-fe.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <utility>

namespace ado {

using namespace odbc;

OdbcSession::OdbcSession() = default;

OdbcSession::~OdbcSession()
{
    close();
}

namespace {

// Whether connectionString opens the SQLite driver.
bool namesSqliteDriver(const QString &connectionString)
{
    static const QRegularExpression driver(QStringLiteral(R"((?:^|;)\s*Driver\s*=\s*\{?\s*SQLite3\s*\}?\s*(?:;|$))"),
                                           QRegularExpression::CaseInsensitiveOption);
    return driver.match(connectionString).hasMatch();
}

// The SQLite driver copies a whole result at execution unless told to step
// through it as rows are fetched; stepping shows the first rows at once and
// holds one row instead of the whole result. Whether connectionString opens
// that driver stepping, and the string that does: a string that names the
// option keeps its own choice.
bool steppingSqlite(QString &connectionString)
{
    static const QRegularExpression step(QStringLiteral(R"((?:^|;)\s*StepAPI\s*=\s*([^;]*))"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!namesSqliteDriver(connectionString))
        return false;
    const QRegularExpressionMatch named = step.match(connectionString);
    if (named.hasMatch())
        return named.captured(1).trimmed().toInt() != 0;
    if (!connectionString.trimmed().isEmpty() && !connectionString.trimmed().endsWith(QLatin1Char(';')))
        connectionString += QLatin1Char(';');
    connectionString += QStringLiteral("StepAPI=1;");
    return true;
}

} // namespace

namespace {

// A connection of the driver that connectionString names; throws when the
// driver refuses it.
SQLHDBC connectDriver(const QString &connectionString, int loginTimeout)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    odbc::check(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc), SQL_HANDLE_ENV, environment());
    // A driver without a login timeout waits as it always does.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeout)), 0);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    // The SQLite driver takes text whole only narrow (see takesUtf8Narrow):
    // a file whose path holds a character beyond ASCII would otherwise be
    // opened, or made, under a garbled name.
    QByteArray narrow = namesSqliteDriver(connectionString) ? connectionString.toUtf8() : QByteArray();
    const SQLRETURN rc = !narrow.isEmpty()
        ? SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(narrow.data()), SQLSMALLINT(narrow.size()),
                           nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT)
        : SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR *>(wide(connectionString)),
                            SQLSMALLINT(connectionString.size()), out, SQLSMALLINT(std::size(out)), &outLength,
                            SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc)) {
        const rt::Error error = diagnosticError(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw error;
    }
    return dbc;
}

} // namespace

void OdbcSession::open(const QString &given)
{
    close();
    QString connectionString = given;
    const bool stepping = steppingSqlite(connectionString);
    // On SQLite the session waits for another's lock itself, so that a
    // cancel ends the wait (SqliteBusyWait): the driver is opened to wait
    // a moment only, and opened again to wait as it always does where the
    // session cannot reach the driver's connection.
    const bool sqliteDriver = namesSqliteDriver(connectionString);
    // A SQLite driver opens its connection in this call, on this thread.
    SqliteOpenings openings;
    // A PostgreSQL driver opens its libpq connection in this call too.
    PgOpenings pgOpenings;
    SQLHDBC dbc = connectDriver(
        sqliteDriver ? SqliteBusyWait::driverConnectionString(connectionString) : connectionString, loginTimeout());
    sqlite3 *reached = sqliteDriver ? openings.only() : nullptr;
    if (sqliteDriver && !reached) {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        dbc = connectDriver(connectionString, loginTimeout());
    }
    m_dbc = dbc;
    try {
        m_dbms = DbmsKindOf(openProperty(QStringLiteral("DBMS Name")).toString());
    } catch (const rt::Error &) {
        // A driver that does not say gets no product's fast paths.
        m_dbms = DbmsKind::Unknown;
    }
    m_sqliteOpened = m_dbms == DbmsKind::SQLite ? reached : nullptr;
    m_pgOpened = m_dbms == DbmsKind::PostgreSQL ? pgOpenings.only() : nullptr;
    if (reached) {
        const std::lock_guard lock(m_executing.lock);
        m_busyWait = std::make_unique<SqliteBusyWait>(reached, SqliteBusyWait::timeoutMs(connectionString));
    }
    GuardAgainstLostClient(m_dbc, m_dbms);
    m_stepping = stepping;
    m_inTransaction = false;
    m_rowRefusedInTransaction = false;
}

void OdbcSession::close()
{
    if (m_dbc == SQL_NULL_HDBC)
        return;
    m_rowStatement.clear();
    m_valuesStatement.clear();
    m_pgStatement.clear();
    m_pgTypes.clear();
    // Its statement goes before the driver closes the connection.
    m_sqlite.reset();
    {
        const std::lock_guard lock(m_executing.lock);
        m_busyWait.reset();
    }
    m_sqliteOpened = nullptr;
    m_pgOpened = nullptr;
    m_pgConn = nullptr;
    m_pgBlock.forget();
    m_dbms = DbmsKind::Unknown;
    if (m_inTransaction)
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = SQL_NULL_HDBC;
    m_inTransaction = false;
}

bool OdbcSession::isOpen() const
{
    return m_dbc != SQL_NULL_HDBC && !connectionDead();
}

bool OdbcSession::connectionDead() const
{
    // The driver's own knowledge, without a round trip: set once a call
    // found the link to the database broken. A driver that cannot tell
    // counts as alive.
    SQLUINTEGER dead = SQL_CD_FALSE;
    return m_dbc != SQL_NULL_HDBC && succeeded(SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
           && dead == SQL_CD_TRUE;
}

void OdbcSession::requireOpen() const
{
    if (m_dbc == SQL_NULL_HDBC)
        throw closedError();
    if (connectionDead())
        throw connectionLostError();
}

template <typename Step>
auto OdbcSession::guarded(Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const rt::Error &error) {
        // Whatever the driver called it, a failure that broke the link is
        // a lost connection: callers open the session again.
        if (error.Number() != ErrorNumber::ConnectionLost && connectionDead())
            throw providerError(ErrorNumber::ConnectionLost, error.Description());
        // What the driver says of a statement it stopped ("interrupted",
        // "database is locked", ...) is told as what it is.
        if (error.Number() != ErrorNumber::Cancelled && cancelRequested())
            throw cancelledError();
        throw;
    }
}

namespace {

// Whether a stepping driver may step through sql's result as it is read.
// The stepping SQLite driver runs a statement that opens with WITH or
// PRAGMA only as its rows are fetched, so one without result columns would
// never run; only a statement that has result columns, read whole into a
// sink, streams. The statement is prepared on a handle of its own to learn
// its columns: preparing runs nothing.
bool mayStream(SQLHDBC dbc, const QString &sql, EscapeScan scan)
{
    Statement probe(dbc);
    if (scan == EscapeScan::Off)
        turnEscapeScanningOff(probe.handle());
    SQLSMALLINT columns = 0;
    return succeeded(prepareText(dbc, probe.handle(), sql))
           && succeeded(SQLNumResultCols(probe.handle(), &columns)) && columns > 0;
}

// Runs sql on st and reads its first result into sink; st is left to the
// caller to free. A stepping session streams where it may, and otherwise
// asks for a static cursor, under which the driver runs the statement at
// once and holds its result whole.
// Marks a statement as inside the driver's execute for its lifetime; a
// statement whose call was cancelled before it began does not begin.
class Executing {
public:
    Executing(ExecutingStatement &executing, SQLHSTMT statement)
        : m_executing(executing)
    {
        const std::lock_guard lock(m_executing.lock);
        if (m_executing.cancelled)
            throw cancelledError();
        m_executing.handle = statement;
    }
    ~Executing()
    {
        const std::lock_guard lock(m_executing.lock);
        m_executing.handle = SQL_NULL_HSTMT;
    }
    Executing(const Executing &) = delete;
    Executing &operator=(const Executing &) = delete;

private:
    ExecutingStatement &m_executing;
};

ExecuteResult runStatement(Statement &st, SQLHDBC dbc, const QString &sql, const QVector<QVariant> &parameters,
                           RowSink *sink, bool stepping, EscapeScan scan, ExecutingStatement &executing)
{
    ParameterBuffers buffers;
    bindParameters(st.handle(), parameters, buffers);
    if (stepping && !(sink && mayStream(dbc, sql, scan)))
        st.check(SQLSetStmtAttr(st.handle(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    else if (sink && !stepping)
        prepareStatement(dbc, st.handle());

    ExecuteResult result;
    SQLRETURN rc = SQL_ERROR;
    {
        const Executing marked(executing, st.handle());
        rc = execDirectText(dbc, st.handle(), sql);
    }
    // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
    if (rc == SQL_NO_DATA) {
        result.recordsAffected = 0;
        return result;
    }
    st.check(rc);

    SQLSMALLINT columns = 0;
    st.check(SQLNumResultCols(st.handle(), &columns));
    if (columns > 0) {
        result.hasRows = true;
        if (sink)
            readResult(dbc, st.handle(), *sink);
    } else {
        SQLLEN count = -1;
        if (succeeded(SQLRowCount(st.handle(), &count)))
            result.recordsAffected = count;
    }
    // Later results are run and dropped: only the first one is kept.
    for (;;) {
        const SQLRETURN more = SQLMoreResults(st.handle());
        if (more == SQL_NO_DATA)
            break;
        st.check(more);
    }
    return result;
}

} // namespace

void OdbcSession::cancelRunning()
{
    const std::lock_guard lock(m_executing.lock);
    m_executing.cancelled = true;
    // The SQLite driver's cancel waits for the statement it cancels, and
    // frees it under the thread that runs it: SQLite is told directly.
    if (m_busyWait) {
        m_busyWait->cancel();
    } else if (m_executing.pgCancel) {
        char message[256];
        PQcancel(m_executing.pgCancel, message, sizeof message);
    } else if (m_executing.handle != SQL_NULL_HSTMT)
        SQLCancel(m_executing.handle);
}

void OdbcSession::resumeAfterCancel()
{
    const std::lock_guard lock(m_executing.lock);
    m_executing.cancelled = false;
    if (m_busyWait)
        m_busyWait->resume();
}

bool OdbcSession::cancelRequested()
{
    const std::lock_guard lock(m_executing.lock);
    return m_executing.cancelled;
}

SQLRETURN OdbcSession::executePrepared(SQLHSTMT statement)
{
    const Executing marked(m_executing, statement);
    return SQLExecute(statement);
}

ExecuteResult OdbcSession::execute(const QString &sql, const QVector<QVariant> &parameters, RowSink *sink,
                                   EscapeScan scan)
{
    requireOpen();
    // A statement of the session's own may change what a table holds.
    m_pgTypes.clear();
    return guarded([&] {
        if (sink && parameters.isEmpty() && readDirectly(sql, *sink)) {
            ExecuteResult result;
            result.hasRows = true;
            sink->finished(result);
            return result;
        }
        if (!sink && !parameters.isEmpty()) {
            if (const std::optional<qint64> changed = changeOnSqlite(sql, parameters, scan)) {
                ExecuteResult result;
                result.recordsAffected = *changed;
                return result;
            }
        }
        Statement st(m_dbc);
        if (scan == EscapeScan::Off)
            odbc::turnEscapeScanningOff(st.handle());
        const ExecuteResult result = runStatement(st, m_dbc, sql, parameters, sink, m_stepping, scan, m_executing);
        // The sink hears that the result is complete before the statement is
        // freed: a driver that keeps the whole result may take a while to let go.
        if (sink)
            sink->finished(result);
        return result;
    });
}

QVector<ColumnInfo> OdbcSession::describe(const QString &sql, EscapeScan scan)
{
    requireOpen();
    return guarded([&] {
        Statement st(m_dbc);
        if (scan == EscapeScan::Off)
            odbc::turnEscapeScanningOff(st.handle());
        SQLRETURN rc = SQL_ERROR;
        {
            const Executing marked(m_executing, st.handle());
            rc = odbc::execDirectText(m_dbc, st.handle(), sql);
        }
        QVector<ColumnInfo> columns;
        if (rc == SQL_NO_DATA)
            return columns;
        st.check(rc);
        SQLSMALLINT count = 0;
        st.check(SQLNumResultCols(st.handle(), &count));
        // Described as a fetch would describe them; freeing the statement
        // closes its cursor with the rows unread, which on SQLite saves a
        // step of the statement for each probe.
        if (count > 0)
            columns = odbc::describeResult(m_dbc, st.handle(), count);
        return columns;
    });
}

QVector<DescribedResult> OdbcSession::describeEach(const QStringList &statements, EscapeScan scan)
{
    // Outside a transaction SQLite takes the database file's lock and lets
    // it go again for every statement, which costs more than a probe; one
    // transaction around all of them takes it once. SQLite refuses a BEGIN
    // inside a transaction, whoever opened it (the user's own BEGIN too), so
    // one is begun, and rolled back, only where none is open: the probes
    // leave the database and the user's transaction as they found them.
    bool once = false;
    if (m_dbms == DbmsKind::SQLite && !m_inTransaction && statements.size() > 1) {
        try {
            execute(QStringLiteral("BEGIN"), {}, nullptr, EscapeScan::Off);
            once = true;
        } catch (const rt::Error &) {
            // A transaction is open already: the probes run inside it.
        }
    }
    const auto end = qScopeGuard([&] {
        if (once && isOpen()) {
            try {
                execute(QStringLiteral("ROLLBACK"), {}, nullptr, EscapeScan::Off);
            } catch (const rt::Error &) {
            }
        }
    });
    return Session::describeEach(statements, scan);
}

void OdbcSession::openSchema(SchemaKind kind, const QVector<QVariant> &restrictions, RowSink *sink)
{
    requireOpen();
    RowSink *target = sink;
    DiscardSink discard;
    if (!target)
        target = &discard;
    guarded([&] { readSchema(m_dbc, kind, restrictions, *target); });
}

void OdbcSession::beginTrans()
{
    requireOpen();
    if (m_inTransaction)
        throw providerError(ErrorNumber::NotSupported,
                            QStringLiteral("Only one transaction can be active on this session."));
    guarded([&] {
        odbc::check(
            SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
            SQL_HANDLE_DBC, m_dbc);
    });
    m_inTransaction = true;
}

void OdbcSession::endTransaction(SQLSMALLINT completion)
{
    guarded([&] { endOpenTransaction(completion); });
}

void OdbcSession::endOpenTransaction(SQLSMALLINT completion)
{
    m_pgTypes.clear();
    // A lost session ends its transaction with it: the database rolled it back.
    if (m_dbc != SQL_NULL_HDBC && connectionDead())
        m_inTransaction = false;
    requireOpen();
    if (!m_inTransaction)
        throw providerError(ErrorNumber::NotSupported, QStringLiteral("No transaction is active."));
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
    if (!succeeded(rc)) {
        // A commit the database refused (a deferred constraint) ends the
        // transaction all the same: what it held is rolled back, where the
        // database has not done so itself, and the session is back in
        // autocommit, so that later statements are not silently held in a
        // transaction nobody commits.
        const rt::Error error = diagnosticError(SQL_HANDLE_DBC, m_dbc);
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        m_inTransaction = false;
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        throw error;
    }
    m_inTransaction = false;
    odbc::check(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
                SQL_HANDLE_DBC, m_dbc);
    if (m_rowRefusedInTransaction) {
        // The PostgreSQL driver keeps the state of its own savepoint for a
        // statement that failed past the end of the transaction: in the
        // next one it sets none and rolls that whole transaction back at
        // its first refused row. One prepared statement run now, outside
        // any transaction, clears that state; a driver that cannot run it
        // has none to clear.
        m_rowRefusedInTransaction = false;
        Statement probe(m_dbc);
        const QString sql = QStringLiteral("SELECT 1");
        if (succeeded(SQLPrepareW(probe.handle(), const_cast<SQLWCHAR *>(wide(sql)), SQLINTEGER(sql.size()))))
            SQLExecute(probe.handle());
    }
}

void OdbcSession::commitTrans()
{
    endTransaction(SQL_COMMIT);
}

void OdbcSession::rollbackTrans()
{
    endTransaction(SQL_ROLLBACK);
}

RowWriteResult OdbcSession::writeRows(const QString &sql, const RowBatch &rows, const RowTarget &target)
{
    requireOpen();
    return guarded([&] {
        RowWriteResult result;
        if (m_dbms == DbmsKind::PostgreSQL && !target.isEmpty() && target.columns.size() == rows.columnCount()
            && writePgRows(sql, rows, target, result))
            return result;
        return writeOpenRows(sql, rows, target);
    });
}

bool OdbcSession::readDirectly(const QString &sql, RowSink &sink)
{
    if (m_dbms == DbmsKind::SQLite)
        return readOnSqlite(sql, sink);
    if (m_dbms == DbmsKind::PostgreSQL)
        return readOnPostgres(sql, sink);
    return false;
}

PGconn *OdbcSession::pgConnection()
{
    if (m_pgOpened) {
        // The connection is the session's when its server process is the
        // one the driver's statements run in.
        PGconn *opened = std::exchange(m_pgOpened, nullptr);
        if (PgReader::isSessionOf(opened, m_dbc))
            m_pgConn = opened;
    }
    return m_pgConn;
}

PgReader::Running OdbcSession::pgRunning()
{
    return [this](PGcancel *cancel) {
        const std::lock_guard lock(m_executing.lock);
        if (cancel && m_executing.cancelled)
            throw cancelledError();
        m_executing.pgCancel = cancel;
    };
}

bool OdbcSession::readOnPostgres(const QString &sql, RowSink &sink)
{
    if (!pgConnection())
        return false;
    // The read replaces the statement the driver holds prepared without a
    // name, which a kept statement may be: each is prepared again when used.
    const auto forgetPrepared = qScopeGuard([this] {
        m_rowStatement.clear();
        m_valuesStatement.clear();
        m_pgStatement.clear();
    });
    return PgReader::read(m_pgConn, m_dbc, !m_inTransaction, sql, sink, [this] { return cancelRequested(); },
                          pgRunning());
}

std::optional<qint64> OdbcSession::changeOnSqlite(const QString &sql, const QVector<QVariant> &parameters,
                                                  EscapeScan scan)
{
    if (m_dbms != DbmsKind::SQLite || (scan == EscapeScan::Driver && sql.contains(QLatin1Char('{'))))
        return std::nullopt;
    SqliteLoader *loader = sqliteLoader();
    // In a transaction the driver begins SQLite's before it runs its first
    // statement: until it has, the driver runs the statement.
    if (!loader || (m_inTransaction && sqlite3_get_autocommit(loader->connection())))
        return std::nullopt;
    if (cancelRequested())
        throw cancelledError();
    try {
        return loader->run(sql, parameters);
    } catch (const rt::Error &) {
        // A cancel interrupts SQLite (SqliteBusyWait).
        if (cancelRequested())
            throw cancelledError();
        throw;
    }
}

bool OdbcSession::readOnSqlite(const QString &sql, RowSink &sink)
{
    SqliteLoader *loader = sqliteLoader();
    if (!loader)
        return false;
    // In a transaction the driver begins SQLite's before it runs its first
    // statement: until it has, the driver runs the statement.
    if (m_inTransaction && sqlite3_get_autocommit(loader->connection()))
        return false;
    // A cancel interrupts SQLite (SqliteBusyWait) and is seen between rows.
    if (cancelRequested())
        throw cancelledError();
    return SqliteReader::read(loader->connection(), m_dbc, sql, sink, [this] { return cancelRequested(); });
}

QVector<CompiledText> OdbcSession::compileEach(const QStringList &texts, bool stopAtChange)
{
    requireOpen();
    return guarded([&] {
        SqliteLoader *sqlite = m_dbms == DbmsKind::SQLite ? sqliteLoader() : nullptr;
        return sqlite ? compileOnSqlite(sqlite->connection(), texts, stopAtChange)
                      : Session::compileEach(texts, stopAtChange);
    });
}

SqliteLoader *OdbcSession::sqliteLoader()
{
    if (!m_sqliteOpened)
        return m_sqlite.get();
    auto loader = std::make_unique<SqliteLoader>(std::exchange(m_sqliteOpened, nullptr));
    // The connection is the session's when the driver names the same file
    // for its main database.
    TableSink sink;
    try {
        execute(QStringLiteral("PRAGMA database_list"), {}, &sink, EscapeScan::Off);
    } catch (const rt::Error &) {
        if (!isOpen())
            throw;
    }
    for (const QVector<QVariant> &row : std::as_const(sink.table)) {
        if (row.size() >= 3 && row[1].toString() == QLatin1String("main")
            && row[2].toString() == loader->fileName()) {
            m_sqlite = std::move(loader);
            break;
        }
    }
    return m_sqlite.get();
}

QVariant OdbcSession::property(const QString &name)
{
    requireOpen();
    return guarded([&] { return openProperty(name); });
}

QVariant OdbcSession::openProperty(const QString &name)
{
    struct InfoName {
        const char *name;
        SQLUSMALLINT info;
    };
    static const InfoName texts[] = {
        {"DBMS Name", SQL_DBMS_NAME},
        {"DBMS Version", SQL_DBMS_VER},
        {"Current Catalog", SQL_DATABASE_NAME},
        {"Data Source Name", SQL_DATA_SOURCE_NAME},
        {"Driver Name", SQL_DRIVER_NAME},
        {"Driver Version", SQL_DRIVER_VER},
        {"User Name", SQL_USER_NAME},
        {"Server Name", SQL_SERVER_NAME},
        {"Identifier Quote Char", SQL_IDENTIFIER_QUOTE_CHAR},
        {"Search Pattern Escape", SQL_SEARCH_PATTERN_ESCAPE},
    };
    for (const InfoName &entry : texts) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0)
            continue;
        SQLWCHAR buffer[512] = {};
        SQLSMALLINT length = 0;
        if (!succeeded(SQLGetInfoW(m_dbc, entry.info, buffer, sizeof buffer, &length)))
            return {};
        return fromWide(buffer);
    }
    if (name.compare(QLatin1String(kUserTransactionProperty), Qt::CaseInsensitive) == 0)
        return userTransactionOpen();
    if (name.compare(QLatin1String(kRowWritesProperty), Qt::CaseInsensitive) == 0)
        return QStringLiteral("blocks=%1 arrays=%2 halvings=%3 rows=%4")
            .arg(m_rowWrites.blocks)
            .arg(m_rowWrites.arrays)
            .arg(m_rowWrites.halvings)
            .arg(m_rowWrites.rows);
    if (name.compare(QLatin1String("Transaction DDL"), Qt::CaseInsensitive) == 0) {
        SQLUSMALLINT value = 0;
        if (!succeeded(SQLGetInfoW(m_dbc, SQL_TXN_CAPABLE, &value, sizeof value, nullptr)))
            return {};
        return int(value);
    }
    return {};
}

bool OdbcSession::userTransactionOpen()
{
    // beginTrans's own transaction is not the user's.
    if (m_inTransaction)
        return false;
    if (m_dbms == DbmsKind::PostgreSQL) {
        // Outside a transaction block every statement is a transaction of
        // its own and starts it; inside one the transaction began earlier.
        // A block that failed refuses the question, and is open all the same.
        try {
            TableSink sink;
            execute(QStringLiteral("SELECT pg_catalog.transaction_timestamp() <> pg_catalog.statement_timestamp()"), {},
                    &sink, EscapeScan::Off);
            return sink.table.value(0).value(0).toBool();
        } catch (const rt::Error &) {
            if (!isOpen())
                throw;
            return true;
        }
    }
    if (m_dbms == DbmsKind::SQLite) {
        if (SqliteLoader *direct = sqliteLoader())
            return direct->inTransaction();
        // The driver's own SQLite is out of reach: SQLite refuses a BEGIN
        // inside a transaction, and one begun here is rolled back at once.
        try {
            execute(QStringLiteral("BEGIN"), {}, nullptr, EscapeScan::Off);
        } catch (const rt::Error &) {
            if (!isOpen())
                throw;
            return true;
        }
        execute(QStringLiteral("ROLLBACK"), {}, nullptr, EscapeScan::Off);
        return false;
    }
    return false;
}

std::unique_ptr<Session> makeOdbcSession()
{
    return std::make_unique<OdbcSession>();
}

} // namespace ado
