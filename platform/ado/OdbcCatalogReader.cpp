#include "platform/ado/OdbcCatalogReader.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcResultReader.h"

#include <cstring>
#include <sqlext.h>

namespace ado::odbc {

namespace {

// Rows fetched per driver call. A per-table result has a few; one over
// every table (the fields) has thousands, and those are read faster in
// blocks of a few rows whose buffers stay in the caches than in blocks of
// hundreds (256 rows took a fifth longer than 8).
constexpr SQLULEN CatalogArrayRows = 8;
// Characters bound per text cell: at least enough for a long name whatever
// size the driver declares (a driver may not hold names to it), and at most
// enough for a long default or remark; a longer value is read by the
// general reader.
constexpr SQLULEN CatalogNameChars = 255;
constexpr SQLULEN CatalogLongTextChars = 1024;
// Text whose declared size is above this is long text, as the general
// reader counts it.
constexpr SQLULEN CatalogMaxShortText = 4000;
// Stored bytes of an integer cell at most: the tag and a ten-byte varint.
constexpr qsizetype IntegerCellMaxBytes = 11;
// Stored bytes of a text cell besides its characters at most: the tag and
// a five-byte length.
constexpr qsizetype TextCellOverheadBytes = 6;

// Bytes of UTF-8 per character of a declared length, for characters of the
// basic plane; a value that needs more does not fit its buffer.
constexpr SQLULEN CatalogUtf8BytesPerChar = 3;

enum class BoundKind { Integer, Text, Other };

// How the general reader reads a column of this type: integers and text
// are bound here the same way; the rest is left to it.
BoundKind boundKindOf(const ColumnInfo &info)
{
    switch (info.type) {
    case adSmallInt:
    case adInteger:
    case adBigInt:
    case adTinyInt:
    case adUnsignedTinyInt:
        return BoundKind::Integer;
    case adBoolean:
    case adSingle:
    case adDouble:
    case adNumeric:
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
        return BoundKind::Other;
    default:
        return BoundKind::Text;
    }
}

SQLULEN boundChars(const ColumnInfo &info)
{
    const bool isLong = info.type == adLongVarChar || info.type == adLongVarWChar || info.definedSize <= 0
        || SQLULEN(info.definedSize) > CatalogMaxShortText;
    return isLong ? CatalogLongTextChars
                  : qBound(CatalogNameChars, SQLULEN(info.definedSize), CatalogLongTextChars);
}

// Adds narrow text as the general reader, reading it wide, stores it:
// plain ASCII as it is, other text by its characters (what is not UTF-8
// turns into replacement characters rather than being stored as it is).
void addUtf8Text(RowBatch &batch, const char *bytes, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (quint8(bytes[i]) >= 0x80)
            return batch.addText(QString::fromUtf8(bytes, length));
    }
    batch.addUtf8(bytes, length);
}

} // namespace

struct CatalogResultReader::Column {
    bool integer = false; // else text
    SQLLEN width = 0; // bytes of one bound value
    std::unique_ptr<char[]> values;
    std::unique_ptr<SQLLEN[]> indicators;
};

CatalogResultReader::CatalogResultReader(bool utf8Narrow) : m_narrow(utf8Narrow) {}
CatalogResultReader::~CatalogResultReader() = default;

bool CatalogResultReader::bind(SQLHSTMT statement)
{
    SQLSMALLINT count = 0;
    if (!succeeded(SQLNumResultCols(statement, &count)))
        return false;
    if (m_columns.size() != size_t(count)) {
        // Described once: the function fixes its columns.
        m_infos = describeResult(SQL_NULL_HDBC, statement, count);
        m_columns.clear();
        m_columns.resize(size_t(count));
        for (int c = 0; c < count; ++c) {
            Column &column = m_columns[size_t(c)];
            const BoundKind kind = boundKindOf(m_infos[c]);
            column.integer = kind == BoundKind::Integer;
            if (kind == BoundKind::Other) {
                m_usable = false;
                return false;
            }
            const SQLULEN chars = boundChars(m_infos[c]);
            column.width = column.integer ? SQLLEN(sizeof(SQLBIGINT))
                : m_narrow                ? SQLLEN(chars * CatalogUtf8BytesPerChar + 1)
                                          : SQLLEN((chars + 1) * sizeof(SQLWCHAR));
            // Left unfilled: the driver writes each value before it is read.
            column.values.reset(new char[size_t(column.width) * CatalogArrayRows]);
            column.indicators.reset(new SQLLEN[CatalogArrayRows]);
        }
        m_status.reset(new SQLUSMALLINT[CatalogArrayRows]);
    }
    m_bound = statement;
    const auto set = [statement](SQLINTEGER attribute, SQLPOINTER value) {
        return succeeded(SQLSetStmtAttr(statement, attribute, value, 0));
    };
    bool ok = set(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN))
        && set(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(CatalogArrayRows))
        && set(SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched) && set(SQL_ATTR_ROW_STATUS_PTR, m_status.get());
    for (size_t c = 0; ok && c < m_columns.size(); ++c) {
        Column &column = m_columns[c];
        const SQLSMALLINT cType = column.integer ? SQL_C_SBIGINT : m_narrow ? SQL_C_CHAR : SQL_C_WCHAR;
        ok = succeeded(SQLBindCol(statement, SQLUSMALLINT(c + 1), cType, column.values.get(), column.width,
                                  column.indicators.get()));
    }
    if (!ok)
        unbind();
    return ok;
}

void CatalogResultReader::unbind()
{
    if (m_bound == SQL_NULL_HSTMT)
        return;
    SQLFreeStmt(m_bound, SQL_UNBIND);
    SQLSetStmtAttr(m_bound, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(m_bound, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(m_bound, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    m_bound = SQL_NULL_HSTMT;
}

bool CatalogResultReader::read(SQLHSTMT statement, BatchListSink &sink)
{
    if (!m_usable)
        return false;
    if (m_bound != statement) {
        unbind();
        if (!bind(statement))
            return false;
    } else {
        // The same function on the same statement: only a result of another
        // width could need binding again.
        SQLSMALLINT count = 0;
        if (!succeeded(SQLNumResultCols(statement, &count)) || size_t(count) != m_columns.size()) {
            unbind();
            if (!bind(statement))
                return false;
        }
    }
    const auto giveUp = [&] {
        sink.batches.clear();
        unbind();
        return false;
    };
    const SQLLEN terminator = m_narrow ? 1 : SQLLEN(sizeof(SQLWCHAR));
    RowBatch batch(int(m_columns.size()));
    qsizetype rows = 0;
    qsizetype bytes = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetchScroll(statement, SQL_FETCH_NEXT, 0);
        if (rc == SQL_NO_DATA)
            break;
        if (!succeeded(rc))
            return giveUp();
        const SQLULEN fetched = m_fetched;
        // Every value of the block must fit its buffer before any is kept,
        // and the block's cells are counted to store them in one piece.
        for (SQLULEN r = 0; r < fetched; ++r) {
            if (m_status[r] == SQL_ROW_ERROR)
                return giveUp();
            for (const Column &column : m_columns) {
                const SQLLEN indicator = column.indicators[r];
                if (indicator == SQL_NULL_DATA)
                    bytes += 1;
                else if (column.integer)
                    bytes += IntegerCellMaxBytes;
                else if (indicator == SQL_NO_TOTAL || indicator < 0 || indicator > column.width - terminator)
                    return giveUp();
                else
                    bytes += TextCellOverheadBytes + indicator / (m_narrow ? 1 : SQLLEN(sizeof(SQLWCHAR)));
            }
        }
        // Room for the first block; the batch grows as later ones are added.
        if (rows == 0)
            batch.reserve(int(fetched), bytes);
        rows += qsizetype(fetched);
        for (SQLULEN r = 0; r < fetched; ++r) {
            batch.beginRow();
            for (const Column &column : m_columns) {
                const SQLLEN indicator = column.indicators[r];
                const char *value = column.values.get() + size_t(column.width) * r;
                if (indicator == SQL_NULL_DATA) {
                    batch.addNull();
                } else if (column.integer) {
                    SQLBIGINT v;
                    std::memcpy(&v, value, sizeof v);
                    batch.addInteger(v);
                } else if (m_narrow) {
                    addUtf8Text(batch, value, indicator);
                } else {
                    batch.addUtf16(reinterpret_cast<const char16_t *>(value),
                                   indicator / qsizetype(sizeof(SQLWCHAR)));
                }
            }
            batch.endRow();
        }
    }
    sink.columns(m_infos);
    if (!batch.isEmpty())
        sink.rows(std::move(batch));
    return true;
}

} // namespace ado::odbc
