#pragma once

// Schema rowsets from the ODBC catalogue functions, with OLE DB's column names.

#include "platform/ado/Session.h"

#include <sql.h>

namespace ado::odbc {

// A sink that drops what it receives.
class DiscardSink : public RowSink {
public:
    void columns(const QVector<ColumnInfo> &) override {}
    void rows(RowBatch &&) override {}
};

// Reads the schema rowset of kind into sink; a kind the driver cannot supply
// throws a provider error.
void readSchema(SQLHDBC connection, SchemaKind kind, const QVector<QVariant> &restrictions, RowSink &sink);

} // namespace ado::odbc
