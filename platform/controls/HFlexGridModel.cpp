#include "platform/controls/HFlexGridModel.h"

#include "platform/runtime/Error.h"

#include <QBrush>
#include <algorithm>
#include <cmath>

namespace ctl {

namespace {

// The grid shows at most one fixed row (the column captions, drawn as the
// horizontal header) and one fixed column (drawn as the vertical header).
constexpr int kMaxFixed = 1;

// A cell text that reads as a finite number; "nan" and "inf" are text.
bool toNumber(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Where a text stands in a generic sort: empty cells first, then numbers by
// their value, then any other text without regard to case. Two numbers
// compare as numbers and two texts as texts; putting the two kinds in ranks
// of their own keeps the order transitive, which a comparison that mixes
// number and text rules pair by pair is not (2 < 10 as numbers, yet
// "10" < "1a" < "2" as texts).
enum class GenericRank { Empty, Number, Text };

} // namespace

HFlexGridModel::HFlexGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

qint64 HFlexGridModel::dataRowCount() const
{
    return m_ordered ? qint64(m_order.size()) : m_sourceRows + m_ownRows;
}

HFlexGridModel::RowId HFlexGridModel::naturalId(qint64 i) const
{
    return i < m_sourceRows ? i : -1 - (i - m_sourceRows);
}

HFlexGridModel::RowId HFlexGridModel::rowId(int row) const
{
    const qint64 i = row - m_fixedRows;
    if (m_ordered)
        return m_order[size_t(i)];
    return naturalId(i);
}

void HFlexGridModel::materialiseOrder()
{
    if (m_ordered)
        return;
    const qint64 n = dataRowCount();
    m_order.resize(size_t(n));
    for (qint64 i = 0; i < n; ++i)
        m_order[size_t(i)] = naturalId(i);
    m_nextOwnId = -1 - m_ownRows;
    m_ordered = true;
}

void HFlexGridModel::setDataRowCount(qint64 count)
{
    count = qMax<qint64>(0, count);
    const qint64 old = dataRowCount();
    if (count == old)
        return;
    if (count > old) {
        beginInsertRows({}, int(old), int(count - 1));
        if (m_ordered) {
            for (qint64 i = old; i < count; ++i)
                m_order.push_back(m_nextOwnId--);
        } else {
            m_ownRows += count - old;
        }
        endInsertRows();
        return;
    }
    beginRemoveRows({}, int(count), int(old - 1));
    if (!m_ordered && count < m_sourceRows)
        materialiseOrder();
    QSet<RowId> removed;
    if (m_ordered) {
        for (size_t i = size_t(count); i < m_order.size(); ++i)
            removed.insert(m_order[i]);
        m_order.resize(size_t(count));
    } else {
        for (qint64 i = count; i < old; ++i)
            removed.insert(naturalId(i));
        m_ownRows -= old - count;
    }
    for (auto it = m_text.begin(); it != m_text.end();)
        it = removed.contains(it.key().row) ? m_text.erase(it) : std::next(it);
    for (auto it = m_colors.begin(); it != m_colors.end();)
        it = removed.contains(it.key().row) ? m_colors.erase(it) : std::next(it);
    endRemoveRows();
}

void HFlexGridModel::removeRow(int row)
{
    if (row < m_fixedRows || row >= Rows())
        throw rt::Error(rt::ErrorNumber::SubscriptOutOfRange,
                        QStringLiteral("Subscript out of range (row %1)").arg(row), QStringLiteral("HFlexGrid"));
    materialiseOrder();
    const int viewRow = row - m_fixedRows;
    const RowId id = m_order[size_t(viewRow)];
    beginRemoveRows({}, viewRow, viewRow);
    m_order.erase(m_order.begin() + viewRow);
    for (auto it = m_text.begin(); it != m_text.end();)
        it = it.key().row == id ? m_text.erase(it) : std::next(it);
    for (auto it = m_colors.begin(); it != m_colors.end();)
        it = it.key().row == id ? m_colors.erase(it) : std::next(it);
    endRemoveRows();
}

void HFlexGridModel::setColAlignment(int col, int alignment)
{
    if (alignment == kAlignGeneral)
        m_colAlignment.remove(col);
    else
        m_colAlignment.insert(col, alignment);
    if (rowCount() > 0 && col >= m_fixedCols && col < m_cols)
        emit dataChanged(index(0, col - m_fixedCols), index(rowCount() - 1, col - m_fixedCols));
    if (m_fixedRows > 0 && col >= m_fixedCols && col < m_cols)
        emit headerDataChanged(Qt::Horizontal, col - m_fixedCols, col - m_fixedCols);
}

void HFlexGridModel::setRows(int rows)
{
    setDataRowCount(qint64(rows) - m_fixedRows);
}

void HFlexGridModel::setCols(int cols)
{
    cols = qMax(0, cols);
    if (cols == m_cols)
        return;
    beginResetModel();
    m_cols = cols;
    endResetModel();
}

void HFlexGridModel::setFixed(int &field, int value)
{
    value = qBound(0, value, kMaxFixed);
    if (value == field)
        return;
    beginResetModel();
    field = value;
    endResetModel();
}

void HFlexGridModel::setFixedRows(int rows) { setFixed(m_fixedRows, rows); }
void HFlexGridModel::setFixedCols(int cols) { setFixed(m_fixedCols, cols); }

QString HFlexGridModel::baseText(RowId id, int col) const
{
    if (!m_source || id < 0)
        return {};
    const int sc = col - m_sourceColOffset;
    if (sc < 0 || sc >= m_source->columnCount())
        return {};
    return m_source->text(id, sc);
}

QString HFlexGridModel::TextMatrix(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= m_cols)
        return {};
    if (row < m_fixedRows) {
        const auto it = m_fixedText.constFind({row, col});
        if (it != m_fixedText.cend())
            return *it;
        const int sc = col - m_sourceColOffset;
        if (m_source && row == 0 && sc >= 0 && sc < m_source->columnCount())
            return m_source->columnName(sc);
        return {};
    }
    const RowId id = rowId(row);
    const auto it = m_text.constFind({id, col});
    if (it != m_text.cend())
        return *it;
    return baseText(id, col);
}

QVariant HFlexGridModel::ValueMatrix(int row, int col) const
{
    if (row < m_fixedRows || row >= Rows() || col < 0 || col >= m_cols)
        return TextMatrix(row, col);
    const RowId id = rowId(row);
    const auto it = m_text.constFind({id, col});
    if (it != m_text.cend())
        return *it;
    const int sc = col - m_sourceColOffset;
    if (!m_source || id < 0 || sc < 0 || sc >= m_source->columnCount())
        return QString();
    return m_source->value(id, sc);
}

void HFlexGridModel::cellChanged(int row, int col)
{
    if (row < m_fixedRows || col < m_fixedCols) {
        if (row < m_fixedRows && col >= m_fixedCols)
            emit headerDataChanged(Qt::Horizontal, col - m_fixedCols, col - m_fixedCols);
        else if (row >= m_fixedRows)
            emit headerDataChanged(Qt::Vertical, row - m_fixedRows, row - m_fixedRows);
        else
            emit cornerChanged();
        return;
    }
    const QModelIndex i = index(row - m_fixedRows, col - m_fixedCols);
    emit dataChanged(i, i);
}

void HFlexGridModel::setTextMatrix(int row, int col, const QString &text)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= m_cols)
        return;
    if (row < m_fixedRows)
        m_fixedText.insert({row, col}, text);
    else
        m_text.insert({rowId(row), col}, text);
    cellChanged(row, col);
}

HFlexGridModel::CellColors HFlexGridModel::colorsAt(int row, int col) const
{
    if (row < 0 || row >= Rows())
        return {};
    if (row < m_fixedRows)
        return m_fixedColors.value({row, col});
    return m_colors.value({rowId(row), col});
}

void HFlexGridModel::setColor(int row, int col, const QColor &color, QColor CellColors::*which)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= m_cols)
        return;
    if (row < m_fixedRows)
        m_fixedColors[{row, col}].*which = color;
    else
        m_colors[{rowId(row), col}].*which = color;
    cellChanged(row, col);
}

QColor HFlexGridModel::cellBackColor(int row, int col) const { return colorsAt(row, col).back; }
QColor HFlexGridModel::cellForeColor(int row, int col) const { return colorsAt(row, col).fore; }

void HFlexGridModel::setCellBackColor(int row, int col, const QColor &color)
{
    setColor(row, col, color, &CellColors::back);
}

void HFlexGridModel::setCellForeColor(int row, int col, const QColor &color)
{
    setColor(row, col, color, &CellColors::fore);
}

// Drops the sort order and every cell text and colour; the grid keeps
// ownRows rows of its own.
void HFlexGridModel::forgetRows(qint64 ownRows)
{
    m_ordered = false;
    m_order.clear();
    m_order.shrink_to_fit();
    m_ownRows = ownRows;
    m_nextOwnId = -1;
    m_text.clear();
    m_colors.clear();
    m_fixedText.clear();
    m_fixedColors.clear();
}

void HFlexGridModel::setSource(std::shared_ptr<HFlexGridSource> source)
{
    beginResetModel();
    m_source = std::move(source);
    m_sourceRows = m_source ? m_source->rowCount() : 0;
    m_sourceColOffset = m_fixedCols;
    if (m_source)
        m_cols = m_source->columnCount() + m_sourceColOffset;
    forgetRows(0);
    endResetModel();
}

void HFlexGridModel::sourceRowsAppended()
{
    if (!m_source)
        return;
    const qint64 now = m_source->rowCount();
    if (now <= m_sourceRows)
        return;
    if (!m_ordered && m_ownRows > 0)
        materialiseOrder();
    const qint64 old = dataRowCount();
    const qint64 added = now - m_sourceRows;
    beginInsertRows({}, int(old), int(old + added - 1));
    if (m_ordered) {
        for (qint64 id = m_sourceRows; id < now; ++id)
            m_order.push_back(id);
    }
    m_sourceRows = now;
    endInsertRows();
}

void HFlexGridModel::clearText()
{
    beginResetModel();
    const qint64 rows = dataRowCount();
    m_source.reset();
    m_sourceRows = 0;
    forgetRows(rows);
    endResetModel();
}

void HFlexGridModel::addItem(const QString &text)
{
    const int row = Rows();
    setDataRowCount(dataRowCount() + 1);
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (int c = 0; c < parts.size() && c < m_cols; ++c) {
        if (!parts.at(c).isEmpty())
            setTextMatrix(row, c, parts.at(c));
    }
}

void HFlexGridModel::sortRows(int column, int code)
{
    if (code < 1 || code > 4 || column < 0 || column >= m_cols || dataRowCount() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<RowId> oldOrder;
    materialiseOrder();
    oldOrder = m_order;

    const bool descending = (code == 2 || code == 4);
    const size_t n = m_order.size();
    // The rows that move: every row, or with bands each band-0 row, whose
    // followers move with it.
    const bool banded = m_source && m_source->hasBands();
    auto leads = [&](size_t i) { return !banded || m_order[i] < 0 || m_source->leadsRows(m_order[i]); };
    std::vector<size_t> idx;
    idx.reserve(n);
    size_t prefix = 0;
    if (banded) {
        while (prefix < n && !leads(prefix))
            ++prefix;
    }
    for (size_t i = prefix; i < n; ++i) {
        if (leads(i))
            idx.push_back(i);
    }
    auto cellText = [&](RowId id) {
        const auto it = m_text.constFind({id, column});
        return it != m_text.cend() ? *it : baseText(id, column);
    };
    if (code >= 3) {
        // Numeric: a text that is not a number counts as 0.
        std::vector<double> keys(n, 0.0);
        for (size_t i : idx)
            toNumber(cellText(m_order[i]), &keys[i]);
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            return descending ? keys[a] > keys[b] : keys[a] < keys[b];
        });
    } else {
        std::vector<QString> texts(n);
        std::vector<double> numbers(n, 0.0);
        std::vector<GenericRank> ranks(n, GenericRank::Text);
        for (size_t i : idx) {
            texts[i] = cellText(m_order[i]);
            if (texts[i].isEmpty())
                ranks[i] = GenericRank::Empty;
            else if (toNumber(texts[i], &numbers[i]))
                ranks[i] = GenericRank::Number;
        }
        auto less = [&](size_t a, size_t b) {
            if (ranks[a] != ranks[b])
                return ranks[a] < ranks[b];
            if (ranks[a] == GenericRank::Number)
                return numbers[a] < numbers[b];
            return QString::compare(texts[a], texts[b], Qt::CaseInsensitive) < 0;
        };
        std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            return descending ? less(b, a) : less(a, b);
        });
    }
    if (banded) {
        std::vector<size_t> rows;
        rows.reserve(n);
        for (size_t i = 0; i < prefix; ++i)
            rows.push_back(i);
        for (size_t lead : idx) {
            rows.push_back(lead);
            for (size_t f = lead + 1; f < n && !leads(f); ++f)
                rows.push_back(f);
        }
        idx = std::move(rows);
    }
    std::vector<qint64> newPosition(n);
    for (size_t i = 0; i < n; ++i) {
        m_order[i] = oldOrder[idx[i]];
        newPosition[idx[i]] = qint64(i);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(int(newPosition[size_t(i.row())]), i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int HFlexGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(dataRowCount());
}

int HFlexGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qMax(0, m_cols - m_fixedCols);
}

void HFlexGridModel::setDefaultColors(const QColor &back, const QColor &fore, const QColor &fixedBack,
                                      const QColor &fixedFore)
{
    m_defaultColors = {back, fore};
    m_defaultFixedColors = {fixedBack, fixedFore};
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

QVariant HFlexGridModel::cellData(int row, int col, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return TextMatrix(row, col);
    case Qt::TextAlignmentRole: {
        if (const int set = colAlignment(col); set != kAlignGeneral && set >= 0 && set < kAlignGeneral) {
            // Left, centre, right in threes; top, centre, bottom within each.
            static const Qt::Alignment across[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            static const Qt::Alignment down[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
            return int(across[set / 3] | down[set % 3]);
        }
        // The general alignment: numbers to the right, text to the left.
        double number = 0;
        const bool right = row >= m_fixedRows && col >= m_fixedCols && toNumber(TextMatrix(row, col), &number);
        return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        const bool fixed = row < m_fixedRows || col < m_fixedCols;
        const CellColors &defaults = fixed ? m_defaultFixedColors : m_defaultColors;
        QColor c = role == Qt::BackgroundRole ? cellBackColor(row, col) : cellForeColor(row, col);
        if (!c.isValid())
            c = role == Qt::BackgroundRole ? defaults.back : defaults.fore;
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant HFlexGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + m_fixedRows;
    const int col = index.column() + m_fixedCols;
    return cellData(row, col, role);
}

QVariant HFlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    int row = 0;
    int col = 0;
    if (orientation == Qt::Horizontal) {
        if (m_fixedRows == 0)
            return {};
        col = section + m_fixedCols;
    } else {
        if (m_fixedCols == 0)
            return {};
        row = section + m_fixedRows;
    }
    return cellData(row, col, role);
}

} // namespace ctl
