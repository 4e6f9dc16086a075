#pragma once

// Reads the results of one catalogue function called again and again on one
// statement (once per table of a listing): the function fixes its result's
// columns, so they are described and bound once, and each result is fetched
// in row arrays into those buffers and stored in one batch of its exact size.
// A result the general reader must read (see read) is left to it.

#include "platform/ado/TableSink.h"

#include <memory>
#include <sql.h>
#include <vector>

namespace ado::odbc {

class CatalogResultReader {
public:
    // utf8Narrow: the driver hands out narrow text as the database's UTF-8,
    // so text is bound narrow, sparing the driver a conversion of every cell.
    explicit CatalogResultReader(bool utf8Narrow = false);
    ~CatalogResultReader();
    CatalogResultReader(const CatalogResultReader &) = delete;
    CatalogResultReader &operator=(const CatalogResultReader &) = delete;

    // Reads the rest of the statement's current result into sink with the
    // cells the general reader stores. False, with sink empty, when this
    // result is the general reader's to read: a column of a kind not bound
    // here, a value longer than its buffer, or a row in error; the cursor is
    // then still open and the statement unbound.
    bool read(SQLHSTMT statement, BatchListSink &sink);
    // Whether the buffers are bound to a statement.
    bool isBound() const { return m_bound != SQL_NULL_HSTMT; }
    // Takes the buffers off the statement they are bound to.
    void unbind();
    // The statement the buffers were bound to is gone.
    void forget() { m_bound = SQL_NULL_HSTMT; }

private:
    struct Column;
    bool bind(SQLHSTMT statement);

    bool m_narrow;
    QVector<ColumnInfo> m_infos;
    std::vector<Column> m_columns;
    // False once a result showed columns not bound here: the function's
    // results are then all the general reader's.
    bool m_usable = true;
    SQLHSTMT m_bound = SQL_NULL_HSTMT;
    SQLULEN m_fetched = 0;
    std::unique_ptr<SQLUSMALLINT[]> m_status;
};

} // namespace ado::odbc
