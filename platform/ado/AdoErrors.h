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
constexpr long ConnectionLost = -2147467260;    // the session's database or server went away
constexpr long Cancelled = -2146824576;         // the user stopped the operation
}

// The source that provider errors carry.
inline QString errorSource() { return QStringLiteral("ODBC"); }

inline rt::Error providerError(long number, const QString &description)
{
    return rt::Error(number, description, errorSource());
}

// The error of an operation on a closed connection, session or recordset.
inline rt::Error closedError()
{
    return providerError(ErrorNumber::NotAllowedClosed,
                         QStringLiteral("Operation is not allowed when the object is closed."));
}

// The error of an operation on a session whose database went away.
inline rt::Error connectionLostError()
{
    return providerError(ErrorNumber::ConnectionLost, QStringLiteral("The connection to the database was lost."));
}

// The error of a statement the user stopped before it ran or while it ran.
inline rt::Error cancelledError()
{
    return providerError(ErrorNumber::Cancelled, QStringLiteral("Operation was cancelled."));
}

// The error of an operation that needs a closed recordset.
inline rt::Error openError()
{
    return providerError(ErrorNumber::OperationNotAllowed,
                         QStringLiteral("Operation is not allowed when the object is open."));
}

// The error of a collection look-up that finds nothing.
inline rt::Error itemNotFoundError()
{
    return providerError(ErrorNumber::ItemNotFound,
                         QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                        "or ordinal."));
}

} // namespace ado
