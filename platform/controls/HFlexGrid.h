#pragma once

#include "platform/controls/HFlexGridModel.h"

#include <QTableView>
#include <QVector>

class QAbstractButton;
class QMimeData;

namespace ctl {

// The hierarchical grid: a fixed header row and a fixed first column, the
// text and colours of any cell, row heights and column widths in twips,
// sorting by column and a rectangular selection. Rows come from a bound
// source (HFlexGridSource) or are the grid's own; the view paints only what
// is visible, so the size of a result does not matter.
//
// Coordinates are grid coordinates: row 0 is the fixed row, column 0 the
// fixed column.
class HFlexGrid : public QTableView {
    Q_OBJECT
public:
    // Sort codes of `Sort`.
    enum SortCode { SortGenericAscending = 1, SortGenericDescending = 2, SortNumericAscending = 3, SortNumericDescending = 4 };

    explicit HFlexGrid(QWidget *parent = nullptr);

    HFlexGridModel *gridModel() const { return m_model; }

    int Rows() const { return m_model->Rows(); }
    void SetRows(int rows) { m_model->setRows(rows); }
    int Cols() const { return m_model->Cols(); }
    void SetCols(int cols);
    int FixedRows() const { return m_model->FixedRows(); }
    void SetFixedRows(int rows);
    int FixedCols() const { return m_model->FixedCols(); }
    void SetFixedCols(int cols);

    QString TextMatrix(int row, int col) const { return m_model->TextMatrix(row, col); }
    QVariant ValueMatrix(int row, int col) const { return m_model->ValueMatrix(row, col); }
    void SetTextMatrix(int row, int col, const QString &text) { m_model->setTextMatrix(row, col, text); }
    // The text of the current cell (Row, Col).
    QString Text() const { return TextMatrix(m_row, m_col); }
    void SetText(const QString &text) { SetTextMatrix(m_row, m_col, text); }

    // Sizes in twips.
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);

    // The room a cell takes beside its text, both sides together, in twips:
    // a column as wide as a text plus this shows the whole text, in the
    // body as in the caption row.
    int CellPaddingTwips() const;

    // Colours of the current cell; an invalid colour means the grid's own.
    QColor CellBackColor() const { return m_model->cellBackColor(m_row, m_col); }
    QColor CellForeColor() const { return m_model->cellForeColor(m_row, m_col); }
    void SetCellBackColor(const QColor &c) { m_model->setCellBackColor(m_row, m_col, c); }
    void SetCellForeColor(const QColor &c) { m_model->setCellForeColor(m_row, m_col, c); }
    QColor BackColor() const;
    QColor ForeColor() const;
    // The grid's colours: cells, the area outside the cells, fixed cells.
    void SetColors(const QColor &back, const QColor &backBkg, const QColor &backFixed, const QColor &fore,
                   const QColor &foreFixed);
    QColor BackColorBkg() const;
    QColor BackColorFixed() const;

    // The current cell and the moving end of the selection.
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    int RowSel() const { return m_rowSel; }
    int ColSel() const { return m_colSel; }
    void SetRow(int row);
    void SetCol(int col);
    void SetRowSel(int row);
    void SetColSel(int col);

    // Sorts the scrolling rows by the current column (codes 1 to 4).
    void Sort(int code);

    // Empties every cell's text and colour and unbinds the source; the row
    // and column counts stay.
    void Clear();
    // Appends a row; tab-separated parts of the text fill its columns.
    void AddItem(const QString &text);
    // Column captions and widths from a "|"-separated list: one column per
    // part, captioned with the part and as wide as its text.
    void SetFormatString(const QString &format);

    int TopRow() const;
    void SetTopRow(int row);
    // The leftmost scrolling column in view; setting it scrolls that column
    // to the left edge, as far as the columns to its right allow.
    int LeftCol() const;
    void SetLeftCol(int col);
    // Painting on or off, around a burst of changes.
    void SetRedraw(bool on) { setUpdatesEnabled(on); }

    // Binds a result: row 0 the column names, one row per record.
    void SetDataSource(std::shared_ptr<HFlexGridSource> source);
    const std::shared_ptr<HFlexGridSource> &DataSource() const { return m_model->source(); }
    // The bound source has grown.
    void sourceRowsAppended() { m_model->sourceRowsAppended(); }

    // Bands of shaped data. A flat result has one band; each band may show
    // its own column-header row and be indented by a number of columns.
    int Bands() const { return int(m_bands.size()); }
    bool ColumnHeaders(int band) const;
    void SetColumnHeaders(int band, bool on);
    int BandIndent(int band) const;
    void SetBandIndent(int band, int columns);

    // The cell under the mouse at the latest mouse press.
    // Removes a scrolling row with its text and colours.
    void RemoveItem(int row) { m_model->removeRow(row); }
    // Column alignment: flexAlignLeftTop 0 ... flexAlignRightBottom 8
    // (left, centre, right in threes; top, centre, bottom within each),
    // flexAlignGeneral 9 (numbers right, text left).
    int ColAlignment(int col) const { return m_model->colAlignment(col); }
    void SetColAlignment(int col, int alignment) { m_model->setColAlignment(col, alignment); }
    // Where rows, columns and the current cell lie, in twips from the top
    // left of the grid's client area (the fixed row and column included);
    // the scrolled-away part lies above or left of it.
    int RowPos(int row) const;
    int ColPos(int col) const;
    int CellLeft() const { return ColPos(m_col); }
    int CellTop() const { return RowPos(m_row); }
    int CellWidth() const { return ColWidth(m_col); }
    int CellHeight() const { return RowHeight(m_row); }
    // Drops: with manual drop mode the grid reports drops and changes nothing itself.
    enum OLEDropConstants { flexOLEDropNone = 0, flexOLEDropManual = 1 };
    int OLEDropMode() const { return acceptDrops() ? flexOLEDropManual : flexOLEDropNone; }
    void SetOLEDropMode(int mode);

    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

signals:
    // A click on a cell of the scrolling part.
    void Click();
    void DblClick();
    // The selection changed.
    void SelChange();
    // The current cell moved.
    void RowColChange();
    // A mouse press anywhere on the grid, position in twips from the grid's
    // top-left corner.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // The current cell changed: raised once the new cell is current.
    void EnterCell();
    // A key went down while the grid had the focus (virtual-key number, 1
    // Shift + 2 Ctrl + 4 Alt).
    void KeyDown(int KeyCode, int Shift);
    // A drop (manual drop mode), position in twips from the grid's top left.
    void OLEDragDrop(const QMimeData *data, Qt::DropAction effect, Qt::MouseButtons button,
                     Qt::KeyboardModifiers shift, int x, int y);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Band {
        bool columnHeaders = false;
        int indent = 0;
    };

    void syncFromView();
    void forgetSortOrder();
    void syncToView();
    void applyFixedLayout();
    void fitRowsToFont();
    void layOutBands();
    int gridLineWidth() const;
    int cellTextMargin() const;
    int headerTextMargin() const;
    void paintCorner();

    // The view's own row-height setter takes pixels; the grid's SetRowHeight takes twips.
    using QTableView::setRowHeight;
    QColor m_backColor;
    HFlexGridModel *m_model;
    // The view's corner button, where cell (0, 0) is drawn.
    QAbstractButton *m_corner = nullptr;
    int m_row = 1;
    int m_col = 1;
    int m_rowSel = 1;
    int m_colSel = 1;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    bool m_syncing = false;
    // The order the last Sort left, which the header shows.
    int m_sortSection = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVector<Band> m_bands{Band{}};
    // The bound source as given, and its band layout when it has one.
    std::shared_ptr<HFlexGridSource> m_rawSource;
    std::shared_ptr<class HFlexGridBands> m_banded;
};

} // namespace ctl
