#include "platform/ado/OdbcResultReader.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/Dbms.h"
#include "platform/ado/OdbcParameters.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcTypes.h"
#include "platform/ado/ResultBatches.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/SessionZone.h"

#include <sqlext.h>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace ado::odbc {

namespace {

// Rows fetched per driver call: enough to amortise the call, few enough that
// the bound buffers stay small.
constexpr SQLULEN MaxBlockRows = 1024;
// What PostgreSQL's driver writes for a timestamp of -infinity, whatever
// form it is asked for, and the value it stands for.
constexpr QByteArrayView PgDriverMinusInfinity("9999-01-01 00:00:00 BC");
constexpr QByteArrayView MinusInfinity("-infinity");
// Bytes bound for a date, time or timestamp: room for any clock text; a
// longer value (SQLite keeps any text in such a column) is read again whole.
constexpr SQLLEN ClockTextBytes = MaxClockTextLength + 1;
// Upper bound for all bound buffers of one result together.
constexpr qsizetype BoundBufferBudget = 8 * 1024 * 1024;
// Text and binary columns longer than this are read with SQLGetData row by
// row instead of being bound; binding them would waste the buffer on every row.
constexpr SQLULEN MaxBoundLength = 4000;
// First piece of a long value read by one SQLGetData call; once the driver
// has said how long the rest is, the rest is read in one call (drivers that
// convert text convert what is left on every call, so reading in fixed pieces
// costs time with the square of the value's length).
constexpr SQLLEN GetDataChunk = 8192;
// Bytes of UTF-8 per character of a declared length, for characters of the
// basic plane; a value that needs more is read again whole.
constexpr SQLLEN MaxUtf8BytesPerChar = 3;
// Characters bound per cell of a long text column when the driver can read a
// bound value again: most values fit, and the few longer ones are read again
// whole, instead of every cell being read with SQLGetData.
constexpr SQLLEN LongTextBoundChars = 255;

// A statement handle borrowed from the caller, with the error check at hand.
struct Stmt {
    SQLHSTMT h;
    SQLHSTMT handle() const { return h; }
    void check(SQLRETURN rc) const { odbc::check(rc, SQL_HANDLE_STMT, h); }
};

// Dates, times and timestamps are read as the text the driver holds
// (ValueKind::Clock): both drivers keep them as text, and their structures
// would drop a time's fraction and read nothing but their own form.
using Kind = ValueKind;

struct Column {
    Kind kind = Kind::Text;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLLEN width = 0; // bytes per element in the bound buffer
    bool isLong = false;
    // Text read as UTF-8 (SQL_C_CHAR) instead of UTF-16.
    bool narrow = false;
    // For a timestamp with time zone whose driver drops the offset: the
    // session's zone, which gives it back.
    SessionZone *zone = nullptr;
    // A timestamp of PostgreSQL, which its driver writes -infinity of as a
    // date of 9999 BC.
    bool pgTimestamp = false;
    // Bytes of the terminator the driver writes after text.
    SQLLEN terminator() const
    {
        if (kind == Kind::Text)
            return narrow ? 1 : SQLLEN(sizeof(SQLWCHAR));
        return kind == Kind::Decimal || kind == Kind::Clock ? 1 : 0;
    }
    std::vector<char> buffer;
    std::vector<SQLLEN> indicators;
};

// Bytes of a bound text cell for chars characters and the terminator.
SQLLEN textWidth(SQLLEN chars, bool narrow)
{
    return narrow ? chars * MaxUtf8BytesPerChar + 1 : (chars + 1) * SQLLEN(sizeof(SQLWCHAR));
}

Column planColumn(const ColumnInfo &info, bool narrowText)
{
    Column c;
    c.kind = valueKindFor(info.type);
    switch (c.kind) {
    case Kind::Integer: c.cType = SQL_C_SBIGINT; c.width = sizeof(SQLBIGINT); break;
    case Kind::Bool: c.cType = SQL_C_BIT; c.width = 1; break;
    case Kind::Double: c.cType = SQL_C_DOUBLE; c.width = sizeof(double); break;
    case Kind::Decimal: c.cType = SQL_C_CHAR; c.width = qMax<SQLLEN>(info.precision + 3, 48); break;
    case Kind::Clock: c.cType = SQL_C_CHAR; c.width = ClockTextBytes; break;
    case Kind::Binary:
        c.cType = SQL_C_BINARY;
        c.isLong = info.type == adLongVarBinary || info.definedSize <= 0 || SQLULEN(info.definedSize) > MaxBoundLength;
        c.width = c.isLong ? 0 : SQLLEN(info.definedSize);
        break;
    case Kind::Text:
        c.narrow = narrowText;
        c.cType = narrowText ? SQL_C_CHAR : SQL_C_WCHAR;
        c.isLong = info.type == adLongVarChar || info.type == adLongVarWChar || info.definedSize <= 0
            || SQLULEN(info.definedSize) > MaxBoundLength;
        // Room for the characters and the terminator; a value that needs more
        // (characters beyond the basic plane, or SQLite's unchecked lengths)
        // is read again whole.
        c.width = c.isLong ? 0 : textWidth(SQLLEN(info.definedSize), narrowText);
        if (info.type == adGUID)
            c.width = textWidth(40, narrowText);
        break;
    }
    return c;
}

// A date, time or timestamp as the driver wrote it; a timestamp with time
// zone with its offset given back.
void addClock(RowBatch &batch, const Column &column, const char *data, qsizetype size)
{
    const QByteArrayView text(data, size);
    // PostgreSQL holds no timestamp before 4714 BC: the driver's 9999 BC
    // is the -infinity the server wrote.
    if (column.pgTimestamp && text == PgDriverMinusInfinity)
        return batch.addClock(MinusInfinity.data(), MinusInfinity.size());
    ClockFields fields;
    if (column.zone && readClockText(text, &fields) && fields.hasDate && fields.hasTime && !fields.hasOffset) {
        if (const std::optional<int> offset = column.zone->offsetAt(fields.date, fields.microseconds)) {
            const QByteArray zoned = SessionZone::withOffset(text, *offset);
            return batch.addClock(zoned.constData(), zoned.size());
        }
    }
    addClockOrText(batch, data, size);
}

// Appends a text value of size bytes, UTF-8 or UTF-16 as read.
void addText(RowBatch &batch, bool narrow, const char *data, qsizetype size)
{
    if (narrow)
        batch.addUtf8(data, size);
    else
        batch.addUtf16(reinterpret_cast<const char16_t *>(data), size / qsizetype(sizeof(SQLWCHAR)));
}

// Appends a cell whose bound value sits at data.
void addBound(RowBatch &batch, const Column &column, const char *data, SQLLEN indicator)
{
    switch (column.kind) {
    case Kind::Integer: {
        SQLBIGINT v;
        std::memcpy(&v, data, sizeof v);
        return batch.addInteger(v);
    }
    case Kind::Bool:
        return batch.addBool(*data != 0);
    case Kind::Double: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return batch.addDouble(v);
    }
    case Kind::Decimal:
        return batch.addDecimal(data, qstrnlen(data, size_t(indicator >= 0 ? indicator : 0)));
    case Kind::Clock:
        return addClock(batch, column, data, qMin<qsizetype>(indicator, column.width - 1));
    case Kind::Text:
        return addText(batch, column.narrow, data, indicator);
    case Kind::Binary:
        return batch.addBytes(data, indicator);
    }
}

// Reads one column of the current row with SQLGetData and appends it;
// scratch is the caller's buffer, kept from cell to cell.
void getData(const Stmt &st, SQLUSMALLINT number, const Column &column, RowBatch &batch, std::vector<char> &scratch)
{
    SQLLEN indicator = 0;
    if (column.kind != Kind::Text && column.kind != Kind::Binary && column.kind != Kind::Decimal
        && column.kind != Kind::Clock) {
        alignas(8) char value[32];
        st.check(SQLGetData(st.handle(), number, column.cType, value, sizeof value, &indicator));
        if (indicator == SQL_NULL_DATA)
            return batch.addNull();
        return addBound(batch, column, value, indicator);
    }
    // Variable length: a first piece, then the rest in one call once its
    // length is known (in growing pieces while the driver cannot tell).
    const bool text = column.kind == Kind::Text;
    const SQLSMALLINT cType = column.kind == Kind::Decimal || column.kind == Kind::Clock ? SQL_C_CHAR : column.cType;
    const SQLLEN terminator = column.terminator();
    // Each piece lands after the value read so far, so the value is whole
    // in scratch without a copy of its own.
    size_t size = 0;
    SQLLEN piece = GetDataChunk;
    for (;;) {
        const SQLLEN room = piece + terminator;
        if (scratch.size() < size + size_t(room))
            scratch.resize(size + size_t(room));
        char *at = scratch.data() + size;
        const SQLRETURN rc = SQLGetData(st.handle(), number, cType, at, room, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc);
        if (indicator == SQL_NULL_DATA)
            return batch.addNull();
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > piece);
        if (!truncated) {
            size += size_t(indicator == SQL_NO_TOTAL ? piece : qMin(indicator, piece));
            break;
        }
        // A piece of a longer value: the buffer is full up to the terminator.
        size += size_t(piece);
        piece = indicator == SQL_NO_TOTAL ? qMax<SQLLEN>(piece, SQLLEN(size)) : qMax<SQLLEN>(indicator - piece, 1);
    }
    if (text)
        addText(batch, column.narrow, scratch.data(), qsizetype(size));
    else if (column.kind == Kind::Decimal)
        batch.addDecimal(scratch.data(), qsizetype(size));
    else if (column.kind == Kind::Clock)
        addClock(batch, column, scratch.data(), qsizetype(size));
    else
        batch.addBytes(scratch.data(), qsizetype(size));
}

void readRowByRow(const Stmt &st, const std::vector<Column> &columns, BatchEmitter &out)
{
    std::vector<char> scratch;
    for (;;) {
        const SQLRETURN rc = SQLFetch(st.handle());
        if (rc == SQL_NO_DATA)
            return;
        st.check(rc);
        RowBatch &batch = out.batch();
        batch.beginRow();
        for (size_t c = 0; c < columns.size(); ++c)
            getData(st, SQLUSMALLINT(c + 1), columns[c], batch, scratch);
        out.rowDone();
    }
}

// What SQLGetData can do besides reading unbound columns of a one-row fetch.
SQLUINTEGER getDataExtensions(SQLHDBC dbc)
{
    SQLUINTEGER extensions = 0;
    if (dbc == SQL_NULL_HDBC
        || !succeeded(SQLGetInfoW(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr)))
        return 0;
    return extensions;
}

// Whether the driver can read a value of a bound column again for any row
// of a fetched block; without it blocks hold one row, so that a value longer
// than its declared size can still be read again in full.
bool canReadBackInBlocks(SQLUINTEGER extensions)
{
    return (extensions & SQL_GD_BLOCK) && (extensions & SQL_GD_BOUND);
}

// Whether the statement's cursor can fetch a row again by its number: then a
// value longer than its buffer is read by fetching its row again on its own,
// and rows are fetched in blocks even where the driver cannot read a bound
// value of any row of a block.
bool canFetchRowAgain(SQLUINTEGER extensions, SQLHSTMT statement)
{
    SQLULEN cursor = SQL_CURSOR_FORWARD_ONLY;
    return (extensions & SQL_GD_BOUND)
        && succeeded(SQLGetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE, &cursor, 0, nullptr))
        && cursor == SQL_CURSOR_STATIC;
}

void readInBlocks(SQLUINTEGER extensions, const Stmt &st, std::vector<Column> &columns, BatchEmitter &out)
{
    const bool readBack = canReadBackInBlocks(extensions);
    const bool fetchAgain = !readBack && canFetchRowAgain(extensions, st.handle());
    const bool blocks = readBack || fetchAgain;
    SQLLEN rowWidth = 0;
    for (const Column &c : columns)
        rowWidth += c.width + SQLLEN(sizeof(SQLLEN));
    const SQLULEN blockRows =
        blocks ? qBound<SQLULEN>(1, SQLULEN(BoundBufferBudget / qMax<SQLLEN>(rowWidth, 1)), MaxBlockRows) : 1;

    SQLULEN fetched = 0;
    st.check(SQLSetStmtAttr(st.handle(), SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0));
    st.check(SQLSetStmtAttr(st.handle(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0));
    st.check(SQLSetStmtAttr(st.handle(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    std::vector<SQLUSMALLINT> status(blockRows);
    st.check(SQLSetStmtAttr(st.handle(), SQL_ATTR_ROW_STATUS_PTR, status.data(), 0));
    std::vector<char> scratch;
    for (size_t c = 0; c < columns.size(); ++c) {
        Column &col = columns[c];
        col.buffer.resize(size_t(col.width) * blockRows);
        col.indicators.resize(blockRows);
        st.check(SQLBindCol(st.handle(), SQLUSMALLINT(c + 1), col.cType, col.buffer.data(), col.width,
                            col.indicators.data()));
    }

    // The number of the block's first row; after a row was fetched again on
    // its own, the next block is fetched by its number.
    SQLLEN blockStart = 1;
    bool reposition = false;
    for (;;) {
        const SQLRETURN rc = reposition ? SQLFetchScroll(st.handle(), SQL_FETCH_ABSOLUTE, blockStart)
                                        : SQLFetchScroll(st.handle(), SQL_FETCH_NEXT, 0);
        reposition = false;
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc);
        // Fetching a row again overwrites the count and the block's first
        // element (a row already taken, or the same row).
        const SQLULEN rows = fetched;
        for (SQLULEN r = 0; r < rows; ++r) {
            if (status[r] == SQL_ROW_ERROR)
                throw diagnosticError(SQL_HANDLE_STMT, st.handle());
            RowBatch &batch = out.batch();
            batch.beginRow();
            for (size_t c = 0; c < columns.size(); ++c) {
                const Column &col = columns[c];
                const SQLLEN ind = col.indicators[r];
                if (ind == SQL_NULL_DATA) {
                    batch.addNull();
                    continue;
                }
                const bool variable = col.kind == Kind::Text || col.kind == Kind::Binary || col.kind == Kind::Clock;
                const SQLLEN room = col.width - col.terminator();
                if (variable && (ind == SQL_NO_TOTAL || ind > room)) {
                    // The driver's declared size was too small for this value
                    // (SQLite does not enforce declared lengths): read it whole.
                    if (blockRows > 1 && readBack) {
                        st.check(SQLSetPos(st.handle(), SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
                    } else if (blockRows > 1) {
                        st.check(SQLSetStmtAttr(st.handle(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0));
                        st.check(SQLFetchScroll(st.handle(), SQL_FETCH_ABSOLUTE, blockStart + SQLLEN(r)));
                        st.check(SQLSetStmtAttr(st.handle(), SQL_ATTR_ROW_ARRAY_SIZE,
                                                reinterpret_cast<SQLPOINTER>(blockRows), 0));
                        reposition = true;
                    }
                    getData(st, SQLUSMALLINT(c + 1), col, batch, scratch);
                    continue;
                }
                addBound(batch, col, col.buffer.data() + size_t(col.width) * r, ind);
            }
            out.rowDone();
        }
        blockStart += SQLLEN(rows);
    }
    SQLFreeStmt(st.handle(), SQL_UNBIND);
    SQLSetStmtAttr(st.handle(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(st.handle(), SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(st.handle(), SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
}

// A text attribute of a result column, whole however long: a table's name
// may run past any buffer, and a cut name names no table.
QString columnText(SQLHSTMT statement, SQLUSMALLINT number, SQLUSMALLINT field, bool utf8)
{
    if (utf8) {
        QByteArray text(256, '\0');
        SQLSMALLINT bytes = 0;
        if (!succeeded(SQLColAttribute(statement, number, field, text.data(), SQLSMALLINT(text.size()), &bytes, nullptr)))
            return {};
        if (bytes >= SQLSMALLINT(text.size())) {
            text = QByteArray(qsizetype(bytes) + 1, '\0');
            if (!succeeded(SQLColAttribute(statement, number, field, text.data(), SQLSMALLINT(text.size()), &bytes,
                                           nullptr)))
                return {};
        }
        return QString::fromUtf8(text.constData(), qMin<qsizetype>(bytes, text.size() - 1));
    }
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0; // in bytes, without the terminating NUL
    if (!succeeded(SQLColAttributeW(statement, number, field, buffer, sizeof buffer, &length, nullptr)))
        return {};
    if (length < SQLSMALLINT(sizeof buffer))
        return fromWide(buffer);
    std::vector<SQLWCHAR> whole(size_t(length) / sizeof(SQLWCHAR) + 1, 0);
    if (!succeeded(SQLColAttributeW(statement, number, field, whole.data(),
                                    SQLSMALLINT(whole.size() * sizeof(SQLWCHAR)), &length, nullptr)))
        return {};
    return fromWide(whole.data());
}

// A result column as the catalogue of its base table declares it.
struct DeclaredColumn {
    QString typeName; // empty when the column has no base table
    std::optional<SQLSMALLINT> digits;
};

DbmsKind dbmsOf(SQLHDBC dbc)
{
    SQLWCHAR dbms[64] = {};
    SQLSMALLINT length = 0;
    return succeeded(SQLGetInfoW(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &length)) ? DbmsKindOf(fromWide(dbms))
                                                                                   : DbmsKind::Unknown;
}

bool isSQLite(SQLHDBC dbc)
{
    return dbmsOf(dbc) == DbmsKind::SQLite;
}

// The session's time zone as the server names it, asked on the session
// itself; empty when it cannot say (a transaction that failed).
QByteArray sessionTimeZone(SQLHDBC dbc)
{
    try {
        Statement show(dbc);
        static const QString sql = QStringLiteral("SHOW TimeZone");
        char name[128] = {};
        SQLLEN indicator = 0;
        if (!succeeded(SQLExecDirectW(show.handle(), const_cast<SQLWCHAR *>(wide(sql)), SQLINTEGER(sql.size())))
            || SQLFetch(show.handle()) != SQL_SUCCESS
            || !succeeded(SQLGetData(show.handle(), 1, SQL_C_CHAR, name, sizeof name, &indicator))
            || indicator == SQL_NULL_DATA)
            return {};
        return QByteArray(name);
    } catch (const rt::Error &) {
        return {};
    }
}

// A column of a table of SQLite's main database declared as a decimal with
// its precision, read from SQLite's own record of the table: one short
// statement, where the driver's column catalogue looks the table's name up
// among all the database's tables on every call (for a thousand tables, ten
// times the time of the probe the column came from). Empty for any other
// declaration, whose scale only the driver's catalogue gives.
QString sqliteDeclaredDecimal(SQLHDBC dbc, const QString &catalog, const QString &table, const QString &column)
{
    // The driver's catalogue reads the main database only.
    if (!catalog.isEmpty() && catalog != QLatin1String("main"))
        return {};
    Statement lookup(dbc);
    ParameterBuffers buffers;
    bindParameters(lookup.handle(), {table, column}, buffers);
    static const QString sql = QStringLiteral("SELECT type FROM pragma_table_info(?, 'main') WHERE name = ?");
    if (!succeeded(SQLExecDirectW(lookup.handle(), const_cast<SQLWCHAR *>(wide(sql)), SQLINTEGER(sql.size())))
        || SQLFetch(lookup.handle()) != SQL_SUCCESS)
        return {};
    SQLWCHAR buffer[256] = {};
    SQLLEN indicator = 0;
    if (!succeeded(SQLGetData(lookup.handle(), 1, SQL_C_WCHAR, buffer, sizeof buffer, &indicator))
        || indicator == SQL_NULL_DATA)
        return {};
    const QString typeName = fromWide(buffer);
    qint64 precision = -1;
    int scale = 0;
    bool hasScale = false;
    return isDeclaredDecimal(typeName, precision, scale, hasScale) && precision >= 0 ? typeName : QString();
}

DeclaredColumn declaredColumn(SQLHDBC dbc, SQLHSTMT statement, SQLUSMALLINT number, bool utf8)
{
    const QString table = columnText(statement, number, SQL_DESC_BASE_TABLE_NAME, utf8);
    const QString column = columnText(statement, number, SQL_DESC_BASE_COLUMN_NAME, utf8);
    if (dbc == SQL_NULL_HDBC || table.isEmpty() || column.isEmpty())
        return {};
    // A precision in the declaration settles precision and scale, whatever
    // digits the catalogue would add.
    if (isSQLite(dbc)) {
        try {
            const QString typeName =
                sqliteDeclaredDecimal(dbc, columnText(statement, number, SQL_DESC_CATALOG_NAME, utf8), table, column);
            if (!typeName.isEmpty())
                return {typeName, std::nullopt};
        } catch (const rt::Error &) {
            // No statement to be had: the catalogue below may still answer.
        }
    }
    SQLHSTMT lookup = SQL_NULL_HSTMT;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &lookup)))
        return {};
    DeclaredColumn declared;
    QByteArray narrowTable = table.toUtf8(), narrowColumn = column.toUtf8();
    const SQLRETURN found = utf8 ? SQLColumns(lookup, nullptr, 0, nullptr, 0,
                                              reinterpret_cast<SQLCHAR *>(narrowTable.data()),
                                              SQLSMALLINT(narrowTable.size()),
                                              reinterpret_cast<SQLCHAR *>(narrowColumn.data()),
                                              SQLSMALLINT(narrowColumn.size()))
                                 : SQLColumnsW(lookup, nullptr, 0, nullptr, 0, const_cast<SQLWCHAR *>(wide(table)),
                                               SQLSMALLINT(table.size()), const_cast<SQLWCHAR *>(wide(column)),
                                               SQLSMALLINT(column.size()));
    if (succeeded(found) && SQLFetch(lookup) == SQL_SUCCESS) {
        SQLWCHAR buffer[256] = {};
        SQLLEN indicator = 0;
        if (succeeded(SQLGetData(lookup, 6, SQL_C_WCHAR, buffer, sizeof buffer, &indicator))
            && indicator != SQL_NULL_DATA)
            declared.typeName = fromWide(buffer);
        SQLSMALLINT digits = 0;
        if (succeeded(SQLGetData(lookup, 9, SQL_C_SSHORT, &digits, 0, &indicator)) && indicator != SQL_NULL_DATA)
            declared.digits = digits;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, lookup);
    return declared;
}

// The driver types under which a decimal column may hide: SQLite reports
// declared decimals as text or as a double.
bool mayHideADecimal(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_REAL:
        return true;
    default:
        return false;
    }
}

} // namespace

void prepareStatement(SQLHDBC dbc, SQLHSTMT statement)
{
    const SQLUINTEGER extensions = getDataExtensions(dbc);
    if (canReadBackInBlocks(extensions) || !(extensions & SQL_GD_BOUND))
        return;
    SQLUINTEGER staticCursor = 0;
    if (!succeeded(SQLGetInfoW(dbc, SQL_STATIC_CURSOR_ATTRIBUTES1, &staticCursor, sizeof staticCursor, nullptr))
        || !(staticCursor & SQL_CA1_ABSOLUTE))
        return;
    // A driver that refuses keeps its forward-only cursor, and the reader
    // then fetches row by row.
    SQLSetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
}

namespace {

// What the driver says of one column of a result.
struct DescribedColumn {
    SQLWCHAR name[512] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;

    bool operator==(const DescribedColumn &o) const
    {
        return nameLength == o.nameLength && sqlType == o.sqlType && size == o.size && digits == o.digits
            && nullable == o.nullable && std::memcmp(name, o.name, sizeof name) == 0;
    }
};

DescribedColumn describedColumn(SQLHSTMT statement, SQLUSMALLINT n, bool utf8)
{
    DescribedColumn d;
    if (utf8) {
        char name[3 * std::size(d.name)] = {};
        SQLSMALLINT bytes = 0;
        check(SQLDescribeCol(statement, n, reinterpret_cast<SQLCHAR *>(name), SQLSMALLINT(sizeof name), &bytes,
                             &d.sqlType, &d.size, &d.digits, &d.nullable),
              SQL_HANDLE_STMT, statement);
        const QString text = QString::fromUtf8(name, qMin<qsizetype>(bytes, sizeof name - 1))
                                 .left(qsizetype(std::size(d.name)) - 1);
        std::copy_n(reinterpret_cast<const SQLWCHAR *>(text.utf16()), text.size(), d.name);
        d.nameLength = SQLSMALLINT(text.size());
        return d;
    }
    check(SQLDescribeColW(statement, n, d.name, SQLSMALLINT(std::size(d.name)), &d.nameLength, &d.sqlType, &d.size,
                          &d.digits, &d.nullable),
          SQL_HANDLE_STMT, statement);
    return d;
}

} // namespace

struct ResultShape::Described {
    std::vector<DescribedColumn> columns;
    std::vector<DescribedColumn> scratch; // the current result's, before they are compared
};

ResultShape::ResultShape() = default;
ResultShape::~ResultShape() = default;

namespace {

ColumnInfo describeColumnOf(SQLHDBC dbc, SQLHSTMT statement, SQLUSMALLINT n, const DescribedColumn &d, bool utf8)
{
    const SQLWCHAR *name = d.name;
    SQLSMALLINT sqlType = d.sqlType;
    SQLULEN size = d.size;
    SQLSMALLINT digits = d.digits;
    const SQLSMALLINT nullable = d.nullable;
    if (mayHideADecimal(sqlType)) {
        QString typeName = columnText(statement, n, SQL_DESC_TYPE_NAME, utf8);
        // PostgreSQL's driver reports booleans as text unless told otherwise.
        if ((sqlType == SQL_VARCHAR || sqlType == SQL_WVARCHAR) && typeName == QLatin1String("bool"))
            sqlType = SQL_BIT;
        // SQLite names a result column DECIMAL or NUMERIC without the
        // precision and scale it was declared with; its table keeps them.
        qint64 namedPrecision = -1;
        int namedScale = 0;
        bool namesScale = false;
        qint64 precision = qint64(size);
        int scale = digits;
        if (isDeclaredDecimal(typeName, namedPrecision, namedScale, namesScale) && namedPrecision < 0) {
            const DeclaredColumn declared = declaredColumn(dbc, statement, n, utf8);
            if (!declared.typeName.isEmpty())
                typeName = declared.typeName;
            scale = declared.digits.value_or(scale);
        }
        correctDeclaredDecimal(typeName, sqlType, precision, scale);
        size = SQLULEN(precision);
        digits = SQLSMALLINT(scale);
    }
    ColumnInfo info;
    info.name = fromWide(name);
    info.nullable = nullable != SQL_NO_NULLS;
    describeColumn(info, sqlType, size, digits);
    // A catalogue function's result (read without the connection) comes
    // from no table of the user's: there is no base table to ask for.
    if (dbc != SQL_NULL_HDBC) {
        info.baseTable = columnText(statement, n, SQL_DESC_BASE_TABLE_NAME, utf8);
        info.baseColumn = columnText(statement, n, SQL_DESC_BASE_COLUMN_NAME, utf8);
        info.baseSchema = columnText(statement, n, SQL_DESC_SCHEMA_NAME, utf8);
        info.baseCatalog = columnText(statement, n, SQL_DESC_CATALOG_NAME, utf8);
    }
    return info;
}

} // namespace

QVector<ColumnInfo> describeResult(SQLHDBC dbc, SQLHSTMT statement, SQLSMALLINT columnCount)
{
    QVector<ColumnInfo> result;
    result.reserve(columnCount);
    const bool utf8 = takesUtf8Narrow(dbc);
    for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(columnCount); ++n)
        result.append(describeColumnOf(dbc, statement, n, describedColumn(statement, n, utf8), utf8));
    return result;
}

void readResult(SQLHDBC dbc, SQLHSTMT statement, RowSink &sink, ResultShape *shape)
{
    SQLSMALLINT columnCount = 0;
    check(SQLNumResultCols(statement, &columnCount), SQL_HANDLE_STMT, statement);
    QVector<ColumnInfo> infos;
    if (!shape || dbc != SQL_NULL_HDBC) {
        infos = describeResult(dbc, statement, columnCount);
    } else {
        // The columns are described again each time; what is worked out from
        // that beyond (the driver's type names) is taken from the last result
        // where the driver said the same of every column.
        if (!shape->m_described)
            shape->m_described = std::make_unique<ResultShape::Described>();
        std::vector<DescribedColumn> &known = shape->m_described->columns;
        std::vector<DescribedColumn> &described = shape->m_described->scratch;
        bool same = known.size() == size_t(columnCount);
        described.resize(size_t(columnCount));
        for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(columnCount); ++n) {
            described[n - 1] = describedColumn(statement, n, false);
            same = same && described[n - 1] == known[n - 1];
        }
        if (!same) {
            QVector<ColumnInfo> worked;
            for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(columnCount); ++n)
                worked.append(describeColumnOf(dbc, statement, n, described[n - 1], false));
            shape->m_infos = std::move(worked);
            known = described;
        }
        infos = shape->m_infos;
    }
    sink.columns(infos);

    const SQLUINTEGER extensions = getDataExtensions(dbc);
    // Narrow text only where a bound cell can be read again whole (a value
    // longer than its buffer: in UTF-8 longer than its character count).
    const bool narrowText = (extensions & SQL_GD_BOUND) && narrowTextIsDatabaseUtf8(dbc);
    std::vector<Column> columns;
    columns.reserve(size_t(infos.size()));
    bool anyLong = false;
    // PostgreSQL's driver drops the offset of a timestamp with time zone.
    std::optional<SessionZone> zone;
    const bool postgres = dbc != SQL_NULL_HDBC && std::any_of(infos.cbegin(), infos.cend(), [](const ColumnInfo &info) {
        return info.type == adDBTimeStamp;
    }) && dbmsOf(dbc) == DbmsKind::PostgreSQL;
    const bool utf8 = postgres && takesUtf8Narrow(dbc);
    for (const ColumnInfo &info : infos) {
        Column column = planColumn(info, narrowText);
        column.pgTimestamp = postgres && info.type == adDBTimeStamp;
        if (postgres && info.type == adDBTimeStamp
            && columnText(statement, SQLUSMALLINT(columns.size() + 1), SQL_DESC_TYPE_NAME, utf8)
                   == QLatin1String("timestamptz")) {
            if (!zone)
                zone.emplace(sessionTimeZone(dbc));
            column.zone = &*zone;
        }
        if (column.isLong && column.kind == Kind::Text && (extensions & SQL_GD_BOUND)) {
            column.isLong = false;
            column.width = textWidth(LongTextBoundChars, column.narrow);
        }
        anyLong = anyLong || column.isLong;
        columns.push_back(std::move(column));
    }

    const Stmt st{statement};

    const RowBatchBuffer::Filling filling;
    BatchEmitter out(sink, int(infos.size()));
    if (anyLong || columns.empty())
        readRowByRow(st, columns, out);
    else
        readInBlocks(extensions, st, columns, out);
    out.flush();
}

} // namespace ado::odbc
