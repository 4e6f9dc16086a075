#pragma once

#include "platform/controls/ReportList.h"

#include <QDialog>
#include <QStyledItemDelegate>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

// A name as a place of one line shows it: each line break in it (CR LF, CR,
// LF, U+2028, U+2029) as the mark "\u21B5", so that one name never shows
// as two rows or as half lines.
QString OneLineName(const QString &name);

// Shows the items of a list or grid as OneLineName does; what they hold,
// and so what is chosen, searched or sorted, stays the name as it is.
class OneLineNames : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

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
