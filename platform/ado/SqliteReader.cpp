#include "platform/ado/SqliteReader.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcResultReader.h"
#include "platform/ado/OdbcTypes.h"
#include "platform/ado/ResultBatches.h"
#include "platform/ado/RowBatchBuffer.h"

#include <sqlext.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>

#include <memory>

namespace ado {

namespace {

// Rows read between two looks at a cancel.
constexpr int RowsBetweenCancelChecks = 4096;
// The sizes the driver gives a column without a declared type.
constexpr SQLULEN UndeclaredWholeDigits = 10;
constexpr SQLULEN UndeclaredRealDigits = 54;
constexpr SQLULEN UndeclaredLength = 255;

struct FinalizeStatement {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Whether nothing but blanks and semicolons follows the statement.
bool endsThere(const char *tail)
{
    for (; tail && *tail; ++tail) {
        if (*tail != ';' && *tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n')
            return false;
    }
    return true;
}

// A number of a column declared as a decimal, as the decimal's text: every
// digit of a whole number, and the fewest digits that read back as the same
// double (where SQLite's own text has fifteen).
template<typename Number>
void addDecimalNumber(RowBatch &batch, Number value)
{
    char digits[32];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    batch.addDecimal(digits, written.ptr - digits);
}

// The cell of one value, by the value's own storage class whatever its
// column declares: a whole number whole, a double with every digit, text as
// text and a blob as its bytes. A column's declaration only says whether a
// number is a decimal's, and whether a text is read as a date, time or
// timestamp, where it is one.
// (A value of another class than its column's is SQLite's own: reading it
// the column's way would drop digits, or make a blob or a text Null.)
void addValue(RowBatch &batch, sqlite3_stmt *st, int column, ValueKind kind)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        return batch.addNull();
    case SQLITE_INTEGER: {
        const qint64 whole = sqlite3_column_int64(st, column);
        // A Boolean column holds 0 and 1: it reads as the Boolean it is.
        if (kind == ValueKind::Bool && (whole == 0 || whole == 1))
            return batch.addBool(whole == 1);
        if (kind == ValueKind::Decimal)
            return addDecimalNumber(batch, whole);
        return batch.addInteger(whole);
    }
    case SQLITE_FLOAT: {
        const double real = sqlite3_column_double(st, column);
        if (kind == ValueKind::Decimal && std::isfinite(real))
            return addDecimalNumber(batch, real);
        return batch.addDouble(real);
    }
    case SQLITE_BLOB:
        return batch.addBytes(static_cast<const char *>(sqlite3_column_blob(st, column)),
                              sqlite3_column_bytes(st, column));
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
        const qsizetype size = sqlite3_column_bytes(st, column);
        if (kind == ValueKind::Clock)
            return addClockOrText(batch, text, size);
        return batch.addUtf8(text, size);
    }
    }
}

// A column without a declared type (an expression, or a table's column
// declared without one), described as the driver describes it when it runs
// the statement: by the class of its first value.
void describeByFirstValue(ColumnInfo &info, sqlite3_stmt *st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return odbc::describeColumn(info, SQL_INTEGER, UndeclaredWholeDigits, 0);
    case SQLITE_FLOAT:
        return odbc::describeColumn(info, SQL_DOUBLE, UndeclaredRealDigits, 0);
    case SQLITE_BLOB:
        return odbc::describeColumn(info, SQL_BINARY, UndeclaredLength, 0);
    default:
        return; // text, or Null: the driver's text column
    }
}

} // namespace

bool SqliteReader::read(sqlite3 *db, SQLHDBC dbc, const QString &sql, RowSink &sink,
                        const std::function<bool()> &cancelled)
{
    // The driver's escapes ({fn ...}, {d '...'}) are the driver's to read.
    if (!db || sql.contains(QLatin1Char('{')))
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *made = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), 0, &made, &tail) != SQLITE_OK) {
        sqlite3_finalize(made);
        return false; // the driver reports the error as it does
    }
    SqliteStatement st(made);
    const int columns = st ? sqlite3_column_count(st.get()) : 0;
    if (!st || !endsThere(tail) || !sqlite3_stmt_readonly(st.get()) || columns == 0
        || sqlite3_bind_parameter_count(st.get()) != 0)
        return false;
    // The columns as the driver describes them, the statement prepared by
    // it and never run.
    QVector<ColumnInfo> infos;
    {
        odbc::Statement described(dbc);
        odbc::turnEscapeScanningOff(described.handle());
        SQLSMALLINT count = 0;
        if (!odbc::succeeded(odbc::prepareText(dbc, described.handle(), sql))
            || !odbc::succeeded(SQLNumResultCols(described.handle(), &count)) || count != columns)
            return false;
        infos = odbc::describeResult(dbc, described.handle(), count);
    }
    std::vector<ValueKind> kinds;
    kinds.reserve(size_t(columns));
    for (const ColumnInfo &info : std::as_const(infos))
        kinds.push_back(valueKindFor(info.type));

    int rc = sqlite3_step(st.get());
    // Columns without a declared type are described by their first values.
    if (rc == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (!sqlite3_column_decltype(st.get(), c))
                describeByFirstValue(infos[c], st.get(), c);
        }
    }
    sink.columns(infos);
    const RowBatchBuffer::Filling filling;
    BatchEmitter out(sink, columns);
    int sinceCheck = 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st.get())) {
        RowBatch &batch = out.batch();
        batch.beginRow();
        for (int c = 0; c < columns; ++c)
            addValue(batch, st.get(), c, kinds[size_t(c)]);
        out.rowDone();
        if (++sinceCheck == RowsBetweenCancelChecks) {
            sinceCheck = 0;
            if (cancelled && cancelled())
                throw cancelledError();
        }
    }
    if (rc != SQLITE_DONE) {
        if (rc == SQLITE_INTERRUPT && cancelled && cancelled())
            throw cancelledError();
        throw providerError(ErrorNumber::Fail,
                            QStringLiteral("[SQLite]%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(db))).arg(rc));
    }
    out.flush();
    return true;
}

} // namespace ado
