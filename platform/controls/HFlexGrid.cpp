#include "platform/controls/HFlexGrid.h"
#include "platform/controls/HFlexGridBands.h"

#include "platform/runtime/Twips.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

namespace ctl {

namespace {

// A row's height before anyone sets it, in twips (one line of the grid's
// usual 8-point font).
constexpr int kDefaultRowHeightTwips = 240;
// The fixed column's width before anyone sets it, in twips.
constexpr int kDefaultFixedColWidthTwips = 240;
// Room left beside a caption laid down by a format string, in pixels.
constexpr int kFormatCaptionMarginPx = 6;

int toPixelsX(int twips) { return rt::TwipsToPixelsX(twips); }
int toPixelsY(int twips) { return rt::TwipsToPixelsY(twips); }
int toTwipsX(int px) { return rt::PixelsToTwipsX(px); }
int toTwipsY(int px) { return rt::PixelsToTwipsY(px); }

} // namespace

HFlexGrid::HFlexGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new HFlexGridModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // A text wider than its column ends in an ellipsis, so that a cut
    // number never reads as a shorter one.
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setFixedWidth(toPixelsX(kDefaultFixedColWidthTwips));
    fitRowsToFont();

    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);

    // The header would flip its arrow on every click by itself; the arrow
    // shows the order Sort made, which the grid's owner decides.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        if (m_sortSection >= 0 && (section != m_sortSection || order != m_sortOrder))
            horizontalHeader()->setSortIndicator(m_sortSection, m_sortOrder);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { syncFromView(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { syncFromView(); });
    connect(this, &QTableView::clicked, this, [this] { emit Click(); });
    connect(this, &QTableView::doubleClicked, this, [this] { emit DblClick(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { applyFixedLayout(); });
    // The view leaves the corner where the fixed row and column meet blank;
    // the grid draws cell (0, 0) there as the captions are drawn.
    m_corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner) {
        m_corner->installEventFilter(this);
        const auto repaint = [corner = m_corner] { corner->update(); };
        connect(m_model, &HFlexGridModel::cornerChanged, m_corner, repaint);
        connect(m_model, &QAbstractItemModel::headerDataChanged, m_corner, repaint);
        connect(m_model, &QAbstractItemModel::modelReset, m_corner, repaint);
        connect(m_model, &QAbstractItemModel::layoutChanged, m_corner, repaint);
    }
    connect(this, &HFlexGrid::RowColChange, this, &HFlexGrid::EnterCell);
    applyFixedLayout();
}

int HFlexGrid::gridLineWidth() const
{
    return showGrid() ? 1 : 0;
}

int HFlexGrid::cellTextMargin() const
{
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

int HFlexGrid::headerTextMargin() const
{
    return style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
}

// Rows start at the usual height and grow with the font, so that a line of
// text, its descenders and underscores included, fits a row and the caption
// row; a row height set later is the caller's.
void HFlexGrid::fitRowsToFont()
{
    const int line = QFontMetrics(font()).height();
    const int row = qMax(toPixelsY(kDefaultRowHeightTwips), line + 2 + gridLineWidth());
    const int caption = qMax(toPixelsY(kDefaultRowHeightTwips),
                             line + 2 * headerTextMargin() + gridLineWidth());
    verticalHeader()->setDefaultSectionSize(row);
    horizontalHeader()->setFixedHeight(caption);
}

int HFlexGrid::CellPaddingTwips() const
{
    const int cell = 2 * cellTextMargin() + gridLineWidth();
    const int caption = 2 * headerTextMargin() + gridLineWidth();
    return toTwipsX(qMax(cell, caption));
}

void HFlexGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRowsToFont();
}

void HFlexGrid::applyFixedLayout()
{
    horizontalHeader()->setVisible(m_model->FixedRows() > 0);
    verticalHeader()->setVisible(m_model->FixedCols() > 0);
}

void HFlexGrid::SetCols(int cols)
{
    m_model->setCols(cols);
}

void HFlexGrid::SetFixedRows(int rows)
{
    m_model->setFixedRows(rows);
    applyFixedLayout();
}

void HFlexGrid::SetFixedCols(int cols)
{
    m_model->setFixedCols(cols);
    applyFixedLayout();
}

int HFlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    if (row < FixedRows())
        return toTwipsY(horizontalHeader()->height());
    return toTwipsY(rowHeight(row - FixedRows()));
}

void HFlexGrid::SetRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    const int px = qMax(1, toPixelsY(twips));
    if (row < FixedRows())
        horizontalHeader()->setFixedHeight(px);
    else
        verticalHeader()->resizeSection(row - FixedRows(), px);
}

int HFlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        return 0;
    if (col < FixedCols())
        return toTwipsX(verticalHeader()->width());
    return toTwipsX(columnWidth(col - FixedCols()));
}

void HFlexGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    const int px = qMax(1, toPixelsX(twips));
    if (col < FixedCols())
        verticalHeader()->setFixedWidth(px);
    else
        setColumnWidth(col - FixedCols(), px);
}

QColor HFlexGrid::BackColor() const
{
    return m_backColor.isValid() ? m_backColor : palette().color(QPalette::Base);
}

QColor HFlexGrid::ForeColor() const
{
    return palette().color(QPalette::Text);
}

// Cells draw their colour themselves, so the view's base shows only outside
// them; the fixed cells are the headers.
void HFlexGrid::SetColors(const QColor &back, const QColor &backBkg, const QColor &backFixed, const QColor &fore,
                          const QColor &foreFixed)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, backBkg);
    p.setColor(QPalette::Text, fore);
    setPalette(p);
    m_backColor = back;
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        QPalette hp = header->palette();
        hp.setColor(QPalette::Button, backFixed);
        hp.setColor(QPalette::Window, backFixed);
        hp.setColor(QPalette::ButtonText, foreFixed);
        header->setPalette(hp);
    }
    m_model->setDefaultColors(back, fore, backFixed, foreFixed);
}

QColor HFlexGrid::BackColorBkg() const
{
    return palette().color(QPalette::Base);
}

QColor HFlexGrid::BackColorFixed() const
{
    return horizontalHeader()->palette().color(QPalette::Button);
}

void HFlexGrid::syncFromView()
{
    if (m_syncing)
        return;
    const int oldRow = m_row;
    const int oldCol = m_col;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int r = current.row() + FixedRows();
    const int c = current.column() + FixedCols();
    m_rowSel = r;
    m_colSel = c;
    m_row = r;
    m_col = c;
    const QItemSelection sel = selectionModel()->selection();
    if (!sel.isEmpty()) {
        const QItemSelectionRange &range = sel.first();
        if (range.contains(current)) {
            m_row = (current.row() == range.top() ? range.bottom() : range.top()) + FixedRows();
            m_col = (current.column() == range.left() ? range.right() : range.left()) + FixedCols();
        }
    }
    emit SelChange();
    if (m_row != oldRow || m_col != oldCol)
        emit RowColChange();
}

void HFlexGrid::syncToView()
{
    m_syncing = true;
    const int fr = FixedRows();
    const int fc = FixedCols();
    const QModelIndex anchor = m_model->index(m_row - fr, m_col - fc);
    const QModelIndex moving = m_model->index(m_rowSel - fr, m_colSel - fc);
    if (anchor.isValid() && moving.isValid()) {
        selectionModel()->setCurrentIndex(moving, QItemSelectionModel::NoUpdate);
        selectionModel()->select(QItemSelection(anchor, moving), QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

void HFlexGrid::SetRow(int row)
{
    const bool moved = row != m_row;
    m_row = row;
    m_rowSel = row;
    syncToView();
    if (moved)
        emit RowColChange();
}

void HFlexGrid::SetCol(int col)
{
    const bool moved = col != m_col;
    m_col = col;
    m_colSel = col;
    syncToView();
    if (moved)
        emit RowColChange();
}

void HFlexGrid::SetRowSel(int row)
{
    m_rowSel = row;
    syncToView();
    emit SelChange();
}

void HFlexGrid::SetColSel(int col)
{
    m_colSel = col;
    syncToView();
    emit SelChange();
}

void HFlexGrid::Sort(int code)
{
    if (code < SortGenericAscending || code > SortNumericDescending)
        return;
    m_model->sortRows(m_col, code);
    // The header shows the order as Qt's own headers do, and the view opens
    // on the first row of the new order rather than following a moved row.
    const bool descending = code == SortGenericDescending || code == SortNumericDescending;
    m_sortSection = m_col - FixedCols();
    m_sortOrder = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(m_sortSection, m_sortOrder);
    scrollToTop();
}

void HFlexGrid::forgetSortOrder()
{
    m_sortSection = -1;
    horizontalHeader()->setSortIndicatorShown(false);
}

void HFlexGrid::Clear()
{
    m_rawSource.reset();
    m_banded.reset();
    m_model->clearText();
    forgetSortOrder();
}

void HFlexGrid::AddItem(const QString &text)
{
    m_model->addItem(text);
}

void HFlexGrid::SetFormatString(const QString &format)
{
    const QStringList parts = format.split(QLatin1Char('|'));
    SetCols(int(parts.size()));
    const QFontMetrics fm(font());
    for (int c = 0; c < parts.size(); ++c) {
        QString caption = parts.at(c);
        // A leading <, ^ or > only sets the alignment.
        if (!caption.isEmpty() && QStringLiteral("<^>").contains(caption.front()))
            caption.remove(0, 1);
        if (FixedRows() > 0)
            SetTextMatrix(0, c, caption);
        SetColWidth(c, toTwipsX(fm.horizontalAdvance(caption) + kFormatCaptionMarginPx));
    }
}

int HFlexGrid::TopRow() const
{
    const int r = rowAt(0);
    return (r < 0 ? 0 : r) + FixedRows();
}

void HFlexGrid::SetTopRow(int row)
{
    const QModelIndex i = m_model->index(row - FixedRows(), qMax(0, m_col - FixedCols()));
    if (i.isValid())
        scrollTo(i, QAbstractItemView::PositionAtTop);
}

int HFlexGrid::LeftCol() const
{
    const int c = columnAt(0);
    return (c < 0 ? 0 : c) + FixedCols();
}

void HFlexGrid::SetLeftCol(int col)
{
    const int logical = col - FixedCols();
    if (logical < 0 || logical >= m_model->columnCount())
        return;
    QScrollBar *bar = horizontalScrollBar();
    // Scrolled by whole columns, the bar counts visual columns; by pixels,
    // it counts the pixels before the column.
    bar->setValue(horizontalScrollMode() == QAbstractItemView::ScrollPerItem
                      ? horizontalHeader()->visualIndex(logical)
                      : horizontalHeader()->sectionPosition(logical));
}

void HFlexGrid::SetDataSource(std::shared_ptr<HFlexGridSource> source)
{
    m_banded.reset();
    m_rawSource = source;
    m_bands = {Band{}};
    if (source && source->chapterCount() > 0) {
        m_banded = std::make_shared<HFlexGridBands>(source);
        m_bands = QVector<Band>(m_banded->bandCount());
        source = m_banded;
    }
    m_model->setSource(std::move(source));
    // A new result is read from its first row and column, in its own order,
    // whatever the previous one showed.
    forgetSortOrder();
    scrollToTop();
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

bool HFlexGrid::ColumnHeaders(int band) const
{
    return band >= 0 && band < m_bands.size() && m_bands[band].columnHeaders;
}

void HFlexGrid::SetColumnHeaders(int band, bool on)
{
    if (band < 0 || band >= m_bands.size() || m_bands[band].columnHeaders == on)
        return;
    m_bands[band].columnHeaders = on;
    layOutBands();
}

// A flat result is bound as it is, unless band 0 shows a header row of its
// own; shaped results, and such a header, go through the band layout.
void HFlexGrid::layOutBands()
{
    if (!m_rawSource)
        return;
    const bool needsBands = m_rawSource->chapterCount() > 0 || m_bands[0].columnHeaders;
    if (!needsBands) {
        if (m_banded) {
            m_banded.reset();
            m_model->setSource(m_rawSource);
        }
        return;
    }
    if (!m_banded)
        m_banded = std::make_shared<HFlexGridBands>(m_rawSource);
    QVector<HFlexGridBands::BandLayout> layout;
    for (const Band &b : m_bands)
        layout.append({b.columnHeaders, b.indent});
    m_banded->setLayout(layout);
    m_model->setSource(m_banded);
}

int HFlexGrid::BandIndent(int band) const
{
    return band >= 0 && band < m_bands.size() ? m_bands[band].indent : 0;
}

void HFlexGrid::SetBandIndent(int band, int columns)
{
    if (band < 0 || band >= m_bands.size() || m_bands[band].indent == columns)
        return;
    m_bands[band].indent = columns;
    layOutBands();
}

void HFlexGrid::paintCorner()
{
    QStyleOptionHeader option;
    option.initFrom(m_corner);
    option.rect = m_corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.palette = horizontalHeader()->palette();
    if (FixedRows() > 0 && FixedCols() > 0) {
        option.text = m_model->cellData(0, 0, Qt::DisplayRole).toString();
        option.textAlignment = Qt::Alignment(m_model->cellData(0, 0, Qt::TextAlignmentRole).toInt());
        const QVariant back = m_model->cellData(0, 0, Qt::BackgroundRole);
        if (back.canConvert<QBrush>()) {
            option.palette.setBrush(QPalette::Button, back.value<QBrush>());
            option.palette.setBrush(QPalette::Window, back.value<QBrush>());
        }
        const QVariant fore = m_model->cellData(0, 0, Qt::ForegroundRole);
        if (fore.canConvert<QBrush>())
            option.palette.setBrush(QPalette::ButtonText, fore.value<QBrush>());
    }
    QPainter painter(m_corner);
    style()->drawControl(QStyle::CE_Header, &option, &painter, horizontalHeader());
}

bool HFlexGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_corner && event->type() == QEvent::Paint) {
        paintCorner();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        const QPoint local = me->position().toPoint();
        if (watched == viewport()) {
            const QModelIndex i = indexAt(local);
            m_mouseRow = i.isValid() ? i.row() + FixedRows() : -1;
            m_mouseCol = i.isValid() ? i.column() + FixedCols() : -1;
        } else if (watched == horizontalHeader()->viewport()) {
            m_mouseRow = 0;
            const int s = horizontalHeader()->logicalIndexAt(local);
            m_mouseCol = s < 0 ? -1 : s + FixedCols();
            // A press on a column caption selects the whole column before
            // the press is reported, so the handler sees the clicked column.
            if (s >= 0 && Rows() > FixedRows()) {
                m_row = FixedRows();
                m_col = m_mouseCol;
                m_rowSel = Rows() - 1;
                m_colSel = m_mouseCol;
                // Selecting the column is no reason to scroll to its last row.
                const int top = verticalScrollBar()->value();
                syncToView();
                verticalScrollBar()->setValue(top);
                emit SelChange();
            }
        } else if (watched == verticalHeader()->viewport()) {
            const int s = verticalHeader()->logicalIndexAt(local);
            m_mouseRow = s < 0 ? -1 : s + FixedRows();
            m_mouseCol = 0;
        }
        const QPoint p = w ? w->mapTo(this, local) : local;
        emit MouseDown(me->button(), me->modifiers(), toTwipsX(p.x()), toTwipsY(p.y()));
        // The right button opens a menu on what is selected: it moves
        // neither the current cell nor the selection's end.
        if (watched == viewport() && me->button() == Qt::RightButton)
            return true;
    } else if (watched == viewport()
               && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
               && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace ctl
