#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The modal pick list: a search box over a list; OK accepts the selected item.
class frmGetSelection : public QDialog {
    Q_OBJECT
public:
    explicit frmGetSelection(QWidget *parent = nullptr);

    bool Canceled = true;
    QString SelectedItem;

    void SetTitle(const QString &strTitle);
    // Gives every column of the list the same share of its width.
    void SpanColomns();
    void AddItem(const QString &text);

    QLabel *lblTitle;
    QLineEdit *txtCri;
    QTreeWidget *lvResults;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtCri_Change(const QString &text);
    void cmdOK_Click();
    void lvResults_ColumnClick(int column);
    QTreeWidgetItem *selectedItem() const;

    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
