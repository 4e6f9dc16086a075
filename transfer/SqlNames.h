#pragma once

// Table names and query sources put into SQL with the connection's own
// identifier quote, so that names with blanks, brackets or mixed case reach
// every database as they were written.

#include <QString>

namespace ado { class Connection; }

namespace transfer {

// The connection's identifier quote character; a double quote when the
// driver names none.
QString IdentifierQuote(ado::Connection &connection);

// A table name quoted part by part ("schema.table" gives two quoted parts);
// a part already in brackets or quotes is unwrapped first.
QString QuoteTable(const QString &name, const QString &quote);

// A source: a query ("SELECT ..." or "(...)") becomes a sub-select with the
// alias q, anything else a quoted table name.
QString QuoteSource(const QString &text, const QString &quote);

} // namespace transfer
