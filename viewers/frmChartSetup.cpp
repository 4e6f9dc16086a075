#include "viewers/frmChartSetup.h"

#include "frame/modSkin.h"
#include "platform/controls/PlainTextBox.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Twips.h"

#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Design client size and places, in twips.
constexpr int kClientWidth = 6105;
constexpr int kClientHeight = 4695;
// Each list's one column is this much narrower than the list.
constexpr int kColumnMargin = 350;
// The drag's private format: the rows travel in the dialog, not the data.
const char kDragFormat[] = "application/x-quarrywell-chart-fields";

QRect twips(int left, int top, int width, int height)
{
    return {rt::TwipsToPixelsX(left), rt::TwipsToPixelsY(top), rt::TwipsToPixelsX(width),
            rt::TwipsToPixelsY(height)};
}

} // namespace

ChartFieldList::ChartFieldList(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

QTreeWidgetItem *ChartFieldList::Add(const QString &text, const QVariant &tag)
{
    auto *item = new QTreeWidgetItem(this, QStringList(text));
    item->setData(0, Qt::UserRole, tag);
    return item;
}

QStringList ChartFieldList::Texts() const
{
    QStringList texts;
    for (int i = 0; i < topLevelItemCount(); ++i)
        texts << topLevelItem(i)->text(0);
    return texts;
}

QStringList ChartFieldList::Tags() const
{
    QStringList tags;
    for (int i = 0; i < topLevelItemCount(); ++i)
        tags << topLevelItem(i)->data(0, Qt::UserRole).toString();
    return tags;
}

void ChartFieldList::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    emit DragStarted();
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kDragFormat), QByteArray());
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void ChartFieldList::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDragFormat)))
        event->acceptProposedAction();
}

void ChartFieldList::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDragFormat)))
        event->acceptProposedAction();
}

void ChartFieldList::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    emit Dropped();
}

frmChartSetup::frmChartSetup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Chart Setup"));
    rt::SetFixedBorder(*this, rt::FixedBorder::ToolWindow);
    setFixedSize(sizeHint());

    const char *captions[] = {"Fields", "Data Labels", "Data Values", "Title"};
    for (int i = 0; i < 4; ++i) {
        lblRemark[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        lblRemark[i]->setObjectName(QStringLiteral("lblRemark%1").arg(i));
    }
    txtTitle = new ctl::PlainTextBox(this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    lvFields = new ChartFieldList(this);
    lvFields->setObjectName(QStringLiteral("lvFields"));
    lvLabels = new ChartFieldList(this);
    lvLabels->setObjectName(QStringLiteral("lvLabels"));
    lvData = new ChartFieldList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    cmdAddSeries = new QPushButton(QStringLiteral(">"), this);
    cmdRemoveSeries = new QPushButton(QStringLiteral("<"), this);
    cmdAddData = new QPushButton(QStringLiteral(">"), this);
    cmdRemoveData = new QPushButton(QStringLiteral("<"), this);
    chkShowLedgend = new QCheckBox(QStringLiteral("Show Legend"), this);
    chkShowLedgend->setChecked(true);
    chkShowSQL = new QCheckBox(QStringLiteral("Show SQL Statement"), this);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    // The title on top, the field list on the left, the two chosen lists
    // on the right with their buttons between, the options and buttons below.
    lblRemark[3]->setGeometry(twips(120, 120, 1000, 240));
    txtTitle->setGeometry(twips(120, 360, 5865, 555));
    lblRemark[0]->setGeometry(twips(120, 1020, 2400, 240));
    lvFields->setGeometry(twips(120, 1260, 2535, 2760));
    lblRemark[1]->setGeometry(twips(3360, 1020, 2400, 240));
    lvLabels->setGeometry(twips(3360, 1260, 2625, 1260));
    lblRemark[2]->setGeometry(twips(3360, 2520, 2400, 240));
    lvData->setGeometry(twips(3360, 2760, 2625, 1260));
    cmdAddSeries->setGeometry(twips(2775, 1500, 480, 360));
    cmdRemoveSeries->setGeometry(twips(2775, 1920, 480, 360));
    cmdAddData->setGeometry(twips(2775, 3000, 480, 360));
    cmdRemoveData->setGeometry(twips(2775, 3420, 480, 360));
    chkShowLedgend->setGeometry(twips(120, 4140, 1700, 300));
    chkShowSQL->setGeometry(twips(1860, 4140, 2100, 300));
    cmdOK->setGeometry(twips(3960, 4140, 975, 375));
    cmdCancel->setGeometry(twips(5010, 4140, 975, 375));

    connect(cmdAddSeries, &QPushButton::clicked, this, &frmChartSetup::cmdAddSeries_Click);
    connect(cmdRemoveSeries, &QPushButton::clicked, this, &frmChartSetup::cmdRemoveSeries_Click);
    connect(cmdAddData, &QPushButton::clicked, this, &frmChartSetup::cmdAddData_Click);
    connect(cmdRemoveData, &QPushButton::clicked, this, &frmChartSetup::cmdRemoveData_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmChartSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChartSetup::cmdCancel_Click);
    connect(lvLabels, &ChartFieldList::DragStarted, this, [this] { m_dragSource = lvLabels; });
    connect(lvData, &ChartFieldList::DragStarted, this, [this] { m_dragSource = lvData; });
    connect(lvLabels, &ChartFieldList::Dropped, this, &frmChartSetup::cmdAddSeries_Click);
    connect(lvData, &ChartFieldList::Dropped, this, &frmChartSetup::cmdAddData_Click);
    connect(lvFields, &ChartFieldList::Dropped, this, &frmChartSetup::lvFields_Drop);

    // Load.
    modSkin::ApplySkin(this);
    fitBottomRow();
    Canceled = true;
    for (ChartFieldList *list : {lvFields, lvLabels, lvData})
        list->setColumnWidth(0, qMax(0, list->width() - rt::TwipsToPixelsX(kColumnMargin)));
}

// The option boxes take the room their captions need in the desktop's
// font; the buttons, and the dialog with them, move right when they must.
void frmChartSetup::fitBottomRow()
{
    const int gap = rt::TwipsToPixelsX(120);
    QRect legend = chkShowLedgend->geometry();
    legend.setWidth(qMax(legend.width(), chkShowLedgend->sizeHint().width()));
    chkShowLedgend->setGeometry(legend);
    QRect sql = chkShowSQL->geometry();
    sql.moveLeft(qMax(sql.left(), legend.right() + gap));
    sql.setWidth(qMax(chkShowSQL->sizeHint().width(), 0));
    chkShowSQL->setGeometry(sql);
    const int shift = qMax(0, sql.right() + gap - cmdOK->x());
    if (shift == 0)
        return;
    cmdOK->move(cmdOK->x() + shift, cmdOK->y());
    cmdCancel->move(cmdCancel->x() + shift, cmdCancel->y());
    setFixedSize(width() + shift, height());
}

QSize frmChartSetup::sizeHint() const
{
    return {rt::TwipsToPixelsX(kClientWidth), rt::TwipsToPixelsY(kClientHeight)};
}

void frmChartSetup::applyOkRule()
{
    cmdOK->setEnabled(lvData->topLevelItemCount() > 0 && lvLabels->topLevelItemCount() > 0);
}

void frmChartSetup::move(ChartFieldList *from, ChartFieldList *to, QWidget *focus)
{
    QList<QTreeWidgetItem *> chosen;
    for (int i = 0; i < from->topLevelItemCount(); ++i)
        if (from->topLevelItem(i)->isSelected())
            chosen << from->topLevelItem(i);
    for (QTreeWidgetItem *item : chosen) {
        from->takeTopLevelItem(from->indexOfTopLevelItem(item));
        item->setSelected(false);
        to->addTopLevelItem(item);
    }
    focus->setFocus();
    applyOkRule();
}

void frmChartSetup::cmdAddSeries_Click()
{
    move(lvFields, lvLabels, lvFields);
}

void frmChartSetup::cmdRemoveSeries_Click()
{
    move(lvLabels, lvFields, lvLabels);
}

void frmChartSetup::cmdAddData_Click()
{
    move(lvFields, lvData, lvFields);
}

void frmChartSetup::cmdRemoveData_Click()
{
    move(lvData, lvFields, lvData);
}

void frmChartSetup::lvFields_Drop()
{
    if (!m_dragSource)
        return;
    move(m_dragSource, lvFields, lvFields);
}

void frmChartSetup::cmdOK_Click()
{
    Canceled = false;
    ShowLedgend = chkShowLedgend->isChecked();
    ShowSQL = chkShowSQL->isChecked();
    SeriesList = lvLabels->Tags().join(QLatin1Char(','));
    DataList = lvData->Tags().join(QLatin1Char(','));
    Title = txtTitle->toPlainText();
    accept();
}

void frmChartSetup::cmdCancel_Click()
{
    Canceled = true;
    reject();
}
