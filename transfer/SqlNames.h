#pragma once

// Table names and query sources put into SQL as the connection writes
// names, so that names with blanks, dots, brackets or mixed case reach every
// database as they were written.

#include "platform/ado/Session.h"

#include <QString>
#include <QVector>

namespace ado { class Connection; }

namespace transfer {

// A table or column name quoted whole in the connection's dialect: a dot is
// part of the name, never a schema separator.
QString QuoteTable(const QString &name, ado::Connection &connection);

// A source: a query ("SELECT ..." or "(...)") becomes a sub-select with the
// alias q, anything else a table as the picker names it
// (modSQLMaipulation::QuoteObject).
QString QuoteSource(const QString &text, ado::Connection &connection);

// The columns of a table as the picker names it (with its schema where the
// name gives one), read with a query that returns no rows, named as the
// catalogue names them.
QVector<ado::ColumnInfo> ObjectColumns(ado::Connection &connection, const QString &object);

} // namespace transfer
