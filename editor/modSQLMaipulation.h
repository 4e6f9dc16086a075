#pragma once

#include <QString>

// SQL built from object names.
namespace modSQLMaipulation {

// An object name fit to stand in SQL: a name with a blank is bracketed, a
// sub-select with a blank is parenthesised so that it can stand after FROM;
// a name that already holds "[" or has no blank comes back unchanged.
QString QuoteName(const QString &name);

} // namespace modSQLMaipulation
