#pragma once

// The first value of a statement's result, read straight from a session:
// for tests that look at the database beside the program.

#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"

namespace qwtest {

// An invalid QVariant when the result has no row.
inline QVariant firstValue(ado::Session &session, const QString &sql)
{
    struct First : ado::RowSink {
        QVariant value;
        void columns(const QVector<ado::ColumnInfo> &) override {}
        void rows(ado::RowBatch &&batch) override
        {
            if (!value.isValid() && batch.rowCount() > 0)
                value = batch.value(0, 0);
        }
    } sink;
    session.execute(sql, {}, &sink);
    return sink.value;
}

} // namespace qwtest
