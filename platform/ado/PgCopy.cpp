#include "platform/ado/PgCopy.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/RowBatch.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace ado {

namespace {

using CellType = RowBatch::CellType;

// Bytes sent to the server at a time while a block is copied.
constexpr qsizetype kCopyChunk = qsizetype(1) << 20;
// Rows COPY refused are halved until a piece holds this many or fewer,
// which are then written one by one: a refused row costs a few copies of
// ever fewer rows, not a whole block written row by row.
constexpr int kRowByRowRows = 64;

// The widest number text: a double's shortest form takes at most 24
// characters, a 64-bit whole number 20.
constexpr qsizetype kNumberRoom = 32;

// A number cell in PostgreSQL's text input form, written at out; returns
// the end of what it wrote. Doubles go in their shortest form that reads
// back the same.
char *numberText(const RowBatch::Cell &cell, char *out)
{
    if (cell.type() == CellType::Integer)
        return std::to_chars(out, out + kNumberRoom, cell.integer()).ptr;
    const double d = cell.real();
    const auto spelled = [out](const char *word) {
        const size_t length = std::strlen(word);
        std::memcpy(out, word, length);
        return out + length;
    };
    if (std::isnan(d))
        return spelled("NaN");
    if (std::isinf(d))
        return spelled(d < 0 ? "-Infinity" : "Infinity");
    return std::to_chars(out, out + kNumberRoom, d).ptr;
}

// A cell's value in PostgreSQL's text input form, appended to out; false
// for NULL. Texts and decimals are their stored UTF-8 bytes.
bool cellText(const RowBatch::Cell &cell, QByteArray &out)
{
    switch (cell.type()) {
    case CellType::Null:
        return false;
    case CellType::False:
    case CellType::True:
        // Read by boolean and number columns alike.
        out += cell.type() == CellType::True ? '1' : '0';
        return true;
    case CellType::Text:
    case CellType::Decimal:
    case CellType::Clock:
        out += cell.payload();
        return true;
    case CellType::Bytes:
        out += "\\x";
        out += cell.payload().toByteArray().toHex();
        return true;
    case CellType::Double:
    case CellType::Integer: {
        char text[kNumberRoom];
        out.append(text, numberText(cell, text) - text);
        return true;
    }
    }
    return false;
}

QString errorText(const PGresult *result, PGconn *connection)
{
    const char *severity = result ? PQresultErrorField(result, PG_DIAG_SEVERITY) : nullptr;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary)
        return QString::fromUtf8(severity ? severity : "ERROR") + QStringLiteral(": ") + QString::fromUtf8(primary);
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

rt::Error failureOf(const PGresult *result, PGconn *connection)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString description = errorText(result, connection);
    if (PQstatus(connection) != CONNECTION_OK)
        return providerError(ErrorNumber::ConnectionLost, description);
    return providerError(odbc::adoNumberFor(QString::fromLatin1(state ? state : ""), description), description);
}

// The ODBC connection string's values that libpq needs, by libpq's names.
QVector<QPair<QByteArray, QByteArray>> libpqParameters(const QString &connectionString, const PgCopyFacts &facts)
{
    static const QRegularExpression pair(QStringLiteral(R"(\s*([^=;]+?)\s*=\s*(\{(?:[^}]|\}\})*\}|[^;]*);?)"));
    QVector<QPair<QByteArray, QByteArray>> out;
    for (auto it = pair.globalMatch(connectionString); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1).toLower();
        QString value = m.captured(2).trimmed();
        if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
            value = value.mid(1, value.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
        QByteArray name;
        if (key == QLatin1String("server") || key == QLatin1String("servername") || key == QLatin1String("host"))
            name = "host";
        else if (key == QLatin1String("port"))
            name = "port";
        else if (key == QLatin1String("pwd") || key == QLatin1String("password"))
            name = "password";
        else if (key == QLatin1String("sslmode"))
            name = "sslmode";
        if (!name.isEmpty() && !value.isEmpty())
            out.append(qMakePair(name, value.toUtf8()));
    }
    // The database and user are the session's own, whatever the string
    // left to a data source's settings.
    out.append({QByteArray("dbname"), facts.database.toUtf8()});
    out.append({QByteArray("user"), facts.user.toUtf8()});
    out.append({QByteArray("client_encoding"), QByteArray("UTF8")});
    out.append({QByteArray("connect_timeout"), QByteArray("15")});
    return out;
}

} // namespace

const QString &PgCopyFacts::query()
{
    static const QString sql = QStringLiteral(
        "SELECT format('%I.%I', n.nspname, c.relname), c.oid::text, current_database()::text, session_user::text, "
        "coalesce(inet_server_port()::text, ''), extract(epoch FROM pg_postmaster_start_time())::text, current_setting('TimeZone'), "
        "current_setting('DateStyle'), current_setting('IntervalStyle'), "
        // Nothing of the session's may be one the second connection waits
        // for or should see: no row written, no lock beyond reading, no
        // role taken on, a table every session sees.
        "CASE WHEN txid_current_if_assigned() IS NULL AND current_user = session_user AND c.relpersistence <> 't' "
        "AND c.relkind IN ('r', 'p') AND NOT EXISTS (SELECT 1 FROM pg_locks l WHERE l.pid = pg_backend_pid() "
        "AND l.relation = c.oid AND l.mode <> 'AccessShareLock') THEN 1 ELSE 0 END, "
        // The server's address, for a connection string that names none.
        "coalesce(host(inet_server_addr()), '') "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = to_regclass(?)");
    return sql;
}

bool PgCopyFacts::read(const QVector<QVariant> &row)
{
    if (row.size() < 11 || row[9].toInt() != 1)
        return false;
    table = row[0].toString();
    tableOid = row[1].toString();
    database = row[2].toString();
    user = row[3].toString();
    port = row[4].toString();
    startedAt = row[5].toString();
    timeZone = row[6].toString();
    dateStyle = row[7].toString();
    intervalStyle = row[8].toString();
    host = row[10].toString();
    return true;
}

PgCopyLoader::~PgCopyLoader()
{
    // Closing the connection rolls back what it has not committed.
    if (m_conn)
        PQfinish(m_conn);
}

std::unique_ptr<PgCopyLoader> PgCopyLoader::open(const QString &odbcConnectionString, const PgCopyFacts &facts,
                                                 const QString &name)
{
    const auto parameters = libpqParameters(odbcConnectionString, facts);
    bool hasHost = false;
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (const auto &p : parameters) {
        hasHost = hasHost || p.first == "host";
        keys.push_back(p.first.constData());
        values.push_back(p.second.constData());
    }
    // A data source names its server in its own settings: the session's
    // address stands in.
    const QByteArray host = facts.host.toUtf8();
    if (!hasHost && host.isEmpty())
        return nullptr;
    if (!hasHost) {
        keys.push_back("host");
        values.push_back(host.constData());
    }
    QByteArray port = facts.port.toUtf8();
    if (!facts.port.isEmpty() && std::none_of(parameters.begin(), parameters.end(),
                                              [](const auto &p) { return p.first == "port"; })) {
        keys.push_back("port");
        values.push_back(port.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *connection = PQconnectdbParams(keys.data(), values.data(), 0);
    std::unique_ptr<PgCopyLoader> loader(new PgCopyLoader(connection));
    if (!connection || PQstatus(connection) != CONNECTION_OK)
        return nullptr;
    const QByteArray startedAt = facts.startedAt.toUtf8();
    const char *checkValues[] = {startedAt.constData()};
    PGresult *same = PQexecParams(connection, "SELECT extract(epoch FROM pg_postmaster_start_time())::text = $1", 1, nullptr,
                                  checkValues, nullptr, nullptr, 0);
    const bool sameServer = PQresultStatus(same) == PGRES_TUPLES_OK && PQntuples(same) == 1
                            && QByteArray(PQgetvalue(same, 0, 0)) == "t";
    PQclear(same);
    if (!sameServer || !loader->run("BEGIN"))
        return nullptr;
    const QByteArray zone = facts.timeZone.toUtf8();
    const QByteArray dates = facts.dateStyle.toUtf8();
    const QByteArray intervals = facts.intervalStyle.toUtf8();
    const char *settings[] = {zone.constData(), dates.constData(), intervals.constData()};
    PGresult *set = PQexecParams(connection,
                                 "SELECT set_config('TimeZone', $1, true), set_config('DateStyle', $2, true), "
                                 "set_config('IntervalStyle', $3, true)",
                                 3, nullptr, settings, nullptr, nullptr, 0);
    const bool settled = PQresultStatus(set) == PGRES_TUPLES_OK;
    PQclear(set);
    if (!settled || !loader->adopt(facts, name))
        return nullptr;
    return loader;
}

bool PgCopyLoader::adopt(const PgCopyFacts &facts, const QString &name)
{
    const QByteArray table = facts.table.toUtf8();
    const char *values[] = {table.constData()};
    PGresult *found = PQexecParams(m_conn, "SELECT to_regclass($1)::oid::text", 1, nullptr, values, nullptr,
                                   nullptr, 0);
    const bool same = PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) == 1
                      && QString::fromUtf8(PQgetvalue(found, 0, 0)) == facts.tableOid;
    PQclear(found);
    if (same)
        m_tables.insert(name, facts.table);
    return same;
}

bool PgCopyLoader::run(const char *sql)
{
    PGresult *result = PQexec(m_conn, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

void PgCopyLoader::throwFailure(const QString &what)
{
    const QString description = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw providerError(ErrorNumber::ConnectionLost, description.isEmpty() ? what : description);
    throw providerError(ErrorNumber::Fail, description.isEmpty() ? what : description);
}

namespace {

// The bytes COPY's text form escapes, and NUL, which it cannot carry.
struct CopySpecials {
    bool special[256] = {};
    constexpr CopySpecials()
    {
        for (const unsigned char ch : {'\\', '\t', '\n', '\r', '\0'})
            special[ch] = true;
    }
};
constexpr CopySpecials kCopySpecials;

// Writes text in COPY's escaped form at out, at most twice its length;
// returns the end of what it wrote, null at a NUL.
char *escapedText(QByteArrayView text, char *out)
{
    const char *run = text.data();
    const char *const end = run + text.size();
    for (const char *p = run; p < end; ++p) {
        const char ch = *p;
        if (!kCopySpecials.special[static_cast<unsigned char>(ch)])
            continue;
        std::memcpy(out, run, size_t(p - run));
        out += p - run;
        run = p + 1;
        if (ch == '\0')
            return nullptr;
        *out++ = '\\';
        *out++ = ch == '\\' ? '\\' : ch == '\t' ? 't' : ch == '\n' ? 'n' : 'r';
    }
    std::memcpy(out, run, size_t(end - run));
    return out + (end - run);
}

} // namespace

bool appendCopyRow(const RowBatch &rows, int row, QByteArray &out)
{
    const qsizetype rowStart = out.size();
    QVarLengthArray<RowBatch::Cell, 32> cells(rows.columnCount());
    rows.rowCells(row, cells.data());
    // The row is written in place into room for it at its longest (every
    // byte escaped, every value at its widest text), then cut to its end.
    qsizetype room = 1;
    for (const RowBatch::Cell &cell : cells)
        room += 1 + 2 * cell.size() + kNumberRoom;
    out.resize(rowStart + room);
    char *p = out.data() + rowStart;
    QByteArray value;
    for (int c = 0; c < rows.columnCount() && p; ++c) {
        if (c > 0)
            *p++ = '\t';
        const RowBatch::Cell &cell = cells[c];
        switch (cell.type()) {
        case CellType::Text:
        case CellType::Decimal:
            p = escapedText(cell.payload(), p);
            break;
        case CellType::Integer:
        case CellType::Double:
            // Nothing in a number needs escaping.
            p = numberText(cell, p);
            break;
        default:
            value.clear();
            if (cellText(cell, value)) {
                p = escapedText(value, p);
            } else {
                *p++ = '\\';
                *p++ = 'N';
            }
        }
    }
    if (!p) {
        out.truncate(rowStart);
        return false;
    }
    *p++ = '\n';
    out.truncate(p - out.constData());
    return true;
}

bool PgCopyLoader::copyBlock(const QString &table, const QStringList &columns, const RowBatch &rows, int first,
                             int end)
{
    const QByteArray sql =
        (QStringLiteral("COPY ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
         + QStringLiteral(") FROM STDIN"))
            .toUtf8();
    PGresult *start = PQexec(m_conn, sql.constData());
    const ExecStatusType started = PQresultStatus(start);
    if (started != PGRES_COPY_IN) {
        const rt::Error error = failureOf(start, m_conn);
        PQclear(start);
        if (error.Number() == ErrorNumber::ConnectionLost)
            throw error;
        return false;
    }
    PQclear(start);
    // The text of the rows goes through one buffer kept from block to
    // block: a fresh one per block was mapped and unmapped each time, which
    // cost more than writing the text into it.
    QByteArray &chunk = m_chunk;
    chunk.resize(0);
    chunk.reserve(kCopyChunk + 4096);
    bool complete = true;
    for (int r = first; r < end; ++r) {
        if (!appendCopyRow(rows, r, chunk)) {
            complete = false;
            break;
        }
        if (chunk.size() >= kCopyChunk) {
            if (PQputCopyData(m_conn, chunk.constData(), int(chunk.size())) != 1)
                throwFailure(QStringLiteral("The rows could not be sent to the database."));
            chunk.resize(0);
        }
    }
    if (complete && !chunk.isEmpty() && PQputCopyData(m_conn, chunk.constData(), int(chunk.size())) != 1)
        throwFailure(QStringLiteral("The rows could not be sent to the database."));
    // A block of very wide rows does not leave its room behind.
    if (chunk.capacity() > 2 * kCopyChunk)
        chunk = QByteArray();
    // A row the text form cannot carry ends the copy as failed; the rows
    // then go one by one and that row is refused by itself.
    if (PQputCopyEnd(m_conn, complete ? nullptr : "a row holds a NUL character") != 1)
        throwFailure(QStringLiteral("The rows could not be sent to the database."));
    bool stored = complete;
    while (PGresult *result = PQgetResult(m_conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            stored = false;
        PQclear(result);
    }
    if (PQstatus(m_conn) != CONNECTION_OK)
        throwFailure(QStringLiteral("The connection to the database was lost."));
    return stored;
}

void PgCopyLoader::rowByRow(const QString &table, const QStringList &columns, const RowBatch &rows, int first,
                            int end, RowWriteResult &result)
{
    QStringList markers;
    for (int c = 1; c <= columns.size(); ++c)
        markers << QStringLiteral("$%1").arg(c);
    const QByteArray sql = (QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                            + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                            + markers.join(QStringLiteral(", ")) + QLatin1Char(')'))
                               .toUtf8();
    std::vector<RowBatch::Cell> cells(size_t(rows.columnCount()));
    std::vector<QByteArray> texts(size_t(rows.columnCount()));
    std::vector<const char *> values(size_t(rows.columnCount()));
    for (int r = first; r < end; ++r) {
        rows.rowCells(r, cells.data());
        bool holdsNul = false;
        for (size_t c = 0; c < cells.size(); ++c) {
            texts[c].clear();
            values[c] = cellText(cells[c], texts[c]) ? texts[c].constData() : nullptr;
            holdsNul = holdsNul || (values[c] && texts[c].contains('\0'));
        }
        if (holdsNul) {
            result.rejected.append({r, ErrorNumber::CantConvertValue,
                                    QStringLiteral("A value of the row holds a NUL character, which PostgreSQL text "
                                                   "cannot store.")});
            continue;
        }
        if (!run("SAVEPOINT qw_copy_row"))
            throwFailure(QStringLiteral("The database refused a savepoint."));
        PGresult *inserted = PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(),
                                          nullptr, nullptr, 0);
        if (PQresultStatus(inserted) == PGRES_COMMAND_OK) {
            ++result.written;
            PQclear(inserted);
        } else {
            const rt::Error error = failureOf(inserted, m_conn);
            PQclear(inserted);
            if (error.Number() == ErrorNumber::ConnectionLost)
                throw error;
            result.rejected.append({r, error.Number(), error.Description()});
            if (!run("ROLLBACK TO SAVEPOINT qw_copy_row"))
                throwFailure(QStringLiteral("The database refused a savepoint."));
        }
        if (!run("RELEASE SAVEPOINT qw_copy_row"))
            throwFailure(QStringLiteral("The database refused a savepoint."));
    }
}

RowWriteResult PgCopyLoader::write(const QString &table, const QStringList &columns, const RowBatch &rows)
{
    RowWriteResult result;
    if (!rows.isEmpty())
        writeRange(table, columns, rows, 0, rows.rowCount(), result);
    return result;
}

void PgCopyLoader::writeRange(const QString &table, const QStringList &columns, const RowBatch &rows, int first,
                              int end, RowWriteResult &result)
{
    if (!run("SAVEPOINT qw_copy_block"))
        throwFailure(QStringLiteral("The database refused a savepoint."));
    if (copyBlock(table, columns, rows, first, end)) {
        if (!run("RELEASE SAVEPOINT qw_copy_block"))
            throwFailure(QStringLiteral("The database refused a savepoint."));
        result.written += end - first;
        return;
    }
    if (!run("ROLLBACK TO SAVEPOINT qw_copy_block") || !run("RELEASE SAVEPOINT qw_copy_block"))
        throwFailure(QStringLiteral("The database refused a savepoint."));
    if (end - first <= kRowByRowRows) {
        rowByRow(table, columns, rows, first, end, result);
        return;
    }
    const int middle = first + (end - first) / 2;
    writeRange(table, columns, rows, first, middle, result);
    writeRange(table, columns, rows, middle, end, result);
}

void PgCopyLoader::commit()
{
    PGresult *result = PQexec(m_conn, "COMMIT");
    // A refused commit comes back as a completed ROLLBACK.
    const bool committed = PQresultStatus(result) == PGRES_COMMAND_OK
                           && QByteArray(PQcmdStatus(result)) == "COMMIT";
    if (!committed) {
        const rt::Error error = PQresultStatus(result) == PGRES_COMMAND_OK
                                    ? providerError(ErrorNumber::Fail,
                                                    QStringLiteral("The database rolled the loaded rows back."))
                                    : failureOf(result, m_conn);
        PQclear(result);
        throw error;
    }
    PQclear(result);
}

} // namespace ado
