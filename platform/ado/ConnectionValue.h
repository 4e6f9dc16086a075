#pragma once

#include <QString>

namespace ado {

// A value for an ODBC connection string: enclosed in braces, with '}'
// doubled, so that ';', braces and outer blanks stay part of the value.
QString BraceConnectionValue(const QString &value);
// The value as it stands when it needs no braces, else braced.
QString QuoteConnectionValue(const QString &value);

} // namespace ado
