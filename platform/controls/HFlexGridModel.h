#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace ctl {

// Where the bound rows of a hierarchical grid come from: a result set kept in
// compact storage. The grid asks for the text of the cells it paints, so a
// million rows are never a million items.
class HFlexGridSource {
public:
    virtual ~HFlexGridSource() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual qint64 rowCount() const = 0;
    // The cell's value as text; a Null is the empty text.
    virtual QString text(qint64 row, int column) const = 0;
    // The cell's value as stored, for copy and export, which must give back
    // what the text only shows (a Null apart from an empty text, a date's
    // every digit); a null QVariant is a Null.
    virtual QVariant value(qint64 row, int column) const { return text(row, column); }

    // Hierarchical sources flatten their bands into rows. A sort keeps each
    // data row of band 0 together with the rows of deeper bands below it;
    // header rows above the first band-0 row stay where they are.
    virtual bool hasBands() const { return false; }
    // Sources of shaped data: the chapters of each row. Chapter fields are
    // not columns; a chapter is a source of its own, shown as the next band.
    virtual int chapterCount() const { return 0; }
    virtual std::shared_ptr<HFlexGridSource> chapter(qint64 row, int index) const
    {
        Q_UNUSED(row);
        Q_UNUSED(index);
        return {};
    }
    // True for a band-0 data row, which leads the rows below it in a sort.
    virtual bool leadsRows(qint64 row) const
    {
        Q_UNUSED(row);
        return true;
    }
};

// The cells of a hierarchical grid in grid coordinates: rows and columns
// counted from 0, the fixed rows and columns included. Bound rows show their
// source's text; text written into a cell, and cell colours, are kept aside
// per cell and travel with their row when the grid is sorted.
//
// The Qt model it exposes holds only the scrolling part: the fixed row is the
// horizontal header and the fixed column the vertical header.
class HFlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HFlexGridModel(QObject *parent = nullptr);

    int Rows() const { return m_fixedRows + dataRowCount(); }
    void setRows(int rows);
    int Cols() const { return m_cols; }
    void setCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

    QString TextMatrix(int row, int col) const;
    // What TextMatrix shows, as its source stores it: the text written into
    // the cell where there is one, else the bound value (null for a Null).
    QVariant ValueMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    QColor cellBackColor(int row, int col) const;
    // Colours of cells that have none of their own: the scrolling cells and
    // the fixed ones (invalid: the view's own).
    void setDefaultColors(const QColor &back, const QColor &fore, const QColor &fixedBack, const QColor &fixedFore);
    QColor cellForeColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor &color);
    void setCellForeColor(int row, int col, const QColor &color);

    // Binds a source: row 0 holds the column names, rows 1 on the records,
    // column 0 stays the fixed column. Null unbinds.
    void setSource(std::shared_ptr<HFlexGridSource> source);
    const std::shared_ptr<HFlexGridSource> &source() const { return m_source; }
    // The bound source grew: its new rows become grid rows.
    void sourceRowsAppended();

    // Empties every cell's text and colour; the row and column counts stay.
    void clearText();

    // Appends a row; tab-separated parts of `text` fill its columns from 0.
    void addItem(const QString &text);

    // Removes one scrolling row (a bound row or one of the grid's own) with
    // its cell text and colours; a row outside them raises "Subscript out
    // of range".
    void removeRow(int row);

    // A column's alignment (the flexAlign numbers of HFlexGrid); general,
    // numbers right and text left, until one is set.
    int colAlignment(int col) const { return m_colAlignment.value(col, kAlignGeneral); }
    void setColAlignment(int col, int alignment);
    static constexpr int kAlignGeneral = 9;

    // Sorts the scrolling rows by one column. Codes: 1 generic ascending,
    // 2 generic descending, 3 numeric ascending, 4 numeric descending.
    void sortRows(int column, int code);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Text and colours of one cell, for the body, the fixed headers and the
    // corner where they meet.
    QVariant cellData(int row, int col, int role) const;

signals:
    // A cell where the fixed rows and columns meet changed.
    void cornerChanged();

private:
    void forgetRows(qint64 ownRows);
    // A data row's identity: a source row (0, 1, ...) or a row of the grid's
    // own (-1, -2, ...). Cell text written by the caller is keyed by it.
    using RowId = qint64;
    struct CellKey {
        RowId row;
        int col;
        bool operator==(const CellKey &o) const { return row == o.row && col == o.col; }
    };
    friend size_t qHash(const CellKey &k, size_t seed) { return qHashMulti(seed, k.row, k.col); }
    struct CellColors {
        QColor back;
        QColor fore;
    };

    CellColors colorsAt(int row, int col) const;
    void setColor(int row, int col, const QColor &color, QColor CellColors::*which);
    void setFixed(int &field, int value);
    qint64 dataRowCount() const;
    // The id of the i-th data row in the natural order.
    RowId naturalId(qint64 i) const;
    RowId rowId(int row) const;
    void materialiseOrder();
    void setDataRowCount(qint64 count);
    QString baseText(RowId id, int col) const;
    void cellChanged(int row, int col);

    std::shared_ptr<HFlexGridSource> m_source;
    QHash<int, int> m_colAlignment;
    qint64 m_sourceRows = 0;
    int m_sourceColOffset = 1;
    int m_cols = 2;
    int m_fixedRows = 1;
    int m_fixedCols = 1;

    // Display order of the data rows. While m_ordered is false the order is
    // the natural one: source rows, then m_ownRows rows of the grid's own.
    bool m_ordered = false;
    std::vector<RowId> m_order;
    qint64 m_ownRows = 1; // a new grid has one empty row below its fixed row
    RowId m_nextOwnId = -1;

    // Text and colours written into cells: data rows keyed by their id,
    // fixed rows by their row number.
    QHash<CellKey, QString> m_text;
    QHash<CellKey, CellColors> m_colors;
    QHash<CellKey, QString> m_fixedText;
    QHash<CellKey, CellColors> m_fixedColors;
    CellColors m_defaultColors;
    CellColors m_defaultFixedColors;
};

} // namespace ctl
