#pragma once

// A sink that keeps a small result as plain rows of values: for catalogue
// results that are reshaped before use, never for user results.

#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"

#include <vector>

namespace ado {

class TableSink : public RowSink {
public:
    QVector<ColumnInfo> infos;
    QVector<QVector<QVariant>> table;

    void columns(const QVector<ColumnInfo> &c) override { infos = c; }
    void rows(RowBatch &&batch) override
    {
        table.reserve(table.size() + batch.rowCount());
        for (int r = 0; r < batch.rowCount(); ++r)
            table.append(batch.rowValues(r));
    }
    // The index of a column by name without regard to case, -1 when absent.
    int column(const QString &name) const
    {
        for (int i = 0; i < infos.size(); ++i) {
            if (infos[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

// A sink that keeps a catalogue result's batches as they come, for reshaping
// it cell by cell.
class BatchListSink : public RowSink {
public:
    QVector<ColumnInfo> infos;
    std::vector<RowBatch> batches;

    void columns(const QVector<ColumnInfo> &c) override { infos = c; }
    void rows(RowBatch &&batch) override { batches.push_back(std::move(batch)); }
};

} // namespace ado
