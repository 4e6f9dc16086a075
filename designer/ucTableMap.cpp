#include "designer/ucTableMap.h"

#include "designer/ucPathFinder.h"
#include "sql_text/modSQLMaipulation.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"
#include "schema/modSchemaStructure.h"

#include <QFontMetrics>
#include <QLineF>
#include <QScopeGuard>
#include <algorithm>

// The table boxes: how each is made, filled, named, placed and removed, and
// the public operations on tables.

namespace {

// Boxes made before they are filled wait off the canvas.
constexpr double kParkedPosition = -500;
// A box taller than this many items gets a vertical bar; its header is
// narrowed so that no horizontal bar appears beside it.
constexpr int kItemsWithoutBar = 10;

} // namespace

ucTableMap::ucTableMap(QWidget *parent) : QWidget(parent)
{
    // Hosts may take the events that hand over a box through queued connections.
    qRegisterMetaType<ctl::ListView *>();
    buildCanvas();
    buildMenus();
    // Initialization proper.
    CreateJoinList();
    MakeColor();
    if (ucPathFinder *pf = overlay(0))
        pf->move(rt::TwipsToPixels(QPoint(int(kParkedPosition), int(kParkedPosition))));
    AllowAllFields = true;
}

ucTableMap::~ucTableMap() = default;

ctl::ListView *ucTableMap::box(int index) const
{
    const auto it = lvTable.find(index);
    return it == lvTable.end() ? nullptr : it->second.lv;
}

ucPathFinder *ucTableMap::overlay(int index) const
{
    const auto it = PF.find(index);
    return it == PF.end() ? nullptr : it->second;
}

int ucTableMap::highestBoxIndex() const
{
    return lvTable.empty() ? -1 : lvTable.rbegin()->first;
}

int ucTableMap::highestOverlayIndex() const
{
    return PF.empty() ? -1 : PF.rbegin()->first;
}

int ucTableMap::indexOfBox(const ctl::ListView *lv) const
{
    for (const auto &[index, b] : lvTable)
        if (b.lv == lv)
            return index;
    return -1;
}

QRectF ucTableMap::boxRect(int index) const
{
    const auto it = lvTable.find(index);
    return it == lvTable.end() ? QRectF() : it->second.twips;
}

void ucTableMap::applyBoxGeometry(int index)
{
    const TableBox &b = lvTable.at(index);
    b.lv->setGeometry(rt::TwipsToPixels(b.twips.left(), b.twips.top(), b.twips.width(), b.twips.height()));
}

void ucTableMap::moveBox(int index, double left, double top)
{
    auto it = lvTable.find(index);
    if (it == lvTable.end())
        return;
    it->second.twips.moveTo(left, top);
    applyBoxGeometry(index);
}

QString ucTableMap::displayName(int index) const
{
    ctl::ListView *lv = box(index);
    return lv ? lv->ColumnHeaderText(1) : QString();
}

ctl::ListView *ucTableMap::FindTable(const QString &name) const
{
    for (const auto &[index, b] : lvTable)
        if (b.lv->Tag() == name)
            return b.lv;
    return nullptr;
}

ctl::ListView *ucTableMap::AddTable(const QString &Table)
{
    const int n = highestBoxIndex() + 1;
    ctl::ListView *lv = createBox(n);
    moveBox(n, kParkedPosition, kParkedPosition);
    lv->hide();

    int count = 0;
    try {
        count = PopulateTable(lv, Table);
    } catch (const rt::Error &) {
        count = 0;
    }
    if (count < 1) {
        destroyBox(n);
        return nullptr;
    }
    lv->show();
    lv->SetColumnHeaderWidth(1, lv->ListItemCount() > kItemsWithoutBar ? kBoxWidth - 0.5 : kBoxWidth);
    CurrentLV = lv;
    lv->raise();

    const double r1 = rt::Rnd();
    const double r2 = rt::Rnd();
    const double textHeight = QFontMetrics(font()).height() * rt::TwipsPerPixelY();
    TableBox &b = lvTable.at(n);
    // The Top formula still sees the template's height: the new height
    // comes with the same move.
    b.twips = freePlace(QRectF((canvasWidthTwips() - b.twips.width()) * r1, (canvasHeightTwips() - kTemplateHeight) * r2,
                               b.twips.width(), textHeight * 1.3 * (count + 3)),
                        n);
    applyBoxGeometry(n);
    lv->show();
    emit TableAdded(lv);
    return lv;
}

QRectF ucTableMap::freePlace(const QRectF &wanted, int newBox) const
{
    // Free means this far from every other box, so a join line has room
    // to pass between two boxes.
    constexpr double kGap = 120;
    // Places tried, this far apart on the canvas.
    constexpr double kStep = 120;
    const auto isFree = [&](const QRectF &place) {
        const QRectF padded = place.adjusted(-kGap, -kGap, kGap, kGap);
        for (const auto &[index, b] : lvTable)
            if (index != newBox && b.lv && !b.lv->isHidden() && padded.intersects(b.twips))
                return false;
        return true;
    };
    if (isFree(wanted))
        return wanted;
    // The free place on the visible canvas nearest to the one drawn.
    QRectF best;
    double bestDistance = -1;
    const double maxLeft = canvasWidthTwips() - wanted.width();
    const double maxTop = canvasHeightTwips() - wanted.height();
    for (double top = 0; top <= maxTop; top += kStep)
        for (double left = 0; left <= maxLeft; left += kStep) {
            const QRectF place(left, top, wanted.width(), wanted.height());
            const double distance = QLineF(place.topLeft(), wanted.topLeft()).length();
            if ((bestDistance < 0 || distance < bestDistance) && isFree(place)) {
                best = place;
                bestDistance = distance;
            }
        }
    if (bestDistance >= 0)
        return best;
    // No room left on it: beside the rightmost box, where the map scrolls to.
    double right = 0;
    for (const auto &[index, b] : lvTable)
        if (index != newBox && b.lv && !b.lv->isHidden())
            right = std::max(right, b.twips.right());
    return QRectF(right + kGap, std::max(0.0, wanted.top()), wanted.width(), wanted.height());
}

namespace {
QString tableProbe(const QString &name)
{
    return QStringLiteral("SELECT * FROM ") + modSQLMaipulation::QuoteObject(name) + QStringLiteral(" WHERE 1=0");
}
} // namespace

void ucTableMap::probeAhead(const QStringList &names)
{
    if (!m_probes || !modMain::gConn)
        return;
    QStringList wanted;
    for (const QString &name : names)
        if (!m_probes->count(name) && !wanted.contains(name))
            wanted << name;
    if (wanted.isEmpty())
        return;
    QStringList statements;
    for (const QString &name : std::as_const(wanted))
        statements << tableProbe(name);
    QVector<ado::DescribedResult> results;
    try {
        results = modMain::gConn->DescribeEach(statements, ado::adExecuteNoScan);
    } catch (const rt::Error &) {
        return; // each name is probed on its own when it is needed
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        TableProbe probe;
        if (!results.at(i).error) {
            probe.read = true;
            for (const ado::ColumnInfo &column : results.at(i).columns) {
                probe.columns << column.name;
                // The server resolved the name (on its search path, where it
                // has one): its columns tell which schema's table it stands for.
                if (probe.schema.isEmpty())
                    probe.schema = column.baseSchema;
            }
        }
        m_probes->emplace(wanted.at(i), probe);
    }
}

ucTableMap::TableProbe ucTableMap::probeTable(const QString &name)
{
    // Outside a run of probes, a cache of one name for this call.
    std::map<QString, TableProbe> one;
    std::map<QString, TableProbe> *const kept = m_probes;
    if (!m_probes)
        m_probes = &one;
    const auto restore = qScopeGuard([&] { m_probes = kept; });
    probeAhead({name});
    const auto it = m_probes->find(name);
    return it != m_probes->end() ? it->second : TableProbe();
}

int ucTableMap::PopulateTable(ctl::ListView *LV, const QString &TableName)
{
    if (TableName.isEmpty())
        return 0;
    LV->SetTag(TableName);
    LV->SetColumnHeaderText(1, GetTableName(TableName));
    const TableProbe found = probeTable(TableName);
    if (const auto it = lvTable.find(indexOfBox(LV)); it != lvTable.end())
        it->second.schema = found.schema;
    if (AllowAllFields)
        LV->AddItem(QStringLiteral("*"));
    int count = 0;
    if (!found.read)
        return count;
    for (const QString &name : found.columns) {
        try {
            LV->AddItem(name, name);
        } catch (const rt::Error &) {
            // A second column of the same name cannot have its key.
        }
        ++count;
    }
    return count;
}

int ucTableMap::TableCount(const QString &strTableName) const
{
    int count = 0;
    for (const auto &[index, b] : lvTable)
        if (index >= 1 && b.lv->Tag() == strTableName)
            ++count;
    return count;
}

QString ucTableMap::GetTableName(const QString &T) const
{
    const int c = TableCount(T);
    return c >= 2 ? T + QStringLiteral("_Copy") + QString::number(c - 1) : T;
}

QString ucTableMap::GetRealName(const QString &strTable) const
{
    for (const auto &[index, b] : lvTable)
        if (index >= 1 && b.lv->ColumnHeaderText(1) == strTable)
            return b.lv->Tag();
    return strTable;
}

void ucTableMap::SetItemCheck(const QString &GenaricTableName, const QString &FieldName, bool Value)
{
    for (const auto &[index, b] : lvTable) {
        if (b.lv->ColumnHeaderText(1) != GenaricTableName)
            continue;
        for (int i = 1; i <= b.lv->ListItemCount(); ++i) {
            if (b.lv->ItemText(i) == FieldName) {
                b.lv->SetItemChecked(i, Value);
                return;
            }
        }
    }
}

bool ucTableMap::HasColumn(const QString &GenaricTableName, const QString &FieldName) const
{
    for (const auto &[index, b] : lvTable)
        if (index >= 1 && b.lv->ColumnHeaderText(1) == GenaricTableName)
            return !FieldName.isEmpty() && b.lv->FindKey(FieldName) > 0;
    return false;
}

int ucTableMap::GetFieldIndex(int LVTableIndex, const QString &FieldName) const
{
    ctl::ListView *lv = box(LVTableIndex);
    if (!lv)
        return 0;
    for (int i = 1; i <= lv->ListItemCount(); ++i)
        if (lv->ItemText(i) == FieldName)
            return i;
    return 0;
}

void ucTableMap::AddNewTable()
{
    const QString name = modMain::GetSource(false, true, QString(), QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                                            QString(), nullptr);
    if (!name.isEmpty())
        AddTable(name);
}

void ucTableMap::AllowCheckBoxes(bool Value)
{
    m_checkBoxes = Value;
    for (const auto &[index, b] : lvTable)
        b.lv->SetCheckboxes(Value);
}

void ucTableMap::BringToTop()
{
    if (CurrentLV)
        CurrentLV->raise();
}

// The back of the boxes' z-order: behind every other box and join line.
void ucTableMap::SendToBottom()
{
    if (CurrentLV)
        CurrentLV->lower();
}

void ucTableMap::SaveState(const QString &) {}

void ucTableMap::LoadState(const QString &) {}

void ucTableMap::ClearMap()
{
    while (highestBoxIndex() >= 1)
        destroyBox(highestBoxIndex());
    while (highestOverlayIndex() >= 1) {
        destroyOverlay(highestOverlayIndex());
    }
    m_popupTag = -1;
    CreateJoinList();
    picTableMap->update();
}

void ucTableMap::RefreshMap()
{
    SizeJoinOverlays();
    DrawJoins(-1);
}

void ucTableMap::removeBox(int index)
{
    ctl::ListView *lv = box(index);
    if (!lv)
        return;
    const QString table = lv->Tag();
    const QString alias = lv->ColumnHeaderText(1);
    removeJoinsOf(table, index);
    emit TableRemoved(table, alias);
    destroyBox(index);
}

void ucTableMap::RemoveCurrentTable()
{
    if (m_menuTable < 1)
        return;
    removeBox(m_menuTable);
}

void ucTableMap::UnloadTable()
{
    if (!CurrentLV)
        return;
    removeBox(indexOfBox(CurrentLV));
    CurrentLV = nullptr;
}

void ucTableMap::destroyBox(int index)
{
    auto it = lvTable.find(index);
    if (it == lvTable.end())
        return;
    ctl::ListView *lv = it->second.lv;
    lvTable.erase(it);
    if (CurrentLV == lv)
        CurrentLV = nullptr;
    // The menu table is an index: once its box is gone, a later box of the
    // same index must not inherit it.
    if (m_menuTable == index)
        m_menuTable = -1;
    if (CarriedTable == index) {
        CarriedTable = 0;
        setCarryMarker(true);
    }
    if (DragSourceIndex == index)
        DragSourceIndex = 0;
    // The box may be the one whose event led here (its menu): it goes once
    // that event is over, and says nothing more to the map.
    QObject::disconnect(lv, nullptr, this, nullptr);
    lv->hide();
    lv->deleteLater();
}

qintptr ucTableMap::Hwnd() const
{
    return reinterpret_cast<qintptr>(picTableMap);
}
