#include "platform/ado/PgReader.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcResultReader.h"
#include "platform/ado/ResultBatches.h"
#include "platform/ado/RowBatchBuffer.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

namespace ado {

namespace {

// Rows read between two looks at a cancel.
constexpr int RowsBetweenCancelChecks = 4096;
// The savepoint a read inside a transaction runs under.
constexpr char ReadSavepoint[] = "qw_direct_read";
// The types read otherwise than by their column's kind alone.
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid UuidOid = 2950;
// PostgreSQL's codes for a statement cancelled on request, and for a
// prepared statement that is no longer there (the session's DISCARD ALL).
constexpr char QueryCanceled[] = "57014";
constexpr char NoSuchStatement[] = "26000";

struct ClearResult {
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

bool hasStatus(const Result &result, ExecStatusType status)
{
    return result && PQresultStatus(result.get()) == status;
}

bool runCommand(PGconn *conn, const QByteArray &command)
{
    return hasStatus(Result(PQexec(conn, command.constData())), PGRES_COMMAND_OK);
}

// The driver's words after the database's message for a statement that
// failed as it ran.
constexpr char FailedAsItRan[] = ";\nError while executing the query";

// The database's own error, in the form the driver gives it: severity and
// message, so that a statement fails alike whichever way it ran.
rt::Error errorOf(const PGresult *result, PGconn *conn)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *severity = result ? PQresultErrorField(result, PG_DIAG_SEVERITY) : nullptr;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message;
    if (primary && severity)
        message = QStringLiteral("%1: %2").arg(QString::fromUtf8(severity), QString::fromUtf8(primary))
                  + QLatin1String(FailedAsItRan);
    else if (primary)
        message = QString::fromUtf8(primary) + QLatin1String(FailedAsItRan);
    else
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // A session the server ended, or whose link broke, is lost whatever the
    // reason the server gave, if it gave one.
    if (PQstatus(conn) != CONNECTION_OK)
        return providerError(ErrorNumber::ConnectionLost, message);
    return providerError(odbc::adoNumberFor(QString::fromLatin1(state ? state : ""), message), message);
}

// The savepoint of a read inside a transaction: released with the read's
// own statement once it went well, rolled back to where it failed, so that
// the transaction goes on as the driver's own statement-level savepoint
// leaves it.
class ReadGuard {
public:
    ReadGuard(PGconn *conn, bool set) : m_conn(conn), m_set(set) {}
    // What follows the statement, in the same message, to release it.
    QByteArray releasing() const { return m_set ? QByteArray("\n;RELEASE SAVEPOINT ") + ReadSavepoint : QByteArray(); }
    void released() { m_set = false; }
    void rollBack()
    {
        if (m_set)
            runCommand(m_conn, QByteArray("ROLLBACK TO SAVEPOINT ") + ReadSavepoint + "; RELEASE SAVEPOINT "
                                   + ReadSavepoint);
        m_set = false;
    }

private:
    PGconn *m_conn;
    bool m_set;
};

// The statement parsed and described by the server, nothing run, with the
// savepoint set first inside a transaction, all in one trip.
struct Parsed {
    Result shape;            // null where the server refused the text
    bool savepointSet = false;
};

Parsed parseOnServer(PGconn *conn, const QByteArray &text, bool inTransaction)
{
    Parsed parsed;
    if (!PQenterPipelineMode(conn))
        return parsed;
    const QByteArray savepoint = QByteArray("SAVEPOINT ") + ReadSavepoint;
    if (!inTransaction || PQsendQueryParams(conn, savepoint.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)) {
        if (PQsendPrepare(conn, "", text.constData(), 0, nullptr))
            PQsendDescribePrepared(conn, "");
    }
    PQpipelineSync(conn);
    // Each command's results end with a null; the sync's own ends them all.
    enum { Savepoint, Prepare, Describe, Commands };
    Result results[Commands];
    int command = inTransaction ? Savepoint : Prepare;
    for (int ends = 0; ends <= Commands && PQstatus(conn) == CONNECTION_OK;) {
        Result next(PQgetResult(conn));
        if (!next) {
            ++command;
            ++ends;
            continue;
        }
        if (PQresultStatus(next.get()) == PGRES_PIPELINE_SYNC)
            break;
        if (command < Commands && !results[command])
            results[command] = std::move(next);
    }
    PQexitPipelineMode(conn);
    parsed.savepointSet = inTransaction && hasStatus(results[Savepoint], PGRES_COMMAND_OK);
    if ((parsed.savepointSet || !inTransaction) && hasStatus(results[Prepare], PGRES_COMMAND_OK)
        && hasStatus(results[Describe], PGRES_COMMAND_OK))
        parsed.shape = std::move(results[Describe]);
    return parsed;
}

// A bytea as the server writes it (hex, or the escape form where the
// session's bytea_output asks for it), as its bytes in scratch; false for
// a text of neither form.
bool byteaBytes(const char *text, qsizetype size, std::vector<char> &scratch)
{
    scratch.clear();
    if (size >= 2 && text[0] == '\\' && text[1] == 'x') {
        const QByteArray bytes = QByteArray::fromHex(QByteArray::fromRawData(text + 2, size - 2));
        if (bytes.size() * 2 != size - 2)
            return false;
        scratch.assign(bytes.cbegin(), bytes.cend());
        return true;
    }
    scratch.reserve(size_t(size));
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] != '\\') {
            scratch.push_back(text[i]);
        } else if (i + 1 < size && text[i + 1] == '\\') {
            scratch.push_back('\\');
            ++i;
        } else if (i + 3 < size) {
            const auto octal = [](char c) { return c >= '0' && c <= '7' ? c - '0' : -1; };
            const int a = octal(text[i + 1]), b = octal(text[i + 2]), c = octal(text[i + 3]);
            if (a < 0 || b < 0 || c < 0)
                return false;
            scratch.push_back(char(a * 64 + b * 8 + c));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// What runs on the connection, reachable by a cancel from another thread
// while this lives (PgReader::Running).
class Cancellable {
public:
    Cancellable(PGconn *conn, const PgReader::Running &running)
        : m_cancel(PQgetCancel(conn)), m_running(running)
    {
        if (m_running)
            m_running(m_cancel);
    }
    ~Cancellable()
    {
        if (m_running)
            m_running(nullptr);
        PQfreeCancel(m_cancel);
    }
    Cancellable(const Cancellable &) = delete;
    Cancellable &operator=(const Cancellable &) = delete;
    // Asks the server to stop what runs.
    void cancel() const
    {
        char message[256];
        PQcancel(m_cancel, message, sizeof message);
    }

private:
    PGcancel *m_cancel;
    const PgReader::Running &m_running;
};

struct Column {
    ValueKind kind = ValueKind::Text;
    Oid type = 0;
};

// The cell of one value, from the text the server wrote for it, by its
// column's kind. A text the kind cannot read (a money amount in a column
// the driver calls a double) stays the server's text.
void addValue(RowBatch &batch, const PGresult *result, int column, const Column &c, std::vector<char> &scratch)
{
    if (PQgetisnull(result, 0, column))
        return batch.addNull();
    const char *text = PQgetvalue(result, 0, column);
    const qsizetype size = PQgetlength(result, 0, column);
    switch (c.kind) {
    case ValueKind::Integer: {
        qint64 whole = 0;
        const std::from_chars_result read = std::from_chars(text, text + size, whole);
        if (read.ec == std::errc() && read.ptr == text + size)
            return batch.addInteger(whole);
        break;
    }
    case ValueKind::Bool:
        if (size == 1 && (*text == 't' || *text == 'f'))
            return batch.addBool(*text == 't');
        break;
    case ValueKind::Double: {
        // NaN, Infinity and -Infinity as the server writes them, and the
        // digits it gives a double.
        double real = 0;
        const std::from_chars_result read = std::from_chars(text, text + size, real);
        if (read.ec == std::errc() && read.ptr == text + size)
            return batch.addDouble(real);
        break;
    }
    case ValueKind::Decimal:
        return batch.addDecimal(text, size);
    case ValueKind::Clock:
        return addClockOrText(batch, text, size);
    case ValueKind::Binary:
        if (c.type == ByteaOid && byteaBytes(text, size, scratch))
            return batch.addBytes(scratch.data(), qsizetype(scratch.size()));
        return batch.addBytes(text, size);
    case ValueKind::Text:
        // The forms the driver gives these, kept: a Boolean it calls a text
        // as 1 or 0, a uuid in capitals.
        if (c.type == BoolOid && size == 1)
            return batch.addUtf8(*text == 't' ? "1" : "0", 1);
        if (c.type == UuidOid) {
            scratch.assign(text, text + size);
            for (char &each : scratch) {
                if (each >= 'a' && each <= 'z')
                    each = char(each - 'a' + 'A');
            }
            return batch.addUtf8(scratch.data(), qsizetype(scratch.size()));
        }
        break;
    }
    batch.addUtf8(text, size);
}

// The statement's columns as the driver describes them, prepared by it and
// never run; nothing where the driver finds no result columns.
QVector<ColumnInfo> describedByDriver(SQLHDBC dbc, const QString &sql)
{
    odbc::Statement described(dbc);
    SQLSMALLINT count = 0;
    if (!odbc::succeeded(odbc::prepareText(dbc, described.handle(), sql))
        || !odbc::succeeded(SQLNumResultCols(described.handle(), &count)) || count <= 0)
        return {};
    return odbc::describeResult(dbc, described.handle(), count);
}

} // namespace

bool PgReader::isSessionOf(PGconn *conn, SQLHDBC dbc)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return false;
    odbc::Statement st(dbc);
    const QString sql = QStringLiteral("SELECT pg_catalog.pg_backend_pid()");
    SQLINTEGER pid = 0;
    SQLLEN indicator = 0;
    return odbc::succeeded(odbc::execDirectText(dbc, st.handle(), sql)) && odbc::succeeded(SQLFetch(st.handle()))
           && odbc::succeeded(SQLGetData(st.handle(), 1, SQL_C_SLONG, &pid, sizeof pid, &indicator))
           && indicator != SQL_NULL_DATA && pid == PQbackendPID(conn);
}

bool PgReader::read(PGconn *conn, SQLHDBC dbc, bool autocommit, const QString &sql, RowSink &sink,
                    const std::function<bool()> &cancelled, const Running &running)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return false;
    // Text goes to the server and comes back as UTF-8, as the driver has it.
    const char *encoding = PQparameterStatus(conn, "client_encoding");
    if (!encoding || std::strcmp(encoding, "UTF8") != 0)
        return false;
    // Outside a transaction a statement is one of its own, as the driver
    // runs it in autocommit; in manual commit the driver begins the
    // transaction with the next statement it runs, so it runs this one.
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    const bool inTransaction = status == PQTRANS_INTRANS;
    if (!inTransaction && !(status == PQTRANS_IDLE && autocommit))
        return false;
    const QByteArray text = sql.toUtf8();
    if (text.contains('\0'))
        return false;
    if (cancelled && cancelled())
        throw cancelledError();

    const QVector<ColumnInfo> infos = describedByDriver(dbc, sql);
    if (infos.isEmpty())
        return false;

    const Cancellable cancel(conn, running);

    // The server parses the text, and runs nothing: one statement, without
    // parameters, that returns the rows the driver described.
    const Parsed parsed = parseOnServer(conn, text, inTransaction);
    ReadGuard guard(conn, parsed.savepointSet);
    const PGresult *shape = parsed.shape.get();
    if (!shape || PQnparams(shape) != 0 || PQnfields(shape) != int(infos.size())) {
        guard.rollBack();
        return false;
    }
    std::vector<Column> columns(size_t(infos.size()));
    for (int c = 0; c < infos.size(); ++c)
        columns[size_t(c)] = {valueKindFor(infos[c].type), PQftype(shape, c)};

    // Run as the driver runs a statement without parameters, in one
    // message: statement_timestamp() is then the transaction's own start.
    if (!PQsendQuery(conn, (text + guard.releasing()).constData())) {
        const rt::Error error = errorOf(nullptr, conn);
        guard.rollBack();
        throw error;
    }
    PQsetSingleRowMode(conn);

    const RowBatchBuffer::Filling filling;
    BatchEmitter out(sink, int(columns.size()));
    std::vector<char> scratch;
    bool described = false;
    bool cancelSent = false;
    int sinceCheck = 0;
    Result failure;
    while (PGresult *next = PQgetResult(conn)) {
        Result result(next);
        const ExecStatusType resultStatus = PQresultStatus(next);
        if (resultStatus == PGRES_SINGLE_TUPLE || resultStatus == PGRES_TUPLES_OK) {
            if (failure)
                continue;
            if (!described) {
                sink.columns(infos);
                described = true;
            }
            if (resultStatus == PGRES_TUPLES_OK || PQntuples(next) != 1)
                continue;
            RowBatch &batch = out.batch();
            batch.beginRow();
            for (int c = 0; c < int(columns.size()); ++c)
                addValue(batch, next, c, columns[size_t(c)], scratch);
            out.rowDone();
            if (++sinceCheck == RowsBetweenCancelChecks) {
                sinceCheck = 0;
                if (!cancelSent && cancelled && cancelled()) {
                    cancel.cancel();
                    cancelSent = true;
                }
            }
        } else if (resultStatus == PGRES_FATAL_ERROR || resultStatus == PGRES_BAD_RESPONSE
                   || resultStatus == PGRES_NONFATAL_ERROR) {
            if (!failure)
                failure = std::move(result);
        }
    }
    if (failure || PQstatus(conn) != CONNECTION_OK) {
        const char *state = failure ? PQresultErrorField(failure.get(), PG_DIAG_SQLSTATE) : nullptr;
        const bool wasCancel = state && std::strcmp(state, QueryCanceled) == 0 && cancelled && cancelled();
        const rt::Error error = wasCancel ? cancelledError() : errorOf(failure.get(), conn);
        guard.rollBack();
        throw error;
    }
    if (!described)
        sink.columns(infos);
    guard.released();
    out.flush();
    return true;
}

PgPrepared::Outcome PgPrepared::run(PGconn *conn, const QString &sql, const QVector<QByteArray> &parameters,
                                    const PgReader::Running &running)
{
    std::vector<const char *> values;
    std::vector<int> lengths;
    for (const QByteArray &parameter : parameters) {
        values.push_back(parameter.constData());
        lengths.push_back(int(parameter.size()));
    }
    const Cancellable cancel(conn, running);
    const auto refusal = [conn](const PGresult *result) {
        Outcome refused;
        refused.error = errorOf(result, conn);
        const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        refused.state = QString::fromLatin1(state ? state : "");
        return refused;
    };
    for (int attempt = 0;; ++attempt) {
        if (m_prepared != sql) {
            if (!m_prepared.isEmpty())
                runCommand(conn, "DEALLOCATE " + m_name);
            m_prepared.clear();
            const Result made(PQprepare(conn, m_name.constData(), sql.toUtf8().constData(), 0, nullptr));
            if (!hasStatus(made, PGRES_COMMAND_OK))
                return refusal(made.get());
            m_prepared = sql;
        }
        const Result done(PQexecPrepared(conn, m_name.constData(), int(values.size()), values.data(), lengths.data(),
                                         nullptr, 0));
        if (hasStatus(done, PGRES_COMMAND_OK) || hasStatus(done, PGRES_TUPLES_OK)) {
            Outcome stored;
            const char *count = PQcmdTuples(done.get());
            if (count && *count)
                stored.stored = QByteArray(count).toLongLong();
            return stored;
        }
        Outcome refused = refusal(done.get());
        // Prepared again once where the session let go of it.
        if (refused.state != QLatin1String(NoSuchStatement) || attempt > 0)
            return refused;
        m_prepared.clear();
    }
}

} // namespace ado
