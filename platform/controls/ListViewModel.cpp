#include "platform/controls/ListViewModel.h"
#include "platform/runtime/Error.h"

#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace ctl {

namespace {
// The list control's own error numbers, as its callers trap them.
constexpr long kKeyNotUnique = 35602;
// Cells a row can hold: the cell count is kept in 16 bits.
constexpr int kMaxColumns = std::numeric_limits<quint16>::max();
} // namespace

const char *const ListViewModel::kDragMimeType = "application/x-quarrywell-listitems";

ListViewModel::ListViewModel(QObject *parent) : QAbstractTableModel(parent) {}

int ListViewModel::addHeader(const QString &caption, Qt::Alignment alignment)
{
    if (headerCount() >= kMaxColumns)
        throw rt::Error(kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    publishPending();
    const int column = headerCount();
    beginInsertColumns({}, column, column);
    m_headers.push_back({caption, alignment});
    endInsertColumns();
    return column;
}

void ListViewModel::removeHeaders()
{
    if (m_headers.empty())
        return;
    publishPending();
    beginRemoveColumns({}, 0, headerCount() - 1);
    m_headers.clear();
    endRemoveColumns();
}

QString ListViewModel::headerText(int column) const
{
    if (column < 0 || column >= headerCount())
        throw rt::Error(kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return m_headers[size_t(column)].caption;
}

void ListViewModel::setHeaderText(int column, const QString &caption)
{
    headerText(column);
    m_headers[size_t(column)].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::Alignment ListViewModel::headerAlignment(int column) const
{
    headerText(column);
    return m_headers[size_t(column)].alignment;
}

void ListViewModel::setHeaderAlignment(int column, Qt::Alignment alignment)
{
    headerText(column);
    m_headers[size_t(column)].alignment = alignment;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (m_published > 0)
        emit dataChanged(index(0, column), index(int(m_published) - 1, column), {Qt::TextAlignmentRole});
}

ListViewModel::CellRef ListViewModel::store(QStringView text)
{
    if (text.isEmpty())
        return {};
    const qsizetype at = m_arena.size();
    // Most catalogue and result text is ASCII: it goes in byte by byte,
    // without a converted copy.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    const QByteArray utf8 = ascii ? QByteArray() : text.toUtf8();
    const qsizetype length = ascii ? text.size() : utf8.size();
    if (qint64(at) + length > qint64(std::numeric_limits<quint32>::max()))
        throw rt::Error(7, QStringLiteral("Out of memory"));
    char *out = m_arena.append(length);
    if (ascii) {
        for (const QChar c : text)
            *out++ = char(c.unicode());
    } else {
        std::memcpy(out, utf8.constData(), size_t(length));
    }
    return {quint32(at), quint32(length)};
}

ListViewModel::CellRef ListViewModel::store(QByteArrayView utf8)
{
    for (const char c : utf8) {
        // Text that is not plain ASCII is stored as its characters read:
        // the same bytes for valid UTF-8, and the stand-ins a reader shows
        // for bytes that are not.
        if (uchar(c) >= 0x80)
            return store(QString::fromUtf8(utf8));
    }
    if (utf8.isEmpty())
        return {};
    const qsizetype at = m_arena.size();
    if (qint64(at) + utf8.size() > qint64(std::numeric_limits<quint32>::max()))
        throw rt::Error(7, QStringLiteral("Out of memory"));
    std::memcpy(m_arena.append(utf8.size()), utf8.data(), size_t(utf8.size()));
    return {quint32(at), quint32(utf8.size())};
}

QString ListViewModel::textOf(CellRef ref) const
{
    return ref.length == 0 ? QString() : QString::fromUtf8(m_arena.data() + ref.offset, qsizetype(ref.length));
}

void ListViewModel::checkRow(int row) const
{
    if (row < 0 || row >= itemCount())
        throw rt::Error(kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
}

ListViewModel::Row ListViewModel::newRow(const QString &key)
{
    if (!key.isEmpty() && m_idOfKey.contains(key))
        throw rt::Error(kKeyNotUnique, QStringLiteral("Key is not unique in collection"));
    if (m_rows.size() >= size_t(std::numeric_limits<int>::max()))
        throw rt::Error(7, QStringLiteral("Out of memory"));
    Row row;
    row.firstCell = quint32(m_cells.size());
    return row;
}

void ListViewModel::addRow(const Row &row, const QString &key)
{
    m_rows.push_back(row);
    m_rows.back().id = m_nextId++;
    if (!key.isEmpty()) {
        m_idOfKey.insert(key, m_rows.back().id);
        m_keyOfId.insert(m_rows.back().id, key);
    }
    if (m_published + 1 == m_rows.size())
        emit rowsPending();
}

int ListViewModel::appendItem(const QString &text, const QString &key)
{
    Row row = newRow(key);
    row.cellCount = 1;
    m_cells.push_back(store(text));
    addRow(row, key);
    return itemCount() - 1;
}

template <typename Cell>
int ListViewModel::appendCells(const Cell *cells, int count, const QString &key, const QColor &color)
{
    if (count > kMaxColumns)
        throw rt::Error(kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    Row row = newRow(key);
    // An item always has its text, empty or not.
    row.cellCount = quint16(std::max(count, 1));
    const size_t first = m_cells.size();
    m_cells.resize(first + row.cellCount);
    try {
        for (int c = 0; c < count; ++c)
            m_cells[first + size_t(c)] = store(cells[c]);
    } catch (...) {
        m_cells.resize(first);
        throw;
    }
    if (color.isValid()) {
        row.flags |= HasColor;
        row.color = color.rgb();
    }
    addRow(row, key);
    return itemCount() - 1;
}

int ListViewModel::appendRow(const QString *cells, int count, const QString &key, const QColor &color)
{
    return appendCells(cells, count, key, color);
}

int ListViewModel::appendRowUtf8(const QByteArrayView *cells, int count, const QString &key, const QColor &color)
{
    return appendCells(cells, count, key, color);
}

void ListViewModel::reserveRows(qint64 rows, int cellsPerRow)
{
    if (rows <= 0)
        return;
    // Never below twice what is held: loads appended one after another
    // still grow the tables geometrically.
    const auto grow = [](auto &table, qint64 wanted) {
        if (qint64(table.capacity()) < wanted)
            table.reserve(size_t(std::max(wanted, qint64(table.capacity()) * 2)));
    };
    grow(m_rows, qint64(m_rows.size()) + rows);
    grow(m_cells, qint64(m_cells.size()) + rows * std::max(cellsPerRow, 1));
}

void ListViewModel::removeItem(int row)
{
    checkRow(row);
    publishPending();
    beginRemoveRows({}, row, row);
    const quint32 id = m_rows[size_t(row)].id;
    const QString key = m_keyOfId.take(id);
    if (!key.isEmpty())
        m_idOfKey.remove(key);
    m_tagOfId.remove(id);
    m_rows.erase(size_t(row));
    m_published = m_rows.size();
    endRemoveRows();
    if (m_rows.empty())
        removeAllItems(); // gives the arena back
}

void ListViewModel::removeAllItems()
{
    const bool shown = m_published > 0;
    if (shown)
        beginResetModel();
    m_rows.clear();
    m_cells.clear();
    m_arena.clear();
    m_keyOfId.clear();
    m_idOfKey.clear();
    m_tagOfId.clear();
    m_published = 0;
    if (shown)
        endResetModel();
}

QString ListViewModel::cellText(int row, int column) const
{
    checkRow(row);
    const Row &r = m_rows[size_t(row)];
    if (column < 0 || column >= r.cellCount)
        return {};
    return textOf(m_cells[r.firstCell + quint32(column)]);
}

void ListViewModel::setCellText(int row, int column, const QString &text)
{
    checkRow(row);
    if (column < 0 || column >= kMaxColumns)
        throw rt::Error(kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    Row &r = m_rows[size_t(row)];
    if (column >= r.cellCount) {
        const bool last = r.firstCell + r.cellCount == m_cells.size();
        if (!last) {
            // The row's cells move to the end, where they can grow; the old
            // run stays unused until the list is cleared.
            const quint32 first = quint32(m_cells.size());
            for (quint32 c = 0; c < r.cellCount; ++c)
                m_cells.push_back(m_cells[r.firstCell + c]);
            r.firstCell = first;
        }
        m_cells.resize(r.firstCell + quint32(column) + 1);
        r.cellCount = quint16(column + 1);
    }
    CellRef &ref = m_cells[r.firstCell + quint32(column)];
    const QByteArray utf8 = ref.length > 0 ? text.toUtf8() : QByteArray();
    if (ref.length > 0 && utf8.size() <= qsizetype(ref.length)) {
        // Text no longer than the old overwrites it in place.
        std::copy(utf8.cbegin(), utf8.cend(), m_arena.data() + ref.offset);
        ref.length = quint32(utf8.size());
    } else {
        const CellRef stored = store(text);
        m_cells[r.firstCell + quint32(column)] = stored;
    }
    if (size_t(row) < m_published && column < headerCount())
        changedRow(row, column, column, {Qt::DisplayRole});
}

QString ListViewModel::key(int row) const
{
    checkRow(row);
    return m_keyOfId.value(m_rows[size_t(row)].id);
}

quint32 ListViewModel::id(int row) const
{
    checkRow(row);
    return m_rows[size_t(row)].id;
}

int ListViewModel::rowOfId(quint32 id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

int ListViewModel::findKey(const QString &key) const
{
    const auto it = m_idOfKey.constFind(key);
    return it == m_idOfKey.cend() ? -1 : rowOfId(it.value());
}

QString ListViewModel::tag(int row) const
{
    checkRow(row);
    return m_tagOfId.value(m_rows[size_t(row)].id);
}

void ListViewModel::setTag(int row, const QString &tag)
{
    checkRow(row);
    if (tag.isEmpty())
        m_tagOfId.remove(m_rows[size_t(row)].id);
    else
        m_tagOfId.insert(m_rows[size_t(row)].id, tag);
}

QColor ListViewModel::foreColor(int row) const
{
    checkRow(row);
    const Row &r = m_rows[size_t(row)];
    return (r.flags & HasColor) ? QColor::fromRgb(r.color) : QColor();
}

void ListViewModel::setForeColor(int row, const QColor &color)
{
    checkRow(row);
    Row &r = m_rows[size_t(row)];
    if (color.isValid()) {
        r.flags |= HasColor;
        r.color = color.rgb();
    } else {
        r.flags &= quint8(~HasColor);
    }
    if (size_t(row) < m_published && headerCount() > 0)
        changedRow(row, 0, headerCount() - 1, {Qt::ForegroundRole});
}

bool ListViewModel::checked(int row) const
{
    checkRow(row);
    return m_rows[size_t(row)].flags & Checked;
}

void ListViewModel::setChecked(int row, bool on)
{
    checkRow(row);
    Row &r = m_rows[size_t(row)];
    if (bool(r.flags & Checked) == on)
        return;
    r.flags = on ? quint8(r.flags | Checked) : quint8(r.flags & ~Checked);
    if (size_t(row) < m_published && headerCount() > 0)
        changedRow(row, 0, 0, {Qt::CheckStateRole});
}

void ListViewModel::setCheckable(bool on)
{
    if (m_checkable == on)
        return;
    m_checkable = on;
    if (m_published > 0 && headerCount() > 0)
        emit dataChanged(index(0, 0), index(int(m_published) - 1, 0), {Qt::CheckStateRole});
}

void ListViewModel::changedRow(int row, int firstColumn, int lastColumn, const QList<int> &roles)
{
    emit dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
}

void ListViewModel::sortByColumn(int column, Qt::SortOrder order)
{
    publishPending();
    if (m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<QString> keys(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        keys[i] = cellText(int(i), column);
    std::vector<int> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<Row> sorted(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        sorted[i] = m_rows[size_t(order_[i])];
        newRowOf[size_t(order_[i])] = int(i);
    }
    std::copy(sorted.begin(), sorted.end(), m_rows.data());
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(index(newRowOf[size_t(idx.row())], idx.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListViewModel::publishPending()
{
    if (m_published >= m_rows.size())
        return;
    beginInsertRows({}, int(m_published), itemCount() - 1);
    m_published = m_rows.size();
    endInsertRows();
}

qint64 ListViewModel::storageBytes() const
{
    return qint64(m_arena.capacity()) + qint64(m_cells.capacity() * sizeof(CellRef)) +
           qint64(m_rows.capacity() * sizeof(Row));
}

int ListViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_published);
}

int ListViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : headerCount();
}

QVariant ListViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_published)
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::ForegroundRole:
        if (r.flags & HasColor)
            return QColor::fromRgb(r.color);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_headers[size_t(index.column())].alignment | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (m_checkable && index.column() == 0)
            return (r.flags & Checked) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ListViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !m_checkable || !index.isValid() || index.column() != 0)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    if (checked(index.row()) == on)
        return false;
    setChecked(index.row(), on);
    emit checkedByUser(index.row());
    return true;
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= headerCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_headers[size_t(section)].alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (m_checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QStringList ListViewModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), QString::fromLatin1(kDragMimeType)};
}

QMimeData *ListViewModel::mimeData(const QModelIndexList &indexes) const
{
    std::vector<int> rows;
    for (const QModelIndex &idx : indexes)
        rows.push_back(idx.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList lines;
    for (int row : rows) {
        QStringList cells;
        for (int c = 0; c < std::max(1, headerCount()); ++c)
            cells.append(cellText(row, c));
        lines.append(cells.join(QLatin1Char('\t')));
    }
    auto *mime = new QMimeData;
    mime->setText(lines.join(QLatin1Char('\n')));
    mime->setData(QString::fromLatin1(kDragMimeType), mime->text().toUtf8());
    return mime;
}

} // namespace ctl
