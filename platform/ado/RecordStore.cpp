#include "platform/ado/RecordStore.h"

#include <algorithm>

namespace ado {

void RecordStore::columns(const QVector<ColumnInfo> &columns)
{
    columnInfos = columns;
}

void RecordStore::rows(RowBatch &&batch)
{
    if (batch.isEmpty())
        return;
    // Fetched rows arrive before any row is added.
    Q_ASSERT(m_nextId == m_fetched);
    m_batchStarts.push_back(m_fetched);
    m_fetched += batch.rowCount();
    m_nextId = m_fetched;
    m_batches.push_back(std::move(batch));
    ++m_version;
}

qsizetype RecordStore::batchBytes() const
{
    qsizetype total = 0;
    for (const RowBatch &b : m_batches)
        total += b.byteSize();
    return total + qsizetype(m_batchStarts.capacity() * sizeof(qint64));
}

const RowBatch *RecordStore::batchOf(qint64 id, int &row) const
{
    if (id < 0 || id >= m_fetched)
        return nullptr;
    // Sequential reads stay in one batch; look there before searching.
    size_t b = m_lastBatch;
    if (b >= m_batches.size() || id < m_batchStarts[b] || id >= m_batchStarts[b] + m_batches[b].rowCount()) {
        const auto it = std::upper_bound(m_batchStarts.begin(), m_batchStarts.end(), id);
        b = size_t(it - m_batchStarts.begin()) - 1;
        m_lastBatch = b;
    }
    row = int(id - m_batchStarts[b]);
    return &m_batches[b];
}

QVariant RecordStore::fetchedValue(qint64 id, int column) const
{
    int row = 0;
    const RowBatch *batch = batchOf(id, row);
    return batch ? batch->value(row, column) : QVariant();
}

QVariant RecordStore::value(qint64 id, int column) const
{
    const auto it = m_current.constFind(id);
    if (it != m_current.constEnd())
        return it->value(column);
    return fetchedValue(id, column);
}

QVector<QVariant> RecordStore::rowValues(qint64 id) const
{
    const auto it = m_current.constFind(id);
    if (it != m_current.constEnd())
        return *it;
    int row = 0;
    const RowBatch *batch = batchOf(id, row);
    return batch ? batch->rowValues(row) : QVector<QVariant>(columnInfos.size());
}

bool RecordStore::fetchedCells(qint64 id, RowBatch::Cell *cells) const
{
    if (m_current.contains(id))
        return false;
    int row = 0;
    const RowBatch *batch = batchOf(id, row);
    if (!batch)
        return false;
    batch->rowCells(row, cells);
    return true;
}

QVariant RecordStore::original(qint64 id, int column) const
{
    const auto it = m_originals.constFind(id);
    if (it != m_originals.constEnd())
        return it->value(column);
    return fetchedValue(id, column);
}

qint64 RecordStore::addRow(const QVector<QVariant> &values)
{
    const qint64 id = m_nextId++;
    m_current.insert(id, values);
    ++m_version;
    return id;
}

void RecordStore::setRow(qint64 id, const QVector<QVariant> &values)
{
    m_current.insert(id, values);
}

void RecordStore::removeRow(qint64 id)
{
    if (isDeleted(id))
        --m_deletedCount;
    m_pending.erase(id);
    m_assigned.remove(id);
    m_current.remove(id);
    m_originals.remove(id);
    m_gone.insert(id);
    ++m_version;
}

void RecordStore::setPending(qint64 id, PendingChange change)
{
    const bool wasDeleted = isDeleted(id);
    m_pending[id] = change;
    if (change == PendingChange::Deleted && !wasDeleted) {
        ++m_deletedCount;
        ++m_version;
    }
}

bool RecordStore::isDeleted(qint64 id) const
{
    const auto it = m_pending.find(id);
    return it != m_pending.end() && it->second == PendingChange::Deleted;
}

void RecordStore::markWritten(qint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    if (it->second == PendingChange::Deleted) {
        removeRow(id);
        return;
    }
    m_pending.erase(it);
    m_assigned.remove(id);
    m_originals.insert(id, rowValues(id));
}

void RecordStore::discardPending(qint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    const PendingChange change = it->second;
    if (change == PendingChange::New) {
        removeRow(id);
        return;
    }
    if (change == PendingChange::Deleted) {
        --m_deletedCount;
        ++m_version;
    }
    m_pending.erase(it);
    const auto orig = m_originals.constFind(id);
    if (orig != m_originals.constEnd())
        m_current.insert(id, *orig);
    else
        m_current.remove(id);
}

void RecordStore::markAssigned(qint64 id, const QBitArray &columns)
{
    QBitArray &assigned = m_assigned[id];
    if (assigned.size() < columns.size())
        assigned.resize(columns.size());
    assigned |= columns;
}

bool RecordStore::wasAssigned(qint64 id, int column) const
{
    const auto it = m_assigned.constFind(id);
    return it != m_assigned.constEnd() && column < it->size() && it->testBit(column);
}

} // namespace ado
