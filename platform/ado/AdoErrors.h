#pragma once

// The error numbers this layer raises, as ADO reports them, and the helper
// that makes a provider error.

#include "platform/runtime/Error.h"

namespace ado {

namespace ErrorNumber {
constexpr long Fail = -2147467259;              // unspecified provider failure
constexpr long LoginFailed = -2147217843;       // wrong user name or password
constexpr long ErrorsInCommand = -2147217900;   // the statement was rejected
constexpr long TableNotFound = -2147217865;     // an object named by the statement does not exist
constexpr long IntegrityViolation = -2147217873; // a key or constraint refused the change
constexpr long CantConvertValue = -2147217913;  // a value does not fit its column
constexpr long RowNotFound = -2147217864;       // an update or delete found no row
constexpr long NotSupported = -2146825037;      // the provider cannot do what was asked
constexpr long NotAllowedClosed = -2146824584;  // the object is closed
constexpr long NoCurrentRecord = -2146825267;   // BOF or EOF, or the record was deleted
constexpr long ItemNotFound = -2146825023;      // no field of that name or position
constexpr long ArgumentsWrong = -2146825287;    // arguments of the wrong type or out of range
constexpr long OperationNotAllowed = -2146825069; // not allowed in this context
}

// The source that provider errors carry.
inline QString errorSource() { return QStringLiteral("ODBC"); }

inline rt::Error providerError(long number, const QString &description)
{
    return rt::Error(number, description, errorSource());
}

} // namespace ado
