// Editing a recordset: the edit buffer of the current record and the
// pending changes of batch-optimistic sets.

#include "platform/ado/AdoErrors.h"
#include "platform/ado/BatchWriter.h"
#include "platform/ado/FieldValue.h"
#include "platform/ado/RecordStore.h"
#include "platform/ado/Recordset.h"

#include <optional>

namespace ado {

namespace {

rt::Error readOnlyError()
{
    return providerError(ErrorNumber::NotSupported,
                         QStringLiteral("Current Recordset does not support updating. This may be a limitation of "
                                        "the provider, or of the selected locktype."));
}

rt::Error insufficientKeyError(const QString &problem)
{
    return providerError(ErrorNumber::Fail,
                         QStringLiteral("Insufficient key column information for updating or refreshing: %1.").arg(problem));
}

using Work = std::vector<std::pair<qint64, PendingChange>>;

// Writes the work in its order, each run of changed rows that set the same
// columns together (BatchWriter::writeChanged); done(index, error) follows
// each entry's writing, with no error when it was written.
template <typename Done>
void writeWork(BatchWriter &writer, const Work &work, bool keyless, const QString &problem, Done done)
{
    for (size_t i = 0; i < work.size();) {
        const auto [id, change] = work[i];
        if (change != PendingChange::Modified || keyless) {
            std::optional<rt::Error> error;
            try {
                if (keyless && change != PendingChange::New)
                    throw insufficientKeyError(problem);
                writer.write(id, change);
            } catch (const rt::Error &e) {
                error = e;
            }
            done(i++, error);
            continue;
        }
        const QBitArray sets = writer.changedColumns(id);
        QVector<qint64> run;
        size_t end = i;
        while (end < work.size() && work[end].second == PendingChange::Modified
               && writer.changedColumns(work[end].first) == sets)
            run << work[end++].first;
        const QVector<std::optional<rt::Error>> errors = writer.writeChanged(run);
        for (qsizetype k = 0; k < errors.size(); ++k)
            done(i + size_t(k), errors[k]);
        i = end;
    }
}

} // namespace

// ---- values of the current record ---------------------------------------

QVariant Recordset::fieldValue(int column) const
{
    const qint64 id = currentId();
    if (m_store->chapters && columnInfos().at(column).type == adChapter) {
        if (m_editMode == adEditAdd && id == m_editId)
            return {};
        return QVariant::fromValue(m_store->chapters(id, column));
    }
    if (m_editMode != adEditNone && id == m_editId)
        return m_editValues.value(column);
    return m_store->value(id, column);
}

QVariant Recordset::fieldOriginal(int column) const
{
    return m_store->original(currentId(), column);
}

void Recordset::setFieldValue(int column, const QVariant &value)
{
    requireOpen();
    if (m_lockType == adLockReadOnly && !m_fabricated)
        throw readOnlyError();
    const QVariant coerced = coerceValue(value, columnInfos().at(column));
    if (m_editMode == adEditNone) {
        const qint64 id = currentId();
        m_editId = id;
        m_editValues = m_store->rowValues(id);
        m_editAssigned = QBitArray(m_editValues.size());
        m_editMode = adEditInProgress;
    }
    m_editValues[column] = coerced;
    m_editAssigned.setBit(column);
}

void Recordset::appendField(const ColumnInfo &info)
{
    if (m_open)
        throw openError();
    m_pendingColumns.append(info);
    m_fields.reset(int(m_pendingColumns.size()));
}

// ---- single-record editing ----------------------------------------------------

void Recordset::AddNew()
{
    requireOpen();
    if (m_lockType == adLockReadOnly && !m_fabricated)
        throw readOnlyError();
    finishEditBeforeMove();
    m_editValues = QVector<QVariant>(columnInfos().size());
    m_editAssigned = QBitArray(m_editValues.size());
    m_editId = m_store->endId(); // the id the row gets when it is added
    m_editMode = adEditAdd;
    m_onDeletedRow = false;
}

void Recordset::Update()
{
    requireOpen();
    if (m_editMode == adEditNone)
        return;
    const EditModeEnum mode = m_editMode;
    const QVector<QVariant> values = m_editValues;
    m_editMode = adEditNone;
    qint64 id = m_editId;
    if (mode == adEditAdd) {
        id = m_store->addRow(values);
        if (!m_fabricated)
            m_store->setPending(id, PendingChange::New);
    } else {
        m_store->setRow(id, values);
        const auto it = m_store->pending().find(id);
        if (!m_fabricated && it == m_store->pending().end())
            m_store->setPending(id, PendingChange::Modified);
    }
    const auto pending = m_store->pending().find(id);
    if (pending != m_store->pending().end() && pending->second == PendingChange::New)
        m_store->markAssigned(id, m_editAssigned);
    // Sets that are not batch-optimistic write each record as it is updated.
    if (!m_fabricated && m_lockType != adLockBatchOptimistic) {
        try {
            UpdateBatch(adAffectCurrent);
        } catch (...) {
            if (mode == adEditAdd)
                m_store->discardPending(id);
            throw;
        }
    }
    // The updated record stays the current one; an added one is the last.
    const qint64 count = viewCount();
    if (m_position >= 0 && m_position < count && viewId(m_position) == id)
        return;
    for (qint64 p = count - 1; p >= 0; --p) {
        if (viewId(p) == id) {
            m_position = p;
            break;
        }
    }
}

void Recordset::CancelUpdate()
{
    requireOpen();
    m_editMode = adEditNone;
    m_editValues.clear();
}

void Recordset::Delete(AffectEnum)
{
    requireOpen();
    if (m_lockType == adLockReadOnly && !m_fabricated)
        throw readOnlyError();
    if (m_editMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    const qint64 id = currentId();
    m_editMode = adEditNone;
    const auto it = m_store->pending().find(id);
    const bool isNew = it != m_store->pending().end() && it->second == PendingChange::New;
    if (m_fabricated || isNew) {
        m_store->removeRow(id);
    } else {
        m_store->setPending(id, PendingChange::Deleted);
        if (m_lockType != adLockBatchOptimistic) {
            try {
                UpdateBatch(adAffectCurrent);
            } catch (...) {
                m_store->discardPending(id);
                throw;
            }
        }
    }
    m_onDeletedRow = true;
}

void Recordset::CancelBatch(AffectEnum)
{
    requireOpen();
    CancelUpdate();
    std::vector<qint64> ids;
    for (const auto &entry : m_store->pending())
        ids.push_back(entry.first);
    for (qint64 id : ids)
        m_store->discardPending(id);
    m_onDeletedRow = false;
    if (m_position >= viewCount())
        m_position = viewCount() > 0 ? viewCount() - 1 : -1;
}

// ---- writing pending changes ---------------------------------------------

void Recordset::UpdateBatch(AffectEnum affect)
{
    bool keyless = false;
    if (!prepareBatch(keyless))
        return;
    Work work;
    if (affect == adAffectCurrent) {
        const qint64 id = m_onDeletedRow || m_position < 0 || m_position >= viewCount() ? -1 : viewId(m_position);
        for (const auto &entry : m_store->pending()) {
            if (entry.first == id || entry.first == m_editId || entry.second == PendingChange::Deleted)
                work.push_back(entry);
        }
    } else {
        work.assign(m_store->pending().begin(), m_store->pending().end());
    }

    BatchWriter writer(*this);
    std::optional<rt::Error> firstError;
    int failed = 0;
    writeWork(writer, work, keyless, m_target.problem, [&](size_t i, const std::optional<rt::Error> &error) {
        if (!error) {
            m_store->markWritten(work[i].first);
            return;
        }
        if (!firstError)
            firstError = error;
        ++failed;
    });
    if (firstError) {
        if (failed == 1)
            throw *firstError;
        throw rt::Error(firstError->Number(),
                        QStringLiteral("%1 (%2 of %3 changes could not be written.)")
                            .arg(firstError->Description())
                            .arg(failed)
                            .arg(work.size()),
                        firstError->Source());
    }
}

bool Recordset::prepareBatch(bool &keyless)
{
    requireOpen();
    if (m_editMode != adEditNone)
        Update();
    if (m_fabricated)
        return false;
    if (m_store->pending().empty())
        return false;
    if (m_lockType == adLockReadOnly)
        throw readOnlyError();
    if (!m_session || !m_session->isOpen())
        throw closedError();
    if (m_target.keyColumns.isEmpty() && m_target.problem.isEmpty())
        findKeyColumns();
    // Without a base table nothing can be written; without a key, new rows
    // still can, but a changed or deleted row cannot be found again.
    keyless = m_target.keyColumns.isEmpty();
    if (keyless && m_target.table.isEmpty())
        throw insufficientKeyError(m_target.problem);
    return true;
}

void Recordset::UpdateBatchAllOrNothing()
{
    bool keyless = false;
    if (!prepareBatch(keyless))
        return;
    const Work work(m_store->pending().begin(), m_store->pending().end());
    // A new row takes the key the database made for it; a rolled-back batch
    // gives those keys back, so the rows return to what they held.
    std::vector<std::pair<qint64, QVector<QVariant>>> newRows;
    for (const auto &[id, change] : work)
        if (change == PendingChange::New)
            newRows.emplace_back(id, m_store->rowValues(id));
    // The batch's own transaction, unless the session is in one already
    // (the caller's, which then decides) or the database has none.
    bool ownTransaction = false;
    try {
        m_session->beginTrans();
        ownTransaction = true;
    } catch (const rt::Error &) {
    }
    try {
        BatchWriter writer(*this);
        writeWork(writer, work, keyless, m_target.problem, [](size_t, const std::optional<rt::Error> &error) {
            if (error)
                throw *error;
        });
        if (ownTransaction)
            m_session->commitTrans();
    } catch (const rt::Error &) {
        if (ownTransaction) {
            try {
                m_session->rollbackTrans();
            } catch (const rt::Error &) {
                // The first error is the one to report.
            }
        }
        for (const auto &[id, values] : newRows)
            m_store->setRow(id, values);
        throw;
    }
    for (const auto &[id, change] : work)
        m_store->markWritten(id);
}

} // namespace ado
