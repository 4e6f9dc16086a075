#pragma once

#include "platform/controls/ReportList.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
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
    ctl::ReportList *lvResults;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtCri_Change(const QString &text);
    // Selects the item the search text names again, unless the user chose
    // one in the list since typing it.
    void followSearchText();
    void cmdOK_Click();
    void lvResults_ColumnClick(int column);
    QTreeWidgetItem *selectedItem() const;

    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // The search text, not a choice made in the list since, names the item.
    bool m_textChooses = false;
};
