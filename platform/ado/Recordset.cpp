#include "platform/ado/Recordset.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RecordFilter.h"
#include "platform/ado/RecordStore.h"

namespace ado {

namespace {

rt::Error noCurrentRecord()
{
    return providerError(ErrorNumber::NoCurrentRecord,
                         QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                        "Requested operation requires a current record."));
}

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::requireOpen() const
{
    if (!m_open)
        throw closedError();
}

ObjectStateEnum Recordset::State() const
{
    return m_open ? adStateOpen : adStateClosed;
}

RowSink &Recordset::beginStream(std::shared_ptr<Session> session, const QString &source, LockTypeEnum lockType,
                                CursorLocationEnum cursorLocation)
{
    if (m_open)
        Close();
    m_store = std::make_shared<RecordStore>();
    m_session = std::move(session);
    m_source = source;
    m_lockType = lockType == adLockUnspecified ? adLockReadOnly : lockType;
    m_cursorLocation = cursorLocation;
    m_fabricated = false;
    return *m_store;
}

void Recordset::openWhileStreaming()
{
    if (m_open || !m_store)
        return;
    m_fields.reset(int(m_store->columnInfos.size()));
    m_open = true;
    afterOpen();
}

void Recordset::finishStream()
{
    // A set opened while it streamed keeps the position its reader gave it.
    if (!m_open) {
        m_fields.reset(int(m_store->columnInfos.size()));
        m_open = true;
        afterOpen();
    }
    if (m_lockType == adLockReadOnly)
        return;
    // A set whose table cannot be told still opens; UpdateBatch reports why.
    try {
        findKeyColumns();
    } catch (const rt::Error &e) {
        m_target = WriteTarget();
        m_target.problem = e.Description();
    }
}

void Recordset::afterOpen()
{
    m_filterText.clear();
    m_filter.reset();
    m_view.reset();
    m_viewVersion = ~quint64(0);
    m_editMode = adEditNone;
    m_editId = -1;
    m_onDeletedRow = false;
    m_position = viewCount() > 0 ? 0 : -1;
}

void Recordset::Open(const QString &source, Connection &connection, CursorTypeEnum cursorType, LockTypeEnum lockType,
                     long options)
{
    if (m_open)
        throw openError();
    if (connection.State() != adStateOpen)
        throw closedError();
    m_cursorType = cursorType == adOpenUnspecified ? adOpenForwardOnly : cursorType;
    try {
        if (connection.session().openRecordset(*this, source, lockType))
            return;
    } catch (...) {
        // A shape that fails half-way leaves no half-built set open.
        if (m_open)
            Close();
        throw;
    }
    RowSink &sink = beginStream(connection.sharedSession(), source, lockType, connection.CursorLocation());
    ExecuteResult result;
    try {
        result = m_session->execute(commandTextFor(source, options, true), {}, &sink, escapeScanFor(options));
    } catch (...) {
        Close();
        throw;
    }
    if (result.hasRows)
        finishStream();
    else
        Close();
}

void Recordset::Open()
{
    if (m_open)
        throw openError();
    if (m_pendingColumns.isEmpty())
        throw providerError(ErrorNumber::ArgumentsWrong,
                            QStringLiteral("A recordset without a source needs fields appended before it opens."));
    m_store = std::make_shared<RecordStore>();
    m_store->columns(m_pendingColumns);
    m_pendingColumns.clear();
    m_session.reset();
    m_fabricated = true;
    m_lockType = adLockBatchOptimistic;
    m_fields.reset(int(m_store->columnInfos.size()));
    m_open = true;
    afterOpen();
}

void Recordset::Close()
{
    m_open = false;
    m_store.reset();
    m_session.reset();
    m_fields.reset(0);
    m_filter.reset();
    m_filterText.clear();
    m_view.reset();
    m_editMode = adEditNone;
    m_position = -1;
    m_target = WriteTarget();
}

RecordsetPtr Recordset::Clone() const
{
    requireOpen();
    auto clone = std::make_shared<Recordset>();
    clone->m_store = m_store;
    clone->m_session = m_session;
    clone->m_fabricated = m_fabricated;
    clone->m_source = m_source;
    clone->m_lockType = m_lockType;
    clone->m_cursorType = m_cursorType;
    clone->m_cursorLocation = m_cursorLocation;
    clone->m_target = m_target;
    clone->m_rowIds = m_rowIds;
    clone->m_fields.reset(int(m_store->columnInfos.size()));
    clone->m_open = true;
    clone->afterOpen();
    return clone;
}

void Recordset::setChapterSource(ChapterSource source)
{
    requireOpen();
    m_store->chapters = std::move(source);
}

void Recordset::appendChapter(const QString &name, ChapterSource source)
{
    requireOpen();
    ColumnInfo info;
    info.name = name;
    info.type = adChapter;
    info.nullable = true;
    m_store->columnInfos.append(info);
    m_store->chapters = std::move(source);
    m_fields.reset(int(m_store->columnInfos.size()));
}

RecordsetPtr Recordset::Subset(std::shared_ptr<const std::vector<qint64>> rowIds) const
{
    RecordsetPtr subset = Clone();
    subset->m_rowIds = std::move(rowIds);
    subset->m_viewVersion = ~quint64(0);
    subset->m_view.reset();
    subset->m_position = subset->viewCount() > 0 ? 0 : -1;
    return subset;
}

std::vector<qint64> Recordset::rowIds() const
{
    requireOpen();
    const qint64 count = viewCount();
    std::vector<qint64> ids(size_t(count > 0 ? count : 0));
    for (qint64 p = 0; p < count; ++p)
        ids[size_t(p)] = viewId(p);
    return ids;
}

QVariant Recordset::storedValue(qint64 rowId, int column) const
{
    requireOpen();
    return m_store->value(rowId, column);
}

bool Recordset::currentCells(RowBatch::Cell *cells) const
{
    if (!m_store || m_store->chapters)
        return false;
    const qint64 id = currentId();
    if (m_editMode != adEditNone && id == m_editId)
        return false;
    return m_store->fetchedCells(id, cells);
}

const QVector<ColumnInfo> &Recordset::columnInfos() const
{
    static const QVector<ColumnInfo> none;
    return m_store ? m_store->columnInfos : (m_pendingColumns.isEmpty() ? none : m_pendingColumns);
}

qsizetype Recordset::storedBytes() const
{
    return m_store ? m_store->batchBytes() : 0;
}

// ---- the view of visible rows ------------------------------------------

void Recordset::refreshView() const
{
    if (!m_store)
        return;
    if (m_viewVersion == m_store->version())
        return;
    m_viewVersion = m_store->version();
    if (m_rowIds && !m_filter && !m_store->hasGoneRows() && !m_store->hasDeletedRows()) {
        m_view = *m_rowIds;
        return;
    }
    if (!m_rowIds && !m_filter && !m_store->hasGoneRows() && !m_store->hasDeletedRows()) {
        m_view.reset(); // every row, in id order
        return;
    }
    std::vector<qint64> ids;
    const qint64 end = m_rowIds ? qint64(m_rowIds->size()) : m_store->endId();
    for (qint64 i = 0; i < end; ++i) {
        const qint64 id = m_rowIds ? (*m_rowIds)[size_t(i)] : i;
        if (m_store->isGone(id) || m_store->isDeleted(id))
            continue;
        if (m_filter && !m_filter->matches([&](int column) { return m_store->value(id, column); }))
            continue;
        ids.push_back(id);
    }
    m_view = std::move(ids);
}

qint64 Recordset::viewCount() const
{
    refreshView();
    if (!m_store)
        return 0;
    return m_view ? qint64(m_view->size()) : m_store->endId();
}

qint64 Recordset::viewId(qint64 position) const
{
    refreshView();
    return m_view ? (*m_view)[size_t(position)] : position;
}

qint64 Recordset::currentId() const
{
    requireOpen();
    if (m_editMode == adEditAdd)
        return m_editId;
    if (m_onDeletedRow || m_position < 0 || m_position >= viewCount())
        throw noCurrentRecord();
    return viewId(m_position);
}

// ---- navigation ----------------------------------------------------------

bool Recordset::Eof() const
{
    requireOpen();
    // A deleted record stays current until the next move.
    if (m_onDeletedRow)
        return false;
    return m_position >= viewCount() || viewCount() == 0;
}

bool Recordset::Bof() const
{
    requireOpen();
    if (m_onDeletedRow)
        return false;
    return m_position < 0 || viewCount() == 0;
}

void Recordset::finishEditBeforeMove()
{
    if (m_editMode != adEditNone)
        Update();
}

void Recordset::MoveFirst()
{
    requireOpen();
    finishEditBeforeMove();
    m_onDeletedRow = false;
    m_position = viewCount() > 0 ? 0 : -1;
}

void Recordset::MoveLast()
{
    requireOpen();
    finishEditBeforeMove();
    m_onDeletedRow = false;
    m_position = viewCount() - 1;
}

void Recordset::MoveNext()
{
    requireOpen();
    finishEditBeforeMove();
    if (m_onDeletedRow) {
        m_onDeletedRow = false;
        return;
    }
    if (Eof())
        throw noCurrentRecord();
    ++m_position;
}

void Recordset::MovePrevious()
{
    requireOpen();
    finishEditBeforeMove();
    if (!m_onDeletedRow && Bof())
        throw noCurrentRecord();
    m_onDeletedRow = false;
    --m_position;
}

void Recordset::Move(qint64 records)
{
    requireOpen();
    finishEditBeforeMove();
    if (records == 0)
        return;
    const qint64 from = m_onDeletedRow && records > 0 ? m_position - 1 : m_position;
    m_onDeletedRow = false;
    const qint64 target = from + records;
    if (target < -1 || target > viewCount())
        throw noCurrentRecord();
    m_position = target;
}

qint64 Recordset::RecordCount() const
{
    requireOpen();
    return viewCount();
}

qint64 Recordset::AbsolutePosition() const
{
    requireOpen();
    if (viewCount() == 0)
        return adPosUnknown;
    if (m_position < 0)
        return adPosBOF;
    if (m_position >= viewCount())
        return adPosEOF;
    return m_position + 1;
}

void Recordset::setAbsolutePosition(qint64 position)
{
    requireOpen();
    finishEditBeforeMove();
    if (position < 1 || position > viewCount())
        throw providerError(ErrorNumber::ArgumentsWrong,
                            QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are "
                                           "in conflict with one another."));
    m_onDeletedRow = false;
    m_position = position - 1;
}

QVariant Recordset::Bookmark() const
{
    return currentId();
}

void Recordset::setBookmark(const QVariant &bookmark)
{
    requireOpen();
    finishEditBeforeMove();
    const qint64 id = bookmark.toLongLong();
    const qint64 count = viewCount();
    for (qint64 p = 0; p < count; ++p) {
        if (viewId(p) == id) {
            m_onDeletedRow = false;
            m_position = p;
            return;
        }
    }
    throw providerError(ErrorNumber::ArgumentsWrong,
                        QStringLiteral("The bookmark does not name a record of this recordset."));
}

// ---- filter ----------------------------------------------------------------

void Recordset::setFilter(const QString &filter)
{
    requireOpen();
    finishEditBeforeMove();
    if (filter.trimmed().isEmpty()) {
        setFilter(adFilterNone);
        return;
    }
    auto parsed = std::make_shared<RecordFilter>(filter, [this](const QString &name) {
        return m_fields.indexOf(name);
    });
    m_filter = std::move(parsed);
    m_filterText = filter;
    m_viewVersion = ~quint64(0);
    m_onDeletedRow = false;
    m_position = viewCount() > 0 ? 0 : -1;
}

void Recordset::setFilter(FilterGroupEnum group)
{
    requireOpen();
    finishEditBeforeMove();
    if (group != adFilterNone)
        throw providerError(ErrorNumber::NotSupported,
                            QStringLiteral("Object or provider is not capable of performing requested operation."));
    m_filter.reset();
    m_filterText.clear();
    m_viewVersion = ~quint64(0);
    m_onDeletedRow = false;
    m_position = viewCount() > 0 ? 0 : -1;
}

} // namespace ado
