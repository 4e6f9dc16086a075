#pragma once

#include <QDialog>
#include <QTreeWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// A list of offered or chosen columns in the chart set-up: one captionless
// column; each item holds its column number as its tag (Qt::UserRole). A drag
// out of it, and a drop onto it, are reported to the dialog.
class ChartFieldList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ChartFieldList(QWidget *parent = nullptr);
    // Adds an item with a text and a tag at the end.
    QTreeWidgetItem *Add(const QString &text, const QVariant &tag);
    QStringList Texts() const;
    QStringList Tags() const;

signals:
    void DragStarted();
    void Dropped();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The chart set-up: the caller offers its columns in lvFields, the user
// moves them into the label list and the value list, sets the title and two
// options, and the caller reads the public results after the dialog closes
// (Canceled first).
class frmChartSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmChartSetup(QWidget *parent = nullptr);

    bool Canceled = true;
    bool ShowLedgend = false;
    bool ShowSQL = false;
    QString SeriesList;
    QString DataList;
    QString Title;

    QLabel *lblRemark[4];
    QPlainTextEdit *txtTitle;
    ChartFieldList *lvFields;
    ChartFieldList *lvLabels;
    ChartFieldList *lvData;
    QPushButton *cmdAddSeries;
    QPushButton *cmdRemoveSeries;
    QPushButton *cmdAddData;
    QPushButton *cmdRemoveData;
    QCheckBox *chkShowLedgend;
    QCheckBox *chkShowSQL;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    QSize sizeHint() const override;

public slots:
    void cmdAddSeries_Click();
    void cmdRemoveSeries_Click();
    void cmdAddData_Click();
    void cmdRemoveData_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    // Moves the selected items of one list to the end of another, gives the
    // focus to `focus` and applies the OK rule.
    void move(ChartFieldList *from, ChartFieldList *to, QWidget *focus);
    void applyOkRule();
    void fitBottomRow();
    void lvFields_Drop();

    ChartFieldList *m_dragSource = nullptr;
};
