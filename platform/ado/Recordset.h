#pragma once

// A materialised, scrollable set of rows, shaped like ADO's Recordset.
// Every row of the result is fetched when the set opens and kept in compact
// row batches (RecordStore); clones share the rows and keep their own
// position and filter. Batch-optimistic sets keep edits pending until
// UpdateBatch writes them with parameterised statements on the base table's
// key columns.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Field.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"

#include <QBitArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ado {

class Connection;
class RecordFilter;
class RecordStore;
class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Opens source on connection: a statement, or a table name (also with
    // options adCmdTable). A statement without rows leaves the set closed.
    void Open(const QString &source, Connection &connection, CursorTypeEnum cursorType = adOpenUnspecified,
              LockTypeEnum lockType = adLockUnspecified, long options = adOptionUnspecified);
    // Opens a fabricated set from the fields appended so far.
    void Open();
    void Close();
    ObjectStateEnum State() const;

    // Filling from a session's stream: the recordset opens empty and takes
    // the columns and row batches given to the returned sink; call
    // finishStream() after the last batch. Used by Connection and by
    // sessions that deliver rows from elsewhere.
    RowSink &beginStream(std::shared_ptr<Session> session, const QString &source, LockTypeEnum lockType,
                         CursorLocationEnum cursorLocation);
    // Opens the set on the rows streamed so far while more still arrive, so
    // that they can be shown at once; its record count grows with each
    // batch. finishStream() still ends the stream.
    void openWhileStreaming();
    void finishStream();

    RecordsetPtr Clone() const;

    // Shaping. The value of a chapter field is the recordset source gives
    // for the current stored row (Null while a new record is being added).
    using ChapterSource = std::function<RecordsetPtr(qint64 rowId, int column)>;
    void setChapterSource(ChapterSource source);
    // Adds a chapter field to an open set, after its other fields.
    void appendChapter(const QString &name, ChapterSource source);
    // A clone that shows only the given rows, in their order: a chapter
    // sharing its child's rows.
    RecordsetPtr Subset(std::shared_ptr<const std::vector<qint64>> rowIds) const;
    // The stored row id of the current record.
    qint64 currentRowId() const { return currentId(); }
    // The ids of the rows the set shows, in order, and a stored value of
    // one of them: a whole column read without moving the set.
    std::vector<qint64> rowIds() const;
    QVariant storedValue(qint64 rowId, int column) const;
    // The current record's cells as fetched (one per column), to read many
    // records' text without a value made of each cell: false, leaving the
    // values to Fields, while the record is edited or when a field is a
    // chapter.
    bool currentCells(RowBatch::Cell *cells) const;

    // The ADO EOF and BOF properties (EOF is a C macro, hence the names).
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(qint64 records);
    qint64 RecordCount() const;
    // 1-based; adPosBOF, adPosEOF or adPosUnknown when not on a record.
    qint64 AbsolutePosition() const;
    void setAbsolutePosition(qint64 position);
    QVariant Bookmark() const;
    void setBookmark(const QVariant &bookmark);

    FieldCollection &Fields() { return m_fields; }

    QString Filter() const { return m_filterText; }
    void setFilter(const QString &filter);
    void setFilter(FilterGroupEnum group);

    // Editing.
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete(AffectEnum affect = adAffectCurrent);
    void UpdateBatch(AffectEnum affect = adAffectAll);
    // Writes every pending change or none: in one transaction of its own
    // when the session is in none, rolled back on the first failure, and
    // then every change stays pending as it was.
    void UpdateBatchAllOrNothing();
    void CancelBatch(AffectEnum affect = adAffectAll);
    EditModeEnum EditMode() const { return m_editMode; }

    QString Source() const { return m_source; }
    LockTypeEnum LockType() const { return m_lockType; }
    void setLockType(LockTypeEnum lockType) { m_lockType = lockType; }
    CursorTypeEnum CursorType() const { return m_cursorType; }
    void setCursorType(CursorTypeEnum cursorType) { m_cursorType = cursorType; }
    CursorLocationEnum CursorLocation() const { return m_cursorLocation; }
    void setCursorLocation(CursorLocationEnum location) { m_cursorLocation = location; }

    // Bytes held by the fetched rows, for memory accounting.
    qsizetype storedBytes() const;

private:
    friend class Field;
    friend class FieldCollection;
    friend class BatchWriter;

    void requireOpen() const;
    qint64 currentId() const;
    const QVector<ColumnInfo> &columnInfos() const;
    QVariant fieldValue(int column) const;
    QVariant fieldOriginal(int column) const;
    void setFieldValue(int column, const QVariant &value);
    void appendField(const ColumnInfo &info);

    // The ids of the visible rows, rebuilt when rows or the filter change.
    void refreshView() const;
    qint64 viewCount() const;
    qint64 viewId(qint64 position) const;
    void finishEditBeforeMove();
    // The checks before a batch is written; false when there is nothing to write.
    bool prepareBatch(bool &keyless);
    void afterOpen();
    void findKeyColumns();

    std::shared_ptr<RecordStore> m_store;
    std::shared_ptr<Session> m_session;
    FieldCollection m_fields{this};
    QVector<ColumnInfo> m_pendingColumns; // appended before a fabricated Open
    bool m_open = false;
    bool m_fabricated = false;
    QString m_source;
    LockTypeEnum m_lockType = adLockReadOnly;
    CursorTypeEnum m_cursorType = adOpenForwardOnly;
    CursorLocationEnum m_cursorLocation = adUseServer;

    // Position: index into the view; -1 is BOF, viewCount() is EOF.
    qint64 m_position = -1;
    // After Delete the deleted row has left the view; the position then
    // already names the next row, so the next MoveNext stays put.
    bool m_onDeletedRow = false;

    QString m_filterText;
    std::shared_ptr<RecordFilter> m_filter;
    mutable std::optional<std::vector<qint64>> m_view;
    // The rows a subset is limited to; null for every row.
    std::shared_ptr<const std::vector<qint64>> m_rowIds;
    mutable quint64 m_viewVersion = ~quint64(0);

    EditModeEnum m_editMode = adEditNone;
    qint64 m_editId = -1;
    QVector<QVariant> m_editValues;
    // The columns the edit gave a value, Null included.
    QBitArray m_editAssigned;

    // Where UpdateBatch writes: the base table and the result columns that
    // hold its key, found when the set was opened; or why there is none.
    struct WriteTarget {
        QString catalog, schema, table;
        QVector<int> keyColumns;
        QString problem;
    };
    WriteTarget m_target;
};

} // namespace ado

// A recordset can be a field's value (a chapter of a shaped set).
Q_DECLARE_METATYPE(ado::RecordsetPtr)
