#include "platform/ado/RecordStore.h"

#include <algorithm>
#include <utility>

namespace ado {

namespace {
// Fetched rows after the first batch are kept together in blocks of this
// size, each mapped on its own (two huge pages where the system has them):
// the batches a session hands over, a few hundred KiB each, would otherwise
// stay in fresh heap memory that faults every 4 KiB, which cost more than
// copying them. The first batch is kept as it came, so that the first rows
// are there at once.
constexpr qsizetype BlockBytes = 4 * 1024 * 1024;
// Rows a block makes room for beyond what its first batch's rows per byte
// foretell; a block whose rows run out before its bytes simply ends early.
constexpr double BlockRowMargin = 1.25;
} // namespace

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
    const qint64 start = m_fetched;
    m_fetched += batch.rowCount();
    m_nextId = m_fetched;
    ++m_version;
    if (m_blockOpen && m_batches.back().appendInPlace(batch))
        return;
    finishFetch();
    m_batchStarts.push_back(start);
    if (!m_batches.empty() && batch.dataSize() < BlockBytes / 2 && batch.columnCount() > 0) {
        const double rowsPerByte = double(batch.rowCount()) / double(qMax<qsizetype>(batch.dataSize(), 1));
        // Every cell takes a byte at least.
        const qsizetype mostRows = BlockBytes / batch.columnCount();
        RowBatch block(batch.columnCount());
        block.reserve(int(qMin(qsizetype(rowsPerByte * BlockBytes * BlockRowMargin) + 1, mostRows)), BlockBytes);
        if (block.appendInPlace(batch)) {
            m_batches.push_back(std::move(block));
            m_blockOpen = true;
            return;
        }
    }
    m_batches.push_back(std::move(batch));
}

void RecordStore::finishFetch()
{
    if (std::exchange(m_blockOpen, false))
        m_batches.back().squeeze();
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
