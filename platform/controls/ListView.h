#pragma once

#include "platform/controls/ListViewModel.h"

#include <QTableView>

class QMimeData;

namespace ctl {

// A report-view list: column headers, one item per row whose text is the
// first column and whose sub-items fill the further columns, an optional
// unique key, a tag and a text colour per item, optional check boxes.
//
// Items and column headers are counted from 1, sub-items from 1 (sub-item i
// is column i + 1); the sort key counts columns from 0. Positions and sizes
// are twips, measured from the box's top-left corner, the header included.
// Item and header errors raise rt::Error with the list control's numbers
// (35600 index out of bounds, 35602 key not unique).
//
// The rows live in a compact model (ListViewModel) under a table view, which
// keeps nothing per row but its row heights; a load of many rows is shown to
// the view in batches when the event loop runs.
class ListView : public QTableView {
    Q_OBJECT
public:
    enum SortOrderConstants { lvwAscending = 0, lvwDescending = 1 };
    // Width of a new column header, in twips.
    static constexpr int kDefaultColumnWidthTwips = 1440;

    explicit ListView(QWidget *parent = nullptr);

    // Column headers.
    int ColumnHeaderCount() const { return m_model->headerCount(); }
    int AddColumnHeader(const QString &caption, int widthTwips = kDefaultColumnWidthTwips,
                        Qt::Alignment alignment = Qt::AlignLeft);
    void ClearColumnHeaders();
    QString ColumnHeaderText(int column) const { return m_model->headerText(column - 1); }
    void SetColumnHeaderText(int column, const QString &caption) { m_model->setHeaderText(column - 1, caption); }
    double ColumnHeaderWidth(int column) const;
    void SetColumnHeaderWidth(int column, double twips);
    Qt::Alignment ColumnHeaderAlignment(int column) const { return m_model->headerAlignment(column - 1); }
    void SetColumnHeaderAlignment(int column, Qt::Alignment a) { m_model->setHeaderAlignment(column - 1, a); }
    bool HideColumnHeaders() const;
    void SetHideColumnHeaders(bool hide);
    // One column that always spans the list's width: no horizontal scrolling.
    bool OneColumn() const { return m_oneColumn; }
    void SetOneColumn(bool on);

    // Items.
    int ListItemCount() const { return m_model->itemCount(); }
    // Adds an item at the end and returns its index.
    int AddItem(const QString &text, const QString &key = {});
    // Adds an item with its text and sub-items at once (cells[0] the text,
    // cells[i] sub-item i) and returns its index.
    int AddRow(const QString *cells, int count, const QString &key = {}, const QColor &color = {});
    // The same with each cell's text in UTF-8.
    int AddRowUtf8(const QByteArrayView *cells, int count, const QString &key = {}, const QColor &color = {});
    // Room for this many more items, before a long load.
    void ReserveItems(qint64 items, int cellsPerItem) { m_model->reserveRows(items, cellsPerItem); }
    void RemoveItem(int index);
    void ClearItems();
    QString ItemText(int index) const { return m_model->cellText(index - 1, 0); }
    void SetItemText(int index, const QString &text) { m_model->setCellText(index - 1, 0, text); }
    QString SubItem(int index, int subItem) const;
    void SetSubItem(int index, int subItem, const QString &text);
    QString ItemKey(int index) const { return m_model->key(index - 1); }
    int FindKey(const QString &key) const { return m_model->findKey(key) + 1; } // 0: none
    // Given in the order items are added, kept when the list is sorted.
    quint32 ItemId(int index) const { return m_model->id(index - 1); }
    QString ItemTag(int index) const { return m_model->tag(index - 1); }
    void SetItemTag(int index, const QString &tag) { m_model->setTag(index - 1, tag); }
    QColor ItemForeColor(int index) const { return m_model->foreColor(index - 1); }
    void SetItemForeColor(int index, const QColor &color) { m_model->setForeColor(index - 1, color); }

    // Check boxes. Setting a check mark from code raises no ItemCheck.
    bool Checkboxes() const { return m_model->checkable(); }
    void SetCheckboxes(bool on) { m_model->setCheckable(on); }
    bool ItemChecked(int index) const { return m_model->checked(index - 1); }
    void SetItemChecked(int index, bool on) { m_model->setChecked(index - 1, on); }

    // Selection.
    bool MultiSelect() const;
    void SetMultiSelect(bool on);
    bool ItemSelected(int index) const;
    void SetItemSelected(int index, bool on);
    // The selected items in list order.
    QList<int> SelectedItems() const;
    // The current item, 0 when there is none.
    int SelectedItem() const;
    void SetSelectedItem(int index);
    void EnsureVisible(int index);

    // Sorting on the texts of one column, without regard to case.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool on);
    int SortKey() const { return m_sortKey; }
    void SetSortKey(int column);
    SortOrderConstants SortOrder() const { return m_sortOrder; }
    void SetSortOrder(SortOrderConstants order);
    // Sorted on, with this key and order, in one sort.
    void SortBy(int column, SortOrderConstants order);

    // Geometry, in twips from the box's top-left corner (header included).
    // An item scrolled out of sight lies above the top or below the bottom.
    int ItemTop(int index) const;
    int ItemHeight(int index) const;
    // The item at a point of the box, 0 when none is there.
    int HitTest(double xTwips, double yTwips) const;

    // Drag and drop: a drag source starts a drag from its selected items;
    // a drop target reports drops and never changes its items itself.
    bool OLEDragAutomatic() const { return dragEnabled(); }
    void SetOLEDragAutomatic(bool on);
    bool OLEDropManual() const { return acceptDrops(); }
    void SetOLEDropManual(bool on);

    QString Tag() const { return m_tag; }
    void SetTag(const QString &tag) { m_tag = tag; }

    // Shows rows added since the event loop last ran (the view shows them
    // on its own once control returns to the event loop).
    void Flush() { m_model->publishPending(); }
    ListViewModel *listModel() const { return m_model; }

signals:
    void ColumnClick(int column);
    void ItemClick(int index);
    void ItemCheck(int index);
    void Click();
    void DblClick();
    void GotFocus();
    // Mouse events over the items' area; positions as above.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OLEStartDrag();
    // A drop on the box. The data lives only while the signal is handled.
    void OLEDragDrop(const QMimeData *data, Qt::DropAction effect, Qt::MouseButtons button,
                     Qt::KeyboardModifiers shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QModelIndex itemIndex(int index) const;
    QPoint boxPoint(QPoint viewportPoint) const;
    void applySort();
    void resortSoon();
    void spanOneColumn();

    ListViewModel *m_model;
    bool m_sorted = false;
    int m_sortKey = 0;
    SortOrderConstants m_sortOrder = lvwAscending;
    bool m_resortPending = false;
    bool m_oneColumn = false;
    // Widths as set, in twips: a width that is not a whole number of pixels
    // reads back as it was set while the column keeps that size.
    std::vector<double> m_widthTwips;
    QString m_tag;
};

} // namespace ctl
