#include "platform/ado/SqliteReader.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/OdbcHandles.h"
#include "platform/ado/OdbcResultReader.h"
#include "platform/ado/ResultBatches.h"
#include "platform/ado/RowBatchBuffer.h"

#include <sqlext.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace ado {

namespace {

// Rows read between two looks at a cancel.
constexpr int RowsBetweenCancelChecks = 4096;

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

// A value as the driver writes it as text: SQLite's text of it, a blob in
// SQL's literal form X'...'.
QByteArrayView textOf(sqlite3_stmt *st, int column, QByteArray &scratch)
{
    if (sqlite3_column_type(st, column) == SQLITE_BLOB) {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, column));
        scratch = "X'" + QByteArray(bytes, sqlite3_column_bytes(st, column)).toHex().toUpper() + '\'';
        return scratch;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return QByteArrayView(text, sqlite3_column_bytes(st, column));
}

// The cell of one value, of the kind its column gives, as the driver makes
// it from the value's text where the value is of another class than the
// column's (a text in a column of whole numbers): a whole number read as C
// reads one (0x and a leading 0 as hexadecimal and octal, the digits up to
// the first that is not one), a double as C reads one, Null where no number
// begins the text, and for a blob. A Boolean is true where its text begins
// with a digit from 1 to 9, Y or T.
void addValue(RowBatch &batch, sqlite3_stmt *st, int column, ValueKind kind, QByteArray &scratch)
{
    const int type = sqlite3_column_type(st, column);
    if (type == SQLITE_NULL)
        return batch.addNull();
    const bool number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    const auto text = [&] { return reinterpret_cast<const char *>(sqlite3_column_text(st, column)); };
    switch (kind) {
    case ValueKind::Integer: {
        if (type == SQLITE_INTEGER)
            return batch.addInteger(sqlite3_column_int64(st, column));
        if (type == SQLITE_BLOB)
            return batch.addNull();
        const char *begin = text();
        char *end = nullptr;
        const qint64 whole = std::strtoll(begin, &end, 0);
        return end == begin && !number ? batch.addNull() : batch.addInteger(whole);
    }
    case ValueKind::Bool: {
        const QByteArrayView bytes = textOf(st, column, scratch);
        const char first = bytes.isEmpty() ? '\0' : bytes.front();
        return batch.addBool(first != 0 && std::strchr("Yy123456789Tt", first));
    }
    case ValueKind::Double: {
        if (type == SQLITE_INTEGER)
            return batch.addDouble(double(sqlite3_column_int64(st, column)));
        if (type == SQLITE_FLOAT)
            return batch.addDouble(sqlite3_column_double(st, column));
        if (type == SQLITE_BLOB)
            return batch.addNull();
        const char *begin = text();
        char *end = nullptr;
        const double real = std::strtod(begin, &end);
        return end == begin ? batch.addNull() : batch.addDouble(real);
    }
    case ValueKind::Binary:
        if (type == SQLITE_BLOB)
            return batch.addBytes(static_cast<const char *>(sqlite3_column_blob(st, column)),
                                  sqlite3_column_bytes(st, column));
        {
            const char *bytes = text();
            return batch.addBytes(bytes, sqlite3_column_bytes(st, column));
        }
    case ValueKind::Text:
    case ValueKind::Decimal:
    case ValueKind::Clock: {
        const QByteArrayView bytes = textOf(st, column, scratch);
        if (kind == ValueKind::Decimal)
            return batch.addDecimal(bytes.data(), bytes.size());
        if (kind == ValueKind::Clock)
            return addClockOrText(batch, bytes.data(), bytes.size());
        return batch.addUtf8(bytes.data(), bytes.size());
    }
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
    // The driver types a column without a declared type (an expression) by
    // the value of its first row: such a result is the driver's to read.
    for (int c = 0; c < columns; ++c) {
        if (!sqlite3_column_decltype(st.get(), c))
            return false;
    }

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

    sink.columns(infos);
    const RowBatchBuffer::Filling filling;
    BatchEmitter out(sink, columns);
    QByteArray scratch;
    int sinceCheck = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        RowBatch &batch = out.batch();
        batch.beginRow();
        for (int c = 0; c < columns; ++c)
            addValue(batch, st.get(), c, kinds[size_t(c)], scratch);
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
