#pragma once

// The rows of one recordset, shared by the recordset and its clones: the
// fetched rows as RowBatches (read-only, compact), an overlay of values for
// rows that were edited or added, the pending changes of batch editing, and
// the set of rows that are gone. Rows are named by a row id: fetched rows
// 0..fetchedCount()-1 in fetch order, added rows after them.

#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"

#include <QBitArray>
#include <QHash>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ado {

class Recordset;

enum class PendingChange { New, Modified, Deleted };

class RecordStore : public RowSink {
public:
    QVector<ColumnInfo> columnInfos;
    // The values of chapter columns (type adChapter): the recordset that
    // belongs to a stored row, made by the shape that built the set.
    std::function<std::shared_ptr<Recordset>(qint64 id, int column)> chapters;

    // RowSink: how a session fills the store.
    void columns(const QVector<ColumnInfo> &columns) override;
    void rows(RowBatch &&batch) override;

    qint64 fetchedCount() const { return m_fetched; }
    qint64 endId() const { return m_nextId; }
    qsizetype batchBytes() const;

    // The row's value as the recordset shows it (overlay first).
    QVariant value(qint64 id, int column) const;
    QVector<QVariant> rowValues(qint64 id) const;
    // The cells of a fetched row that was never edited, as stored, into
    // cells (one per column); false for any other row.
    bool fetchedCells(qint64 id, RowBatch::Cell *cells) const;
    // The value when last read from or written to the database.
    QVariant original(qint64 id, int column) const;

    bool isGone(qint64 id) const { return m_gone.contains(id); }
    bool hasGoneRows() const { return !m_gone.isEmpty(); }
    // Changes structure of the visible row list (add, remove, delete mark).
    quint64 version() const { return m_version; }

    qint64 addRow(const QVector<QVariant> &values);
    void setRow(qint64 id, const QVector<QVariant> &values);
    void removeRow(qint64 id);

    // Pending changes of batch editing, in row order.
    const std::map<qint64, PendingChange> &pending() const { return m_pending; }
    void setPending(qint64 id, PendingChange change);
    // The row was written: its values become the originals.
    void markWritten(qint64 id);
    // Drops the pending change and the edits of a row.
    void discardPending(qint64 id);
    // The columns given a value, Null included, in a row not yet written:
    // an INSERT names those and leaves the others to their defaults.
    void markAssigned(qint64 id, const QBitArray &columns);
    bool wasAssigned(qint64 id, int column) const;
    bool isDeleted(qint64 id) const;
    bool hasDeletedRows() const { return m_deletedCount > 0; }

private:
    QVariant fetchedValue(qint64 id, int column) const;
    // The fetched batch holding a row and the row's place in it, or nullptr.
    const RowBatch *batchOf(qint64 id, int &row) const;

    std::vector<RowBatch> m_batches;
    std::vector<qint64> m_batchStarts;
    qint64 m_fetched = 0;
    qint64 m_nextId = 0;
    mutable size_t m_lastBatch = 0;

    QHash<qint64, QVector<QVariant>> m_current;
    QHash<qint64, QVector<QVariant>> m_originals;
    std::map<qint64, PendingChange> m_pending;
    QHash<qint64, QBitArray> m_assigned;
    QSet<qint64> m_gone;
    int m_deletedCount = 0;
    quint64 m_version = 0;
};

} // namespace ado
