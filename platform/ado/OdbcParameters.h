#pragma once

// Binds QVariant values to the '?' markers of an ODBC statement. The buffers
// must live until the statement has run.

#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <sql.h>
#include <vector>

namespace ado::odbc {

struct ParameterBuffers {
    std::vector<QByteArray> values;
    std::vector<SQLLEN> indicators;
};

void bindParameters(SQLHSTMT statement, const QVector<QVariant> &parameters, ParameterBuffers &buffers);

// Whether a value's type is a whole number, bound as one.
bool isWholeNumber(const QVariant &value);

} // namespace ado::odbc
