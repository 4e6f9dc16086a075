#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"

#include "platform/runtime/Error.h"

namespace ado {

// Sessions without a bulk path write the rows one statement at a time.
RowWriteResult Session::writeRows(const QString &sql, const RowBatch &rows, const RowTarget &)
{
    RowWriteResult result;
    QVector<QVariant> values(rows.columnCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < rows.columnCount(); ++c)
            values[c] = rows.value(r, c);
        try {
            const qint64 stored = execute(sql, values, nullptr).recordsAffected;
            result.written += stored >= 0 ? stored : 1;
        } catch (const rt::Error &error) {
            if (!isOpen())
                throw;
            result.rejected.append({r, error.Number(), error.Description()});
        }
    }
    return result;
}

} // namespace ado
