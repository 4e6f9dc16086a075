#include "platform/ado/OdbcCatalog.h"

#include "platform/ado/AdoErrors.h"

namespace ado::odbc {

void readSchema(SQLHDBC, SchemaKind, const QVector<QVariant> &, RowSink &)
{
    throw providerError(ErrorNumber::NotSupported,
                        QStringLiteral("Object or provider is not capable of performing requested operation."));
}

} // namespace ado::odbc
