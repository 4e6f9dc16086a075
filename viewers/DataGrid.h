#pragma once

// The editing grid of the table editor: a table view over a recordset that
// edits the current row in place. Every edit goes into the recordset as a
// pending change (nothing is written to the database here); the grid reports
// what the user did as signals, and a value that does not fit its column as
// DataError instead of a message of its own.

#include "platform/ado/Recordset.h"

#include <QAbstractTableModel>
#include <QTableView>

class RecordsetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetTableModel(QObject *parent = nullptr);

    void setRecordset(const ado::RecordsetPtr &rs);
    const ado::RecordsetPtr &recordset() const { return m_rs; }

    // The last row is the place for a new record.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    // The text a cell shows; "" for Null and for the new-record row.
    QString cellText(int row, int column) const;
    bool isNewRecordRow(int row) const { return row == int(m_ids.size()); }
    // Moves the recordset onto the record of a grid row.
    void positionOn(int row) const;
    // Rows whose record the recordset shows at its given position (1-based).
    int rowOfPosition(qint64 position) const { return int(position - 1); }
    // Reads the recordset's rows again after it changed behind the grid.
    void reload();

signals:
    void ColumnWritten(int column);
    void RowInserted();
    void RowDeleted();
    void RowUpdated();
    // The value given for a column does not convert to its type.
    void DataError(const QString &description);

private:
    ado::RecordsetPtr m_rs;
    std::vector<qint64> m_ids;
    int m_columns = 0;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void SetDataSource(const ado::RecordsetPtr &rs);
    RecordsetTableModel *tableModel() const { return m_model; }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }

    // The current cell's text; setting it writes the value as an edit would.
    QString Text() const;
    void SetText(const QString &text);

    // Takes a cell edit in progress into the recordset.
    void EndEdit();
    using QTableView::edit;

    // Columns as the report and the chart read them: visible count, caption,
    // left edge from the grid's left and width, both in twips.
    int ColumnCount() const;
    QString ColumnCaption(int column) const;
    double ColumnLeft(int column) const;
    int ColumnWidth(int column) const;

signals:
    // The user began or ended the edit of a cell.
    void EditStarted();
    void EditEnded();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    RecordsetTableModel *m_model;
    QString m_caption;
};
