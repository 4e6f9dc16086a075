#include "OdbcLoops.h"
#include "bench/support/OdbcCheck.h"
#include "bench/support/RawOdbc.h"

#include <QFile>
#include <QList>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// The bench table's columns: a row's markers.
constexpr int kColumns = 8;
// Rows a statement carries: PostgreSQL's driver loses its way past some
// thousands of markers in one statement.
constexpr SQLULEN kArraySize = 4000 / kColumns;
constexpr SQLLEN kTextBytes = 64;

// One connection with autocommit off, closed with its statements.
class Link {
public:
    explicit Link(const QString &connectionString) : m_raw(connectionString) {}
    ~Link()
    {
        for (SQLHSTMT st : m_statements)
            SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
    SQLHSTMT statement()
    {
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_raw.connection(), &st);
        m_statements.push_back(st);
        return st;
    }
    void begin()
    {
        bench::odbcCheck(SQLSetConnectAttr(m_raw.connection(), SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                         SQL_HANDLE_DBC, m_raw.connection());
    }
    void commit()
    {
        bench::odbcCheck(SQLEndTran(SQL_HANDLE_DBC, m_raw.connection(), SQL_COMMIT), SQL_HANDLE_DBC,
                         m_raw.connection());
    }

private:
    bench::RawOdbc m_raw;
    std::vector<SQLHSTMT> m_statements;
};

// Column-wise arrays for one block of rows of the bench table.
struct Arrays {
    std::vector<SQLBIGINT> id = std::vector<SQLBIGINT>(kArraySize);
    std::vector<char> name = std::vector<char>(kArraySize * kTextBytes);
    std::vector<double> amount = std::vector<double>(kArraySize);
    std::vector<SQLBIGINT> qty = std::vector<SQLBIGINT>(kArraySize);
    std::vector<char> note = std::vector<char>(kArraySize * kTextBytes);
    // The date, the timestamp and the decimal as their text, which both
    // drivers take as the database reads it.
    std::vector<char> day = std::vector<char>(kArraySize * kTextBytes);
    std::vector<char> stamp = std::vector<char>(kArraySize * kTextBytes);
    std::vector<char> price = std::vector<char>(kArraySize * kTextBytes);
    std::vector<SQLLEN> indicators[kColumns] = {
        std::vector<SQLLEN>(kArraySize), std::vector<SQLLEN>(kArraySize), std::vector<SQLLEN>(kArraySize),
        std::vector<SQLLEN>(kArraySize), std::vector<SQLLEN>(kArraySize), std::vector<SQLLEN>(kArraySize),
        std::vector<SQLLEN>(kArraySize), std::vector<SQLLEN>(kArraySize)};

    // Binds the first rows rows to the markers of a multi-row VALUES list,
    // a row's columns each.
    void bindParameters(SQLHSTMT st, SQLULEN rows)
    {
        const auto text = [&](SQLUSMALLINT marker, std::vector<char> &column, std::vector<SQLLEN> &indicator, SQLULEN r) {
            bench::odbcCheck(SQLBindParameter(st, marker, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, kTextBytes, 0,
                                              column.data() + r * kTextBytes, kTextBytes, &indicator[r]),
                             SQL_HANDLE_STMT, st);
        };
        for (SQLULEN r = 0; r < rows; ++r) {
            const auto n = SQLUSMALLINT(r * kColumns);
            bench::odbcCheck(SQLBindParameter(st, n + 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &id[r], 0,
                                              &indicators[0][r]), SQL_HANDLE_STMT, st);
            bench::odbcCheck(SQLBindParameter(st, n + 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, kTextBytes, 0,
                                              name.data() + r * kTextBytes, kTextBytes, &indicators[1][r]),
                             SQL_HANDLE_STMT, st);
            bench::odbcCheck(SQLBindParameter(st, n + 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &amount[r], 0,
                                              &indicators[2][r]), SQL_HANDLE_STMT, st);
            bench::odbcCheck(SQLBindParameter(st, n + 4, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &qty[r], 0,
                                              &indicators[3][r]), SQL_HANDLE_STMT, st);
            text(n + 5, note, indicators[4], r);
            text(n + 6, day, indicators[5], r);
            text(n + 7, stamp, indicators[6], r);
            text(n + 8, price, indicators[7], r);
        }
    }
    void bindColumns(SQLHSTMT st)
    {
        bench::odbcCheck(SQLBindCol(st, 1, SQL_C_SBIGINT, id.data(), 0, indicators[0].data()), SQL_HANDLE_STMT, st);
        bench::odbcCheck(SQLBindCol(st, 2, SQL_C_CHAR, name.data(), kTextBytes, indicators[1].data()), SQL_HANDLE_STMT, st);
        bench::odbcCheck(SQLBindCol(st, 3, SQL_C_DOUBLE, amount.data(), 0, indicators[2].data()), SQL_HANDLE_STMT, st);
        bench::odbcCheck(SQLBindCol(st, 4, SQL_C_SBIGINT, qty.data(), 0, indicators[3].data()), SQL_HANDLE_STMT, st);
        bench::odbcCheck(SQLBindCol(st, 5, SQL_C_CHAR, note.data(), kTextBytes, indicators[4].data()), SQL_HANDLE_STMT, st);
        bench::odbcCheck(SQLBindCol(st, 6, SQL_C_CHAR, day.data(), kTextBytes, indicators[5].data()), SQL_HANDLE_STMT, st);
        bench::odbcCheck(SQLBindCol(st, 7, SQL_C_CHAR, stamp.data(), kTextBytes, indicators[6].data()), SQL_HANDLE_STMT, st);
        bench::odbcCheck(SQLBindCol(st, 8, SQL_C_CHAR, price.data(), kTextBytes, indicators[7].data()), SQL_HANDLE_STMT, st);
    }
    void setText(std::vector<char> &column, std::vector<SQLLEN> &indicator, size_t row, const QByteArray &text)
    {
        const size_t n = std::min<size_t>(size_t(text.size()), kTextBytes - 1);
        std::memcpy(column.data() + row * kTextBytes, text.constData(), n);
        indicator[row] = text.isEmpty() ? SQL_NULL_DATA : SQLLEN(n);
    }
};

// One INSERT of rows rows: a multi-row VALUES list, the fastest way
// through either driver.
QByteArray insertOf(SQLULEN rows)
{
    QByteArray sql = "INSERT INTO bench (id, name, amount, qty, note, day, stamp, price) VALUES ";
    for (SQLULEN r = 0; r < rows; ++r)
        sql += r ? ",(?,?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?,?)";
    return sql;
}

// The prepared INSERT of a whole block, bound once, and a statement of
// its own for the shorter last block.
class Inserts {
public:
    Inserts(Link &link, Arrays &arrays) : m_link(link), m_arrays(arrays), m_full(prepare(kArraySize)) {}
    void write(SQLULEN rows)
    {
        const SQLHSTMT st = rows == kArraySize ? m_full : prepare(rows);
        bench::odbcCheck(SQLExecute(st), SQL_HANDLE_STMT, st);
        SQLFreeStmt(st, SQL_CLOSE);
    }

private:
    SQLHSTMT prepare(SQLULEN rows)
    {
        SQLHSTMT st = m_link.statement();
        const QByteArray sql = insertOf(rows);
        bench::odbcCheck(SQLPrepareA(st, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql.constData())), SQL_NTS),
                         SQL_HANDLE_STMT, st);
        m_arrays.bindParameters(st, rows);
        return st;
    }
    Link &m_link;
    Arrays &m_arrays;
    SQLHSTMT m_full;
};

} // namespace

qint64 insertCsvRows(const QString &connectionString, const QString &csvPath)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the file");
    Link link(connectionString);
    link.begin();
    Arrays a;
    Inserts inserts(link, a);
    file.readLine(); // the names
    qint64 written = 0;
    SQLULEN filled = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split(',');
        a.id[filled] = f.value(0).toLongLong();
        a.indicators[0][filled] = 0;
        a.setText(a.name, a.indicators[1], filled, f.value(1));
        a.amount[filled] = f.value(2).toDouble();
        a.indicators[2][filled] = 0;
        a.qty[filled] = f.value(3).toLongLong();
        a.indicators[3][filled] = 0;
        a.setText(a.note, a.indicators[4], filled, f.value(4));
        a.setText(a.day, a.indicators[5], filled, f.value(5));
        a.setText(a.stamp, a.indicators[6], filled, f.value(6));
        a.setText(a.price, a.indicators[7], filled, f.value(7));
        if (++filled == kArraySize) {
            inserts.write(filled);
            written += qint64(filled);
            filled = 0;
        }
    }
    if (filled > 0) {
        inserts.write(filled);
        written += qint64(filled);
    }
    link.commit();
    return written;
}

qint64 copyRows(const QString &sourceConnection, const QString &destinationConnection)
{
    Link source(sourceConnection);
    Link destination(destinationConnection);
    destination.begin();
    SQLHSTMT read = source.statement();
    Arrays a;
    SQLULEN fetched = 0;
    SQLSetStmtAttr(read, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(read, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kArraySize), 0);
    SQLSetStmtAttr(read, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    const char *select = "SELECT id, name, amount, qty, note, day, stamp, price FROM bench";
    bench::odbcCheck(SQLExecDirectA(read, reinterpret_cast<SQLCHAR *>(const_cast<char *>(select)), SQL_NTS), SQL_HANDLE_STMT, read);
    a.bindColumns(read);
    Inserts inserts(destination, a);
    qint64 written = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetch(read);
        if (rc == SQL_NO_DATA)
            break;
        bench::odbcCheck(rc, SQL_HANDLE_STMT, read);
        inserts.write(fetched);
        written += qint64(fetched);
    }
    destination.commit();
    return written;
}
