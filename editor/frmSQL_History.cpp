// The history group of the side bar: every table or view expanded in the
// editor, listed once, while the editor is the active window.
#include "editor/frmSQL.h"

#include "frame/modSkin.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/ipc/clsFields.h"
#include "platform/runtime/Error.h"
#include "schema/modSchemaStructure.h"

#include <QLabel>
#include <QPainter>
#include <QTreeWidget>

namespace {

const QString kHistoryGroup = QStringLiteral("DYNA");
// Item keys are unique over the whole bar, whose other groups key their
// items by command ("RUN", "HELP", ...): history items carry the node key
// behind this mark, so no table name can clash with them.
const QString kHistoryItemMark = QStringLiteral("DYNA:");
// The catalogue row the entries are made with; its type means nothing here.
constexpr int kEntryType = 131;
// Where the group goes when the bar holds more groups than its own two.
constexpr int kOwnGroups = 2;
constexpr int kHistoryPosition = 2;

} // namespace

QPixmap frmSQL::HistoryWatermark()
{
    // A faint clock in the group's lower right corner.
    constexpr int kSide = 24;
    QPixmap picture(kSide, kSide);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, kSide - 4, kSide - 4));
    p.drawLine(QPointF(kSide / 2.0, kSide / 2.0), QPointF(kSide / 2.0, 6));
    p.drawLine(QPointF(kSide / 2.0, kSide / 2.0), QPointF(17, kSide / 2.0));
    return picture;
}

QPixmap frmSQL::LogWatermark()
{
    // Three faint lines of text in the log group's lower right corner.
    constexpr int kSide = 24;
    QPixmap picture(kSide, kSide);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    for (int y : {7, 12, 17})
        p.drawLine(QPointF(4, y), QPointF(y == 17 ? 14 : 20, y));
    return picture;
}

void frmSQL::AddHistoryItem(const QString &Text, const QString &Key)
{
    ctl::ExplorerBar *eb = explorerBar();
    try {
        if (!HistoryList)
            return;
        HistoryList->Add(Text, kEntryType, Key).FKTable = Key;
        if (!eb)
            return;
        eb->SetRedraw(false);
        RefreshHistoryBar(true);
        if (ctl::ExplorerBarGroup *group = eb->Group(kHistoryGroup))
            modSkin::SkinBar(group);
        eb->SetRedraw(true);
    } catch (const rt::Error &) {
        // An object listed already, or no catalogue in the server yet (no
        // table definition read so far): the entry is not recorded.
        if (eb)
            eb->SetRedraw(true);
    }
}

void frmSQL::RefreshHistoryBar(bool Force)
{
    ctl::ExplorerBar *eb = explorerBar();
    if (!eb)
        return;
    eb->RemoveGroup(kHistoryGroup);
    if (!Force && (eb->GroupCount() > kOwnGroups || !HistoryList || HistoryList->Count() == 0))
        return;
    eb->SetRedraw(false);
    try {
        ctl::ExplorerBarGroup *group =
            eb->AddGroup(kHistoryGroup, QStringLiteral("History Bar"),
                         eb->GroupCount() > kOwnGroups ? kHistoryPosition : -1);
        if (const QPixmap watermark = picHistoryWM->pixmap(); !watermark.isNull())
            group->SetBackgroundPicture(watermark);
        modSkin::SkinBar(group);
        if (HistoryList) {
            HistoryList->forEach([&](const halyard::clsField &entry) {
                modSkin::SkinBarItem(group->AddItem(kHistoryItemMark + entry.FKTable, entry.Name));
            });
        }
        eb->SetRedraw(true);
        modSkin::SkinBar(group);
    } catch (const rt::Error &) {
        // The group stays as far as it got, and the bar paints again.
        eb->SetRedraw(true);
    }
}

void frmSQL::DynaMenuItemClick(ctl::ExplorerBarItem *itm)
{
    rt::SkipErrors({[&] {
        if (!itm || !itm->Key().startsWith(kHistoryItemMark))
            return;
        QTreeWidgetItem *node = modMain::FindNode(tv, itm->Key().mid(kHistoryItemMark.size()));
        if (!node)
            return;
        tv->setCurrentItem(node);
        tv->scrollToItem(node);
        node->setExpanded(true);
    }});
}
