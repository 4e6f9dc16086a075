#include "platform/ado/OdbcSession.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcParameters.h"
#include "platform/ado/Dbms.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/SqliteLoader.h"
#include "platform/ado/TableSink.h"

#include <QBitArray>
#include <QStringDecoder>
#include <QStringList>

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <optional>
#include <vector>

// Bulk writing, always on the session's own connection and in its own
// transaction. PostgreSQL takes a block as one statement over one text
// parameter a column (PgRowBlocks.h), the next block's parameters built while
// the database writes the last; a block it refuses is undone to a savepoint
// and halved, down to single rows, so that a few refused rows among many
// cost a few statements each; a single row refused for a value is written
// again without the values the database refuses. Elsewhere one prepared
// statement runs with the block's values bound column by column as
// parameter arrays (SQLite takes a block on the driver's own connection).
// Drivers report a failing array poorly (one keeps the rows before the bad
// one and drops the rest, another drops the whole array, neither fills a
// status array worth reading), so a block that fails, or stores fewer rows
// than it holds, is undone to a savepoint and written again row by row,
// each row under a savepoint of its own so that a failing row leaves the
// transaction usable on every database.

namespace ado {

using namespace odbc;

namespace {

constexpr char16_t kBlockSavepoint[] = u"qw_block";
constexpr char16_t kRowSavepoint[] = u"qw_row";
// Longer texts go as long data, which drivers accept for any length.
constexpr qsizetype kLongTextLength = 4000;

using CellType = RowBatch::CellType;

enum class Kind { Null, Bool, Integer, Double, Text, Bytes, Mixed };

Kind kindOf(CellType type)
{
    switch (type) {
    case CellType::Null:
        return Kind::Null;
    case CellType::False:
    case CellType::True:
        return Kind::Bool;
    case CellType::Integer:
        return Kind::Integer;
    case CellType::Double:
        return Kind::Double;
    case CellType::Text:
    case CellType::Decimal:
    case CellType::Clock:
        return Kind::Text;
    case CellType::Bytes:
        return Kind::Bytes;
    }
    return Kind::Mixed;
}

// One column's array of values in the driver's C form.
struct ColumnArray {
    Kind kind = Kind::Null;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    SQLLEN width = 1; // bytes per element
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

template <typename T>
void put(ColumnArray &column, int row, const T &value)
{
    std::memcpy(column.data.data() + size_t(row) * size_t(column.width), &value, sizeof value);
    column.indicators[size_t(row)] = sizeof value;
}

// Builds the arrays of a block; false when a column holds values of more
// than one kind, which a single binding cannot carry.
bool buildArrays(const RowBatch &rows, std::vector<ColumnArray> &columns)
{
    const int rowCount = rows.rowCount();
    columns.assign(size_t(rows.columnCount()), ColumnArray());
    for (int c = 0; c < rows.columnCount(); ++c) {
        ColumnArray &column = columns[size_t(c)];
        qsizetype longest = 1;
        for (int r = 0; r < rowCount; ++r) {
            const Kind kind = kindOf(rows.cellType(r, c));
            if (kind == Kind::Null)
                continue;
            if (column.kind != Kind::Null && column.kind != kind)
                return false;
            column.kind = kind;
            if (kind == Kind::Text)
                longest = qMax(longest, rows.value(r, c).toString().size());
            else if (kind == Kind::Bytes)
                longest = qMax(longest, rows.value(r, c).toByteArray().size());
        }
        switch (column.kind) {
        case Kind::Null:
        case Kind::Mixed:
            break;
        case Kind::Bool:
            column.cType = SQL_C_BIT;
            column.sqlType = SQL_BIT;
            break;
        case Kind::Integer:
            column.cType = SQL_C_SBIGINT;
            column.sqlType = SQL_BIGINT;
            column.columnSize = 19;
            column.width = sizeof(SQLBIGINT);
            break;
        case Kind::Double:
            column.cType = SQL_C_DOUBLE;
            column.sqlType = SQL_DOUBLE;
            column.columnSize = 15;
            column.width = sizeof(double);
            break;
        case Kind::Text:
            column.cType = SQL_C_WCHAR;
            column.sqlType = longest > kLongTextLength ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            column.columnSize = SQLULEN(longest);
            column.width = SQLLEN((longest + 1) * 2);
            break;
        case Kind::Bytes:
            column.cType = SQL_C_BINARY;
            column.sqlType = longest > kLongTextLength ? SQL_LONGVARBINARY : SQL_VARBINARY;
            column.columnSize = SQLULEN(longest);
            column.width = SQLLEN(longest);
            break;
        }
        column.data.assign(size_t(column.width) * size_t(qMax(rowCount, 1)), 0);
        column.indicators.assign(size_t(qMax(rowCount, 1)), SQL_NULL_DATA);
        for (int r = 0; r < rowCount; ++r) {
            if (rows.isNull(r, c))
                continue;
            const QVariant value = rows.value(r, c);
            switch (column.kind) {
            case Kind::Null:
            case Kind::Mixed:
                break;
            case Kind::Bool:
                put(column, r, SQLCHAR(value.toBool() ? 1 : 0));
                break;
            case Kind::Integer:
                put(column, r, SQLBIGINT(value.toLongLong()));
                break;
            case Kind::Double:
                put(column, r, value.toDouble());
                break;
            case Kind::Text: {
                const QString text = value.toString();
                std::memcpy(column.data.data() + size_t(r) * size_t(column.width), text.utf16(),
                            size_t(text.size()) * 2);
                column.indicators[size_t(r)] = SQLLEN(text.size() * 2);
                break;
            }
            case Kind::Bytes: {
                const QByteArray bytes = value.toByteArray();
                std::memcpy(column.data.data() + size_t(r) * size_t(column.width), bytes.constData(),
                            size_t(bytes.size()));
                column.indicators[size_t(r)] = SQLLEN(bytes.size());
                break;
            }
            }
        }
    }
    return true;
}

void runDirect(SQLHDBC dbc, const QString &sql)
{
    Statement st(dbc);
    st.check(execDirectText(dbc, st.handle(), sql));
}

QString savepointSql(const char *verb, const char16_t *name)
{
    return QLatin1String(verb) + QLatin1Char(' ') + QString::fromUtf16(name);
}

// Rows one multi-row INSERT carries: enough to make the statement's own
// cost small, within SQLite's limit of 32,766 markers.
constexpr int kValuesRows = 1000;
constexpr int kMostMarkers = 32766;

// The INSERT of rows rows of target's columns as one VALUES list.
QString valuesSql(const RowTarget &target, int rows)
{
    const QString row = QLatin1Char('(') + QStringList(target.columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO ") + target.table + QStringLiteral(" (")
                  + target.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    sql.reserve(sql.size() + rows * (row.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            sql += QLatin1Char(',');
        sql += row;
    }
    return sql;
}

// Runs the prepared statement once over the bound arrays; true when every
// row was stored.
bool writeArrays(SQLHSTMT st, const RowBatch &rows, std::vector<ColumnArray> &columns)
{
    SQLSetStmtAttr(st, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLULEN processed = 0;
    SQLSetStmtAttr(st, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(rows.rowCount())), 0);
    for (size_t c = 0; c < columns.size(); ++c) {
        ColumnArray &column = columns[c];
        check(SQLBindParameter(st, SQLUSMALLINT(c + 1), SQL_PARAM_INPUT, column.cType, column.sqlType,
                               column.columnSize, column.digits, column.data.data(), column.width,
                               column.indicators.data()),
              SQL_HANDLE_STMT, st);
    }
    const SQLRETURN rc = SQLExecute(st);
    bool stored = succeeded(rc);
    if (stored) {
        // Every result of the array in turn; any failing one fails the block.
        for (;;) {
            const SQLRETURN more = SQLMoreResults(st);
            if (more == SQL_NO_DATA)
                break;
            if (!succeeded(more)) {
                stored = false;
                break;
            }
        }
    }
    SQLFreeStmt(st, SQL_CLOSE);
    SQLSetStmtAttr(st, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
    SQLFreeStmt(st, SQL_RESET_PARAMS);
    return stored && processed == SQLULEN(rows.rowCount());
}

// The rows a statement that ran stored, as the database reports them;
// fallback where the driver does not say.
qint64 rowsStored(SQLHSTMT st, qint64 fallback)
{
    SQLLEN count = -1;
    if (!succeeded(SQLRowCount(st, &count)) || count < 0)
        return fallback;
    return qint64(count);
}

} // namespace

void OdbcSession::KeptStatement::clear()
{
    statement.reset();
    sql.clear();
}

SQLHSTMT OdbcSession::keepPrepared(KeptStatement &kept, const QString &sql, bool throwRefusal)
{
    if (kept.statement && kept.sql == sql)
        return kept.statement->handle();
    kept.clear();
    auto prepared = std::make_unique<Statement>(m_dbc);
    // The statements are the program's own, built from the table's names.
    odbc::turnEscapeScanningOff(prepared->handle());
    const SQLRETURN rc = odbc::prepareText(m_dbc, prepared->handle(), sql);
    if (!succeeded(rc)) {
        if (throwRefusal)
            prepared->check(rc);
        return SQL_NULL_HSTMT;
    }
    kept.statement = std::move(prepared);
    kept.sql = sql;
    return kept.statement->handle();
}

bool OdbcSession::writeValues(const RowTarget &target, const RowBatch &rows, qint64 &stored)
{
    stored = 0;
    const int perStatement = qMax(1, qMin(kValuesRows, kMostMarkers / int(qMax<qsizetype>(1, target.columns.size()))));
    QVector<QVariant> values;
    for (int first = 0; first < rows.rowCount(); first += perStatement) {
        const int count = qMin(perStatement, rows.rowCount() - first);
        const SQLHSTMT st = keepPrepared(m_valuesStatement, valuesSql(target, count), false);
        if (st == SQL_NULL_HSTMT)
            return false;
        values.resize(qsizetype(count) * rows.columnCount());
        qsizetype at = 0;
        for (int r = first; r < first + count; ++r) {
            for (int c = 0; c < rows.columnCount(); ++c)
                values[at++] = rows.value(r, c);
        }
        ParameterBuffers buffers;
        bindParameters(st, values, buffers);
        const SQLRETURN rc = SQLExecute(st);
        if (succeeded(rc))
            stored += rowsStored(st, count);
        SQLFreeStmt(st, SQL_CLOSE);
        SQLFreeStmt(st, SQL_RESET_PARAMS);
        if (!succeeded(rc) && rc != SQL_NO_DATA)
            return false;
    }
    return true;
}

RowWriteResult OdbcSession::writeOpenRows(const QString &sql, const RowBatch &rows, const RowTarget &target)
{
    RowWriteResult result;
    if (rows.isEmpty())
        return result;
    const SQLHSTMT st = keepPrepared(m_rowStatement, sql, true);

    // A savepoint guards the block only inside a transaction; outside one
    // every row commits by itself, so the rows go one by one.
    // SQLite stores a multi-row VALUES list much faster than the driver
    // runs an array of parameter rows.
    if (m_inTransaction && rows.rowCount() > 1 && !target.isEmpty() && target.columns.size() == rows.columnCount()
        && m_dbms == DbmsKind::SQLite) {
        runDirect(m_dbc, savepointSql("SAVEPOINT", kBlockSavepoint));
        SqliteLoader *direct = sqliteLoader();
        const SqliteLoader::Outcome outcome = direct ? direct->write(target, rows) : SqliteLoader::Outcome::NotTaken;
        qint64 stored = outcome == SqliteLoader::Outcome::Written ? direct->stored() : 0;
        if (outcome == SqliteLoader::Outcome::Written
            || (outcome == SqliteLoader::Outcome::NotTaken && writeValues(target, rows, stored))) {
            runDirect(m_dbc, savepointSql("RELEASE SAVEPOINT", kBlockSavepoint));
            ++m_rowWrites.blocks;
            result.written = stored;
            return result;
        }
        runDirect(m_dbc, savepointSql("ROLLBACK TO SAVEPOINT", kBlockSavepoint));
        runDirect(m_dbc, savepointSql("RELEASE SAVEPOINT", kBlockSavepoint));
    } else if (m_inTransaction && rows.rowCount() > 1) {
        std::vector<ColumnArray> columns;
        if (buildArrays(rows, columns)) {
            runDirect(m_dbc, savepointSql("SAVEPOINT", kBlockSavepoint));
            ++m_rowWrites.arrays;
            if (writeArrays(st, rows, columns)) {
                runDirect(m_dbc, savepointSql("RELEASE SAVEPOINT", kBlockSavepoint));
                result.written = rows.rowCount();
                return result;
            }
            m_rowRefusedInTransaction = true;
            runDirect(m_dbc, savepointSql("ROLLBACK TO SAVEPOINT", kBlockSavepoint));
            runDirect(m_dbc, savepointSql("RELEASE SAVEPOINT", kBlockSavepoint));
        }
    }
    const bool guarded = m_inTransaction;

    QVector<QVariant> values(rows.columnCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < rows.columnCount(); ++c)
            values[c] = rows.value(r, c);
        if (guarded)
            runDirect(m_dbc, savepointSql("SAVEPOINT", kRowSavepoint));
        ParameterBuffers buffers;
        bindParameters(st, values, buffers);
        ++m_rowWrites.rows;
        const SQLRETURN rc = SQLExecute(st);
        std::optional<rt::Error> failure;
        qint64 stored = 0;
        if (!succeeded(rc) && rc != SQL_NO_DATA)
            failure = diagnosticError(SQL_HANDLE_STMT, st);
        else
            stored = rowsStored(st, 1);
        SQLFreeStmt(st, SQL_CLOSE);
        SQLFreeStmt(st, SQL_RESET_PARAMS);
        if (failure) {
            if (guarded) {
                m_rowRefusedInTransaction = true;
                runDirect(m_dbc, savepointSql("ROLLBACK TO SAVEPOINT", kRowSavepoint));
            }
            result.rejected.append({r, failure->Number(), failure->Description()});
        } else {
            result.written += stored;
        }
        if (guarded)
            runDirect(m_dbc, savepointSql("RELEASE SAVEPOINT", kRowSavepoint));
    }
    return result;
}

namespace {

// A refused block is halved until its pieces hold this many rows or fewer,
// which then go one by one: a piece this small costs less row by row than
// halved further.
constexpr int kRowByRowRows = 4;
// The rows of a block's piece: the block goes in pieces so that the next
// piece's parameters are built while the database writes the last.
constexpr int kPgPieceRows = 2500;
// A block's texts kept for the next block at most: a block of ordinary rows
// takes a megabyte or two; one of wide rows gives its room back.
constexpr qsizetype kKeptBlockTextBytes = qsizetype(8) * 1024 * 1024;

// The first diagnostic's SQLSTATE of a statement.
QString sqlState(SQLHSTMT st)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!succeeded(SQLGetDiagRecW(SQL_HANDLE_STMT, st, 1, state, &native, nullptr, 0, &length)))
        return {};
    return fromWide(state, 5);
}

// Failures of the session or its transaction rather than of the rows:
// every row would meet them again, a wait would be waited again for each
// piece, and the user expects them to end the load (a cancel, a lock or
// statement timeout, a deadlock or serialisation failure, a read-only or
// aborted transaction, a lost connection, the server out of resources).
bool endsTheLoad(const QString &state)
{
    static const char *const classes[] = {"08", "25", "40", "53", "57", "58", "HY008", "HYT00", "55P03"};
    for (const char *prefix : classes) {
        if (state.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

} // namespace

bool OdbcSession::writePgRows(const QString &sql, const RowBatch &rows, const RowTarget &target,
                              RowWriteResult &result)
{
    const QString key = target.table + QLatin1Char('\n') + target.columns.join(QLatin1Char('\n'));
    auto found = m_pgTypes.constFind(key);
    if (found == m_pgTypes.constEnd()) {
        TableSink sink;
        try {
            execute(pgColumnTypesQuery(), pgColumnTypesParameters(target), &sink, EscapeScan::Off);
        } catch (const rt::Error &) {
            if (!isOpen() || cancelRequested())
                throw;
            return false;
        }
        const std::optional<QVector<PgColumnType>> types = readPgColumnTypes(sink.table, target.columns.size());
        if (!types)
            return false;
        found = m_pgTypes.insert(key, *types);
    }

    // Rows no statement can carry are refused here; the others go.
    PgWrite write{rows, target, *found, {}, result};
    write.places.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString unsendable = pgUnsendableRow(rows, r);
        if (unsendable.isEmpty())
            write.places.append(r);
        else
            result.rejected.append({r, ErrorNumber::CantConvertValue, unsendable});
    }
    const int count = int(write.places.size());
    PgTexts *const texts = m_pgTexts;
    const auto build = [&](int first, int end, PgTexts &into) { return buildPgTexts(write, first, end, into); };
    // A piece whose texts hold every control character in a column (no
    // separator left for it) goes by the driver's INSERT instead.
    const auto writeByDriver = [&](int first, int end) {
        RowBatch piece(rows.columnCount());
        for (int i = first; i < end; ++i)
            piece.appendRow(rows.rowValues(write.places[i]));
        const RowWriteResult written = writeOpenRows(sql, piece, target);
        result.written += written.written;
        for (const RowWriteResult::Rejected &rejected : written.rejected)
            result.rejected.append({write.places[first + rejected.row], rejected.number, rejected.description});
    };
    // The block goes in pieces, each piece's parameters built on another
    // thread while the database writes the one before.
    const int pieces = qMax(1, (count + kPgPieceRows - 1) / kPgPieceRows);
    const auto pieceStart = [&](int piece) { return int(qint64(count) * piece / pieces); };
    // The block statement as the driver takes it, or as the server does
    // where the session reaches the driver's connection.
    if (pgConnection())
        m_pgBlockSql = pgBlockInsert(target, *found, {}, PgMarkers::Numbered);
    else
        keepPrepared(m_pgStatement, pgBlockInsert(target, *found), true);
    bool built = count > 0 && build(0, pieceStart(1), texts[0]);
    for (int piece = 0; piece < pieces && count > 0; ++piece) {
        std::future<bool> ahead;
        if (piece + 1 < pieces)
            ahead = std::async(std::launch::async, build, pieceStart(piece + 1), pieceStart(piece + 2),
                               std::ref(texts[(piece + 1) % 2]));
        if (built)
            writePgPieces(write, pieceStart(piece), pieceStart(piece + 1), &texts[piece % 2]);
        else
            writeByDriver(pieceStart(piece), pieceStart(piece + 1));
        if (ahead.valid())
            built = ahead.get();
    }
    // The texts of a block of wide rows are not kept for the next one.
    for (PgTexts &kept : m_pgTexts) {
        qsizetype held = 0;
        for (const QByteArray &bytes : kept.bytes)
            held += bytes.capacity();
        if (held > kKeptBlockTextBytes)
            kept = PgTexts();
    }
    // A row's refused values stay before its own error.
    std::stable_sort(result.rejected.begin(), result.rejected.end(),
                     [](const RowWriteResult::Rejected &a, const RowWriteResult::Rejected &b) { return a.row < b.row; });
    return true;
}

bool OdbcSession::buildPgTexts(const PgWrite &write, int first, int end, PgTexts &into)
{
    // UTF-16 only where the driver writes the block; the server takes UTF-8.
    const bool wide = m_pgConn == nullptr;
    if (!wide)
        into.texts.clear();
    return pgBlockTexts(write.rows, write.places.constData() + first, end - first, into.bytes,
                        wide ? &into.texts : nullptr);
}

void OdbcSession::writePgPieces(const PgWrite &write, int first, int end, const PgTexts *built)
{
    const int count = end - first;
    if (count <= 0)
        return;
    PgTexts &scratch = m_pgTexts[2];
    if (!built) {
        // The rows are some of a piece already built: marks found for all of
        // them serve every part of them.
        buildPgTexts(write, first, end, scratch);
        built = &scratch;
    }
    // Outside a transaction the statement is one of its own, stored whole
    // or not at all; inside, a savepoint undoes it.
    const bool guarded = m_inTransaction;
    if (guarded)
        runDirect(m_dbc, savepointSql("SAVEPOINT", kBlockSavepoint));
    ++(count > 1 ? m_rowWrites.blocks : m_rowWrites.rows);
    const std::optional<PgRefusal> refused = runPgBlock(*built);
    if (!refused) {
        if (guarded)
            runDirect(m_dbc, savepointSql("RELEASE SAVEPOINT", kBlockSavepoint));
        write.result.written += m_pgStored >= 0 ? m_pgStored : count;
        return;
    }
    if (guarded)
        runDirect(m_dbc, savepointSql("ROLLBACK TO SAVEPOINT", kBlockSavepoint));
    if (count == 1)
        writePgRowWithout(write, write.places[first], *built, *refused);
    if (guarded)
        runDirect(m_dbc, savepointSql("RELEASE SAVEPOINT", kBlockSavepoint));
    if (count == 1)
        return;
    if (count <= kRowByRowRows) {
        for (int i = first; i < end; ++i)
            writePgPieces(write, i, i + 1);
    } else {
        ++m_rowWrites.halvings;
        const int middle = first + count / 2;
        writePgPieces(write, first, middle);
        writePgPieces(write, middle, end);
    }
}

void OdbcSession::writePgRowWithout(const PgWrite &write, int row, const PgTexts &texts, const PgRefusal &refused)
{
    // Each value is read by itself as its column reads it, and nothing is
    // written: the database alone says which it refuses (a cast would
    // judge otherwise: it cuts a text too long for its column short).
    const bool guarded = m_inTransaction;
    QBitArray leftOut(write.rows.columnCount());
    if (pgValueRefused(refused.state)) {
        for (int c = 0; c < write.rows.columnCount(); ++c) {
            if (write.rows.isNull(row, c))
                continue;
            const QString value = pgValueJson(write.rows, row, c);
            const std::optional<PgRefusal> reading = runPgStatement(pgValueReading(write.types, c), {&value});
            if (!reading)
                continue;
            if (guarded)
                runDirect(m_dbc, savepointSql("ROLLBACK TO SAVEPOINT", kBlockSavepoint));
            if (!pgValueRefused(reading->state))
                continue;
            leftOut.setBit(c);
            write.result.rejected.append(
                {row, reading->error.Number(),
                 QStringLiteral("The field %1 was left out of the row: %2")
                     .arg(write.target.columns[c], reading->error.Description()),
                 true});
        }
    }
    if (leftOut.count(true) == 0) {
        write.result.rejected.append({row, refused.error.Number(), refused.error.Description()});
        return;
    }
    // The driver takes the row's texts as UTF-16, made here where the block
    // went to the server as UTF-8.
    QVector<QString> wide;
    if (texts.texts.isEmpty()) {
        for (const QByteArray &bytes : texts.bytes)
            wide.append(QString::fromUtf8(bytes));
    }
    const QVector<QString> &rowTexts = texts.texts.isEmpty() ? wide : texts.texts;
    QVector<const QString *> kept;
    for (int c = 0; c < rowTexts.size(); ++c) {
        if (!leftOut.testBit(c))
            kept.append(&rowTexts[c]);
    }
    ++m_rowWrites.rows;
    const std::optional<PgRefusal> again = runPgStatement(pgBlockInsert(write.target, write.types, leftOut), kept);
    if (!again) {
        write.result.written += m_pgStored >= 0 ? m_pgStored : 1;
        return;
    }
    if (guarded)
        runDirect(m_dbc, savepointSql("ROLLBACK TO SAVEPOINT", kBlockSavepoint));
    write.result.rejected.append({row, again->error.Number(), again->error.Description()});
}

std::optional<OdbcSession::PgRefusal> OdbcSession::runPgBlock(const PgTexts &built)
{
    if (PGconn *conn = pgConnection()) {
        const PgPrepared::Outcome outcome = m_pgBlock.run(conn, m_pgBlockSql, built.bytes, pgRunning());
        m_pgStored = outcome.stored;
        if (!outcome.error)
            return std::nullopt;
        if (cancelRequested())
            throw cancelledError();
        if (endsTheLoad(outcome.state))
            throw *outcome.error;
        return PgRefusal{*outcome.error, outcome.state};
    }
    QVector<const QString *> parameters;
    for (const QString &text : built.texts)
        parameters.append(&text);
    return runPgStatement(m_pgStatement.statement->handle(), parameters);
}

std::optional<OdbcSession::PgRefusal> OdbcSession::runPgStatement(const QString &sql,
                                                                  const QVector<const QString *> &parameters)
{
    Statement statement(m_dbc);
    odbc::turnEscapeScanningOff(statement.handle());
    statement.check(odbc::prepareText(m_dbc, statement.handle(), sql));
    return runPgStatement(statement.handle(), parameters);
}

std::optional<OdbcSession::PgRefusal> OdbcSession::runPgStatement(SQLHSTMT st,
                                                                  const QVector<const QString *> &parameters)
{
    std::vector<SQLLEN> lengths(size_t(parameters.size()));
    for (qsizetype p = 0; p < parameters.size(); ++p) {
        const QString &text = *parameters[p];
        lengths[size_t(p)] = SQLLEN(text.size()) * SQLLEN(sizeof(char16_t));
        check(SQLBindParameter(st, SQLUSMALLINT(p + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR,
                               SQLULEN(qMax<qsizetype>(1, text.size())), 0, const_cast<ushort *>(text.utf16()),
                               lengths[size_t(p)], &lengths[size_t(p)]),
              SQL_HANDLE_STMT, st);
    }
    const SQLRETURN rc = executePrepared(st);
    std::optional<PgRefusal> failure;
    m_pgStored = 0;
    if (!succeeded(rc) && rc != SQL_NO_DATA) {
        const QString state = sqlState(st);
        failure = PgRefusal{diagnosticError(SQL_HANDLE_STMT, st), state};
    } else {
        m_pgStored = rowsStored(st, -1);
    }
    SQLFreeStmt(st, SQL_CLOSE);
    SQLFreeStmt(st, SQL_RESET_PARAMS);
    // However the load goes on, the driver's state of a failed statement
    // is cleared once the transaction ends (see endOpenTransaction).
    if (failure && m_inTransaction)
        m_rowRefusedInTransaction = true;
    if (failure && cancelRequested())
        throw cancelledError();
    if (failure && endsTheLoad(failure->state))
        throw failure->error;
    return failure;
}

} // namespace ado
