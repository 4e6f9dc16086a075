#include "session_state/frmGetSelection.h"

#include "frame/modSkin.h"
#include "platform/controls/ButtonRow.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Twips.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

QString OneLineName(const QString &name)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    if (!name.contains(lineBreak))
        return name;
    QString shown = name;
    return shown.replace(lineBreak, QStringLiteral("\u21B5"));
}

QString OneLineNames::displayText(const QVariant &value, const QLocale &locale) const
{
    // A text as it is: the base would first make each LF a line separator.
    if (value.typeId() == QMetaType::QString)
        return OneLineName(value.toString());
    return OneLineName(QStyledItemDelegate::displayText(value, locale));
}

frmGetSelection::frmGetSelection(QWidget *parent)
    : QDialog(parent), lblTitle(new QLabel(QStringLiteral("Title"), this)), txtCri(new QLineEdit(this)),
      lvResults(new ctl::ReportList(this)), cmdOK(new QPushButton(QStringLiteral("&OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmGetSelection"));
    setWindowTitle(QStringLiteral("Select"));
    rt::SetFixedBorder(*this, rt::FixedBorder::Single);
    setFixedSize(rt::TwipsToPixels(QSize(6480, 6225)));
    lvResults->setColumnCount(1);
    lvResults->setHeaderHidden(true);
    // A name is one row, whatever line breaks it holds.
    lvResults->setItemDelegate(new OneLineNames(lvResults));
    cmdOK->setDefault(true);
    txtCri->installEventFilter(this);
    lvResults->installEventFilter(this);
    lvResults->viewport()->installEventFilter(this);

    connect(txtCri, &QLineEdit::textChanged, this, &frmGetSelection::txtCri_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmGetSelection::cmdOK_Click);
    connect(lvResults, &QTreeWidget::itemDoubleClicked, this, &frmGetSelection::cmdOK_Click);
    lvResults->header()->setSectionsClickable(true);
    connect(lvResults->header(), &QHeaderView::sectionClicked, this, &frmGetSelection::lvResults_ColumnClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Items that come after the search text was typed are searched too.
    connect(lvResults->model(), &QAbstractItemModel::rowsInserted, this, &frmGetSelection::followSearchText);

    QHBoxLayout *buttons = ctl::ButtonRow({cmdOK, cmdCancel});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(txtCri);
    layout->addWidget(lvResults, 1);
    layout->addLayout(buttons);
    modSkin::ApplySkin(this);
    // Centred on the screen, also before the main window is shown.
    rt::CentreOnScreen(*this);
}

void frmGetSelection::SetTitle(const QString &strTitle)
{
    lblTitle->setText(strTitle);
}

void frmGetSelection::SpanColomns()
{
    // The list's width less room for its scroll bar, in twips as designed.
    constexpr int kScrollBarRoomTwips = 300;
    // Callers fill the list before the form is shown: lay it out first so
    // the list has the width it will be shown at.
    layout()->activate();
    const int columns = lvResults->columnCount();
    const int width = (rt::PixelsToTwipsX(lvResults->width()) - kScrollBarRoomTwips) / columns;
    for (int i = 0; i < columns; ++i)
        lvResults->setColumnWidth(i, qMax(0, rt::TwipsToPixelsX(width)));
}

void frmGetSelection::AddItem(const QString &text)
{
    new QTreeWidgetItem(lvResults, QStringList{text});
}

// Selects the first item that begins with the search text; the list itself
// is never filtered.
void frmGetSelection::txtCri_Change(const QString &text)
{
    m_textChooses = true;
    for (int i = 0; i < lvResults->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvResults->topLevelItem(i);
        if (item->text(0).startsWith(text, Qt::CaseInsensitive)) {
            lvResults->setCurrentItem(item);
            lvResults->scrollToItem(item);
            return;
        }
    }
}

void frmGetSelection::followSearchText()
{
    const QString text = txtCri->text();
    const QTreeWidgetItem *current = selectedItem();
    if (m_textChooses && !text.isEmpty() && !(current && current->text(0).startsWith(text, Qt::CaseInsensitive)))
        txtCri_Change(text);
}

// The clicked column becomes the sort column and the order flips, whichever
// column was clicked before.
void frmGetSelection::lvResults_ColumnClick(int column)
{
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    lvResults->sortItems(column, m_sortOrder);
}

// The selected item, not merely the current one: tabbing into the list
// makes its first item current without selecting it.
QTreeWidgetItem *frmGetSelection::selectedItem() const
{
    QTreeWidgetItem *current = lvResults->currentItem();
    return current && current->isSelected() ? current : nullptr;
}

bool frmGetSelection::eventFilter(QObject *watched, QEvent *event)
{
    // A key or a click in the list is the user's own choice.
    if ((watched == lvResults && event->type() == QEvent::KeyPress)
        || (watched == lvResults->viewport() && event->type() == QEvent::MouseButtonPress))
        m_textChooses = false;
    if (watched == txtCri && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int count = lvResults->topLevelItemCount();
        QTreeWidgetItem *current = selectedItem();
        if (current && count > 0 && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            const int index = lvResults->indexOfTopLevelItem(current);
            const int next = key == Qt::Key_Down ? (index + 1) % count : (index + count - 1) % count;
            lvResults->setCurrentItem(lvResults->topLevelItem(next));
            lvResults->scrollToItem(lvResults->currentItem());
            m_textChooses = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmGetSelection::cmdOK_Click()
{
    followSearchText();
    QTreeWidgetItem *current = selectedItem();
    if (!current)
        return;
    SelectedItem = current->text(0);
    Canceled = false;
    accept();
}
