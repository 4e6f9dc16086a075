#pragma once

#include "platform/controls/ListViewArena.h"

#include <QAbstractTableModel>

class QMimeData;
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QVector>
#include <vector>

namespace ctl {

// The rows of a report-view list: every cell's text lives in one UTF-8 arena
// and a row is a few integers pointing into it, so a million rows cost tens
// of megabytes instead of a million item objects. Rows are counted from 0
// here; the list view's own interface counts them from 1.
//
// Rows added in a burst are stored at once but shown to the view in batches
// (publishPending), so a load of many rows does not make the view lay itself
// out once per row.
class ListViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListViewModel(QObject *parent = nullptr);

    // The type of the text a drag of items carries (also as plain text).
    static const char *const kDragMimeType;
    // The error number for an item or column index outside the list, as
    // the list control's callers trap it.
    static constexpr long kIndexOutOfBounds = 35600;

    // Column headers.
    int headerCount() const { return int(m_headers.size()); }
    int addHeader(const QString &caption, Qt::Alignment alignment);
    void removeHeaders();
    QString headerText(int column) const;
    void setHeaderText(int column, const QString &caption);
    Qt::Alignment headerAlignment(int column) const;
    void setHeaderAlignment(int column, Qt::Alignment alignment);

    // Items. A key, when given, is unique within the list.
    int itemCount() const { return int(m_rows.size()); }
    int appendItem(const QString &text, const QString &key = {});
    // Adds an item with all its cells at once: cells[0] is its text, cells[c]
    // its sub-item c; an invalid colour leaves the view's own.
    int appendRow(const QString *cells, int count, const QString &key = {}, const QColor &color = {});
    // The same with each cell's text in UTF-8.
    int appendRowUtf8(const QByteArrayView *cells, int count, const QString &key = {}, const QColor &color = {});
    // Makes room for this many more items of this many cells, so that a
    // long load stores its rows without moving them as it grows.
    void reserveRows(qint64 rows, int cellsPerRow);
    void removeItem(int row);
    void removeAllItems();
    // Column 0 is the item's text, column c > 0 its sub-item c.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);
    QString key(int row) const;
    int findKey(const QString &key) const; // -1 when no item has it
    // The row's identity: given in the order rows are added, kept across
    // sorts and removals.
    quint32 id(int row) const;
    QString tag(int row) const;
    void setTag(int row, const QString &tag);
    QColor foreColor(int row) const; // invalid: the view's own
    void setForeColor(int row, const QColor &color);
    bool checked(int row) const;
    // Sets a check mark without raising checkedByUser.
    void setChecked(int row, bool on);
    bool checkable() const { return m_checkable; }
    void setCheckable(bool on);

    // Stable sort on one column's text, without regard to case.
    void sortByColumn(int column, Qt::SortOrder order);

    // Shows the rows added since the last call to the view.
    void publishPending();
    bool hasPending() const { return m_published < m_rows.size(); }

    // Bytes held by the rows (arena, cell table, row table), for measuring.
    qint64 storageBytes() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // What a drag of the rows of these indexes carries: their cells, tab
    // separated, one row a line, in list order.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

signals:
    // A check mark changed by the user (a click or the space bar).
    void checkedByUser(int row);
    // Rows were stored that the view has not been shown yet.
    void rowsPending();

private:
    struct CellRef {
        quint32 offset = 0;
        quint32 length = 0;
    };
    enum RowFlag : quint8 { Checked = 1, HasColor = 2 };
    struct Row {
        quint32 firstCell = 0; // index into m_cells
        quint16 cellCount = 0;
        quint8 flags = 0;
        quint32 id = 0; // stable across sorts and removals, for keys and tags
        QRgb color = 0;
    };
    struct Header {
        QString caption;
        Qt::Alignment alignment;
    };

    CellRef store(QStringView text);
    CellRef store(QByteArrayView utf8);
    template <typename Cell>
    int appendCells(const Cell *cells, int count, const QString &key, const QColor &color);
    // Row checks and bookkeeping shared by the ways of adding an item.
    Row newRow(const QString &key);
    void addRow(const Row &row, const QString &key);
    QString textOf(CellRef ref) const;
    void checkRow(int row) const;
    int rowOfId(quint32 id) const;
    void changedRow(int row, int firstColumn, int lastColumn, const QList<int> &roles = {});

    std::vector<Header> m_headers;
    ListViewTable<Row> m_rows;
    ListViewTable<CellRef> m_cells;
    ListViewArena m_arena;
    QHash<quint32, QString> m_keyOfId;
    QHash<QString, quint32> m_idOfKey;
    QHash<quint32, QString> m_tagOfId;
    quint32 m_nextId = 1;
    size_t m_published = 0;
    bool m_checkable = false;
};

} // namespace ctl
