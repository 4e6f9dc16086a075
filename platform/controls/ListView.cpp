#include "platform/controls/ListView.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

namespace ctl {

namespace {
// Room above and below an item's text, both together.
constexpr int kRowPaddingPixels = 4;
}

ListView::ListView(QWidget *parent) : QTableView(parent), m_model(new ListViewModel(this))
{
    setModel(m_model);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPaddingPixels);
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultSectionSize(rt::TwipsToPixelsX(kDefaultColumnWidthTwips));

    // Rows stored in a burst reach the view once the event loop runs.
    connect(m_model, &ListViewModel::rowsPending, this, [this] {
        QTimer::singleShot(0, m_model, &ListViewModel::publishPending);
    });
    connect(m_model, &ListViewModel::checkedByUser, this, [this](int row) { emit ItemCheck(row + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { emit ColumnClick(section + 1); });
}

int ListView::AddColumnHeader(const QString &caption, int widthTwips, Qt::Alignment alignment)
{
    const int column = m_model->addHeader(caption, alignment);
    m_widthTwips.push_back(widthTwips);
    horizontalHeader()->resizeSection(column, rt::TwipsToPixelsX(widthTwips));
    if (m_oneColumn)
        spanOneColumn();
    return column + 1;
}

void ListView::ClearColumnHeaders()
{
    m_model->removeHeaders();
    m_widthTwips.clear();
}

double ListView::ColumnHeaderWidth(int column) const
{
    m_model->headerText(column - 1);
    const int px = horizontalHeader()->sectionSize(column - 1);
    const double set = m_widthTwips[size_t(column - 1)];
    return rt::TwipsToPixelsX(set) == px ? set : double(rt::PixelsToTwipsX(px));
}

void ListView::SetColumnHeaderWidth(int column, double twips)
{
    m_model->headerText(column - 1);
    m_widthTwips[size_t(column - 1)] = twips;
    horizontalHeader()->resizeSection(column - 1, rt::TwipsToPixelsX(twips));
}

bool ListView::HideColumnHeaders() const { return horizontalHeader()->isHidden(); }

void ListView::SetHideColumnHeaders(bool hide) { horizontalHeader()->setHidden(hide); }

void ListView::SetOneColumn(bool on)
{
    m_oneColumn = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    horizontalHeader()->setStretchLastSection(on);
    if (on)
        spanOneColumn();
}

void ListView::spanOneColumn()
{
    for (int c = 1; c < ColumnHeaderCount(); ++c)
        setColumnHidden(c, true);
}

int ListView::AddItem(const QString &text, const QString &key)
{
    const int row = m_model->appendItem(text, key);
    resortSoon();
    return row + 1;
}

int ListView::AddRow(const QString *cells, int count, const QString &key, const QColor &color)
{
    const int row = m_model->appendRow(cells, count, key, color);
    resortSoon();
    return row + 1;
}

int ListView::AddRowUtf8(const QByteArrayView *cells, int count, const QString &key, const QColor &color)
{
    const int row = m_model->appendRowUtf8(cells, count, key, color);
    resortSoon();
    return row + 1;
}

// Items added to a sorted list are sorted in once the event loop runs.
void ListView::resortSoon()
{
    if (m_sorted && !m_resortPending) {
        m_resortPending = true;
        QTimer::singleShot(0, this, [this] {
            if (m_resortPending)
                applySort();
        });
    }
}

void ListView::RemoveItem(int index) { m_model->removeItem(index - 1); }

void ListView::ClearItems() { m_model->removeAllItems(); }

QString ListView::SubItem(int index, int subItem) const
{
    if (subItem < 1)
        throw rt::Error(ListViewModel::kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return m_model->cellText(index - 1, subItem);
}

void ListView::SetSubItem(int index, int subItem, const QString &text)
{
    if (subItem < 1)
        throw rt::Error(ListViewModel::kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    m_model->setCellText(index - 1, subItem, text);
}

QModelIndex ListView::itemIndex(int index) const
{
    if (index < 1 || index > ListItemCount())
        throw rt::Error(ListViewModel::kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    m_model->publishPending();
    return m_model->index(index - 1, 0);
}

bool ListView::MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

void ListView::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool ListView::ItemSelected(int index) const
{
    const QModelIndex idx = itemIndex(index);
    return selectionModel()->isRowSelected(idx.row(), {});
}

void ListView::SetItemSelected(int index, bool on)
{
    const QModelIndex idx = itemIndex(index);
    if (!MultiSelect() && on)
        selectionModel()->clearSelection();
    selectionModel()->select(idx, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                      QItemSelectionModel::Rows);
}

QList<int> ListView::SelectedItems() const
{
    m_model->publishPending();
    QList<int> rows;
    for (const QModelIndex &idx : selectionModel()->selectedRows())
        rows.append(idx.row() + 1);
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ListView::SelectedItem() const
{
    const QModelIndex idx = currentIndex();
    return idx.isValid() ? idx.row() + 1 : 0;
}

void ListView::SetSelectedItem(int index)
{
    if (index == 0) {
        setCurrentIndex({});
        return;
    }
    const QModelIndex idx = itemIndex(index);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::EnsureVisible(int index) { scrollTo(itemIndex(index)); }

void ListView::SetSorted(bool on)
{
    m_sorted = on;
    horizontalHeader()->setSortIndicatorShown(on);
    if (on)
        applySort();
}

void ListView::SetSortKey(int column)
{
    m_sortKey = column;
    if (m_sorted)
        applySort();
}

void ListView::SetSortOrder(SortOrderConstants order)
{
    m_sortOrder = order;
    if (m_sorted)
        applySort();
}

void ListView::SortBy(int column, SortOrderConstants order)
{
    m_sortKey = column;
    m_sortOrder = order;
    m_sorted = true;
    horizontalHeader()->setSortIndicatorShown(true);
    applySort();
}

void ListView::applySort()
{
    m_resortPending = false;
    const Qt::SortOrder order = m_sortOrder == lvwAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_model->sortByColumn(m_sortKey, order);
    horizontalHeader()->setSortIndicator(m_sortKey, order);
}

int ListView::ItemTop(int index) const
{
    const QRect r = visualRect(itemIndex(index));
    return rt::PixelsToTwipsY(viewport()->mapTo(this, r.topLeft()).y());
}

int ListView::ItemHeight(int index) const
{
    return rt::PixelsToTwipsY(visualRect(itemIndex(index)).height());
}

int ListView::HitTest(double xTwips, double yTwips) const
{
    m_model->publishPending();
    const QPoint box(rt::TwipsToPixelsX(xTwips), rt::TwipsToPixelsY(yTwips));
    const QPoint p = viewport()->mapFrom(this, box);
    if (!viewport()->rect().contains(p))
        return 0;
    const QModelIndex idx = indexAt(p);
    return idx.isValid() ? idx.row() + 1 : 0;
}

void ListView::SetOLEDragAutomatic(bool on)
{
    setDragEnabled(on);
    setDragDropMode(on ? (acceptDrops() ? DragDrop : DragOnly) : (acceptDrops() ? DropOnly : NoDragDrop));
}

void ListView::SetOLEDropManual(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDragDropMode(on ? (dragEnabled() ? DragDrop : DropOnly) : (dragEnabled() ? DragOnly : NoDragDrop));
    setDropIndicatorShown(false);
}

QPoint ListView::boxPoint(QPoint viewportPoint) const { return viewport()->mapTo(this, viewportPoint); }

void ListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = boxPoint(event->position().toPoint());
    const QModelIndex before = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    emit MouseDown(event->button(), event->modifiers(), rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
    if (before.isValid() && event->button() == Qt::LeftButton)
        emit ItemClick(before.row() + 1);
}

void ListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = boxPoint(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
    emit MouseMove(event->buttons(), event->modifiers(), rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
}

void ListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = boxPoint(event->position().toPoint());
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Click();
    emit MouseUp(event->button(), event->modifiers(), rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
}

void ListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}

void ListView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    emit GotFocus();
}

void ListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (m_oneColumn)
        spanOneColumn();
}

void ListView::startDrag(Qt::DropActions supportedActions)
{
    emit OLEStartDrag();
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_model->mimeData(rows));
    drag->exec(supportedActions, Qt::CopyAction);
}

void ListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptDrops())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptDrops())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListView::dropEvent(QDropEvent *event)
{
    if (!acceptDrops()) {
        event->ignore();
        return;
    }
    const QPoint p = boxPoint(event->position().toPoint());
    event->acceptProposedAction();
    emit OLEDragDrop(event->mimeData(), event->dropAction(), event->buttons(), event->modifiers(),
                     rt::PixelsToTwipsX(p.x()), rt::PixelsToTwipsY(p.y()));
}

} // namespace ctl
