#include "viewers/DataGrid.h"

#include "platform/ado/Field.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "viewers/RecordsetGridSource.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

bool holdsText(int type)
{
    switch (type) {
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adVarWChar:
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
    case ado::adBSTR:
        return true;
    default:
        return false;
    }
}

// Values that no text typed into a cell can stand for.
bool editable(int type)
{
    return type != ado::adBinary && type != ado::adVarBinary && type != ado::adLongVarBinary
           && type != ado::adChapter;
}

// The grid's font, the room around a row's text, and how many rows the
// column widths are measured on (a large table is not read whole for it).
constexpr double kFontPoints = 8.25;
constexpr int kRowPaddingPixels = 4;
constexpr int kRowsMeasured = 100;

} // namespace

RecordsetTableModel::RecordsetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordsetTableModel::setRecordset(const ado::RecordsetPtr &rs)
{
    beginResetModel();
    m_rs = rs;
    m_ids.clear();
    m_columns = 0;
    if (m_rs && m_rs->State() == ado::adStateOpen) {
        m_ids = m_rs->rowIds();
        m_columns = m_rs->Fields().Count();
    }
    endResetModel();
}

void RecordsetTableModel::reload()
{
    setRecordset(m_rs);
}

int RecordsetTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_columns)
        return 0;
    return int(m_ids.size()) + 1;
}

int RecordsetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QString RecordsetTableModel::cellText(int row, int column) const
{
    if (row < 0 || row >= int(m_ids.size()) || column < 0 || column >= m_columns)
        return {};
    return RecordsetGridSource::valueText(m_rs->storedValue(m_ids[size_t(row)], column));
}

QVariant RecordsetTableModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellText(index.row(), index.column());
    return {};
}

QVariant RecordsetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return isNewRecordRow(section) ? QStringLiteral("*") : QString();
    return section < m_columns ? m_rs->Fields().Item(section).Name() : QString();
}

Qt::ItemFlags RecordsetTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_rs && m_rs->LockType() != ado::adLockReadOnly
        && editable(m_rs->Fields().Item(index.column()).Type()))
        f |= Qt::ItemIsEditable;
    return f;
}

void RecordsetTableModel::positionOn(int row) const
{
    m_rs->setAbsolutePosition(row + 1);
}

// Only a cell the user changed is given a value: an edit that leaves the
// text as shown writes nothing, so a value whose text is not exact (a time
// to the microsecond, binary data) is never written back from its text.
bool RecordsetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_rs)
        return false;
    const int row = index.row();
    const int column = index.column();
    const QString text = value.toString();
    const bool adding = isNewRecordRow(row);
    if (adding ? text.isEmpty() : text == cellText(row, column))
        return false;
    ado::Field &field = m_rs->Fields().Item(column);
    const QVariant typed = text.isEmpty() && !holdsText(field.Type()) ? QVariant() : QVariant(text);
    try {
        if (adding) {
            m_rs->AddNew();
            m_rs->Fields().Item(column).setValue(typed);
            m_rs->Update();
            beginInsertRows({}, row + 1, row + 1);
            m_ids = m_rs->rowIds();
            endInsertRows();
            emit dataChanged(this->index(row, 0), this->index(row, m_columns - 1));
            emit headerDataChanged(Qt::Vertical, row, row + 1);
        } else {
            positionOn(row);
            field.setValue(typed);
            m_rs->Update();
            emit dataChanged(index, index);
        }
    } catch (const rt::Error &e) {
        m_rs->CancelUpdate();
        emit DataError(e.Description());
        return false;
    }
    emit ColumnWritten(column);
    emit adding ? RowInserted() : RowUpdated();
    return true;
}

bool RecordsetTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || !m_rs || row < 0 || row + count > int(m_ids.size()) || count <= 0)
        return false;
    beginRemoveRows({}, row, row + count - 1);
    try {
        for (int i = count - 1; i >= 0; --i) {
            positionOn(row + i);
            m_rs->Delete();
        }
    } catch (const rt::Error &e) {
        m_ids = m_rs->rowIds();
        endRemoveRows();
        reload();
        emit DataError(e.Description());
        return false;
    }
    m_ids = m_rs->rowIds();
    endRemoveRows();
    emit RowDeleted();
    return true;
}

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new RecordsetTableModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(kFontPoints);
    setFont(f);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPaddingPixels);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + kRowPaddingPixels);
    horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
}

void DataGrid::SetDataSource(const ado::RecordsetPtr &rs)
{
    m_model->setRecordset(rs);
    resizeColumnsToContents();
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
}

QString DataGrid::Text() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_model->cellText(i.row(), i.column()) : QString();
}

void DataGrid::SetText(const QString &text)
{
    const QModelIndex i = currentIndex();
    if (i.isValid())
        m_model->setData(i, text, Qt::EditRole);
}

void DataGrid::EndEdit()
{
    if (state() != EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

int DataGrid::ColumnCount() const
{
    return m_model->columnCount();
}

QString DataGrid::ColumnCaption(int column) const
{
    return m_model->headerData(column, Qt::Horizontal).toString();
}

double DataGrid::ColumnLeft(int column) const
{
    const int left = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    return rt::PixelsToTwipsX(left + columnViewportPosition(column) + horizontalOffset());
}

int DataGrid::ColumnWidth(int column) const
{
    return isColumnHidden(column) ? 0 : rt::PixelsToTwipsX(columnWidth(column));
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && trigger != QAbstractItemView::NoEditTriggers)
        emit EditStarted();
    return opened;
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    emit EditEnded();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && state() != EditingState) {
        const QModelIndexList rows = selectionModel()->selectedRows();
        if (!rows.isEmpty()) {
            int first = rows.first().row();
            int last = first;
            for (const QModelIndex &i : rows) {
                first = qMin(first, i.row());
                last = qMax(last, i.row());
            }
            m_model->removeRows(first, last - first + 1);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
