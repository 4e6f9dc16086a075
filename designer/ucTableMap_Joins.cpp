#include "designer/ucTableMap.h"

#include "designer/frmJoin.h"
#include "designer/ucPathFinder.h"
#include "sql_text/modSQLMaipulation.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Session.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "session_state/modMain.h"

#include <QComboBox>
#include <QScopeGuard>

// The join list: joins made from foreign keys, by dropping a column on
// another box and through the join dialog; their removal and properties;
// and the join conditions and table list the query designer builds on.

namespace {

const QString kInnerJoin = QStringLiteral("Inner Join");

struct ForeignKey {
    QString pkSchema, pkTable, pkColumn, fkSchema, fkTable, fkColumn;
    // Each side's table as the program names it: with its schema where
    // that is not the default one.
    QString pkText, fkText;
};

// Every foreign key of the global connection's database (of every schema),
// in the rowset's order.
std::vector<ForeignKey> readForeignKeys()
{
    std::vector<ForeignKey> keys;
    ado::Connection &conn = *modMain::gConn;
    const ado::RecordsetPtr rs = conn.OpenSchema(int(ado::SchemaKind::ForeignKeys));
    if (!rs)
        return keys;
    auto text = [&](const char *name) { return rs->Fields().Item(QLatin1String(name)).Value().toString(); };
    if (!rs->Bof() || !rs->Eof()) {
        const QString defaultSchema = modSQLMaipulation::DefaultSchema(conn);
        rs->MoveFirst();
        for (; !rs->Eof(); rs->MoveNext()) {
            ForeignKey key{text("PK_TABLE_SCHEMA"), text("PK_TABLE_NAME"), text("PK_COLUMN_NAME"),
                           text("FK_TABLE_SCHEMA"), text("FK_TABLE_NAME"), text("FK_COLUMN_NAME"), {}, {}};
            key.pkText = modSQLMaipulation::ObjectText(key.pkSchema, key.pkTable, defaultSchema, conn);
            key.fkText = modSQLMaipulation::ObjectText(key.fkSchema, key.fkTable, defaultSchema, conn);
            keys.push_back(key);
        }
    }
    return keys;
}

// Whether a key row's table, in the schema the row names, is the table a
// name was found to stand for in `found`. Two schemas may hold tables of
// one name: a key of the other one's table is not a key of this box. A
// schema that is not known (a database without schemas) matches.
bool sameSchema(const QString &keySchema, const QString &found)
{
    return keySchema.isEmpty() || found.isEmpty() || keySchema == found;
}

// A column name as the box holds it (its text shared, not copied), or the
// name itself when the box has no such column.
QString sharedItemText(const ctl::ListView *lv, const QString &column)
{
    const int item = lv->FindKey(column);
    return item > 0 ? lv->ItemText(item) : column;
}

// The "*" item stands for every column; a join cannot be made on it.
bool isAllFieldsItem(const ctl::ListView *lv, int item)
{
    return item > 0 && lv->ItemText(item) == QLatin1String("*") && lv->ItemKey(item).isEmpty();
}

} // namespace

void ucTableMap::CreateJoinList()
{
    m_joins.Clear();
}

int ucTableMap::addJoin(const JoinRecord &record)
{
    const int n = highestOverlayIndex() + 1;
    createOverlay(n);
    JoinRecord &added = m_joins.Add(record);
    added.Index = n;
    return n;
}

void ucTableMap::destroyOverlay(int index)
{
    const auto it = PF.find(index);
    if (it == PF.end())
        return;
    ucPathFinder *pf = it->second;
    PF.erase(it);
    m_pictureKeys.erase(index);
    // The overlay may be the one whose menu led here.
    QObject::disconnect(pf, nullptr, this, nullptr);
    pf->hide();
    pf->deleteLater();
    m_joinSurface->update();
}

void ucTableMap::removeJoin(int overlayIndex)
{
    const int at = m_joins.Find([&](const JoinRecord &r) { return r.Index == overlayIndex; });
    if (at >= 0)
        m_joins.RemoveAt(at);
    destroyOverlay(overlayIndex);
}

void ucTableMap::mnuRemoveJoin_Click()
{
    removeJoin(m_popupTag);
}

// The joins of a box go with it: those naming its table (and so those of
// every other box of that table) and those made on the box itself under its
// display name, which a copy's table name does not match.
void ucTableMap::removeJoinsOf(const QString &tableName, int boxIndex)
{
    const QString indexText = QString::number(boxIndex);
    for (;;) {
        const int at = m_joins.Find([&](const JoinRecord &r) {
            return r.Table1 == tableName || r.Table2 == tableName || r.Table1Index == indexText ||
                   r.Table2Index == indexText;
        });
        if (at < 0)
            return;
        m_popupTag = m_joins.At(at).Index;
        removeJoin(m_popupTag);
    }
}

// Whether a box shows the table a key row names: the name its text gives
// (without the schema the text may name) is the key's table, in the schema
// the connection found it in.
bool ucTableMap::showsKeyTable(const TableBox &b, const QString &schema, const QString &name) const
{
    const QString boxName = modMain::gConn ? modSQLMaipulation::SplitObject(b.lv->Tag(), *modMain::gConn).name
                                           : b.lv->Tag();
    return boxName == name && sameSchema(schema, b.schema);
}

// The first box, from index 0 up, of a key's table.
ctl::ListView *ucTableMap::findKeyTable(const QString &schema, const QString &name) const
{
    for (const auto &[index, b] : lvTable)
        if (showsKeyTable(b, schema, name))
            return b.lv;
    return nullptr;
}

// A new box for a key's table, named by `text` (with its schema where that
// is not the default one); none where the text stands for another table
// (a namesake found first on the path) or cannot be shown at all.
ctl::ListView *ucTableMap::addKeyTable(const QString &schema, const QString &text)
{
    if (!sameSchema(schema, probeTable(text).schema))
        return nullptr;
    return AddTable(text);
}

bool ucTableMap::JoinExists(const QString &T1, const QString &F1, const QString &T2, const QString &F2) const
{
    return m_joins.Find([&](const JoinRecord &r) {
               return r.Table1 == T1 && r.Table2 == T2 && r.Field1 == F1 && r.Field2 == F2;
           }) >= 0;
}

void ucTableMap::AddAll()
{
    if (!modMain::IsConnected(false))
        return;
    {
        rt::HourglassGuard hourglass;
        std::map<QString, TableProbe> probes;
        m_probes = &probes;
        const auto forget = qScopeGuard([this] { m_probes = nullptr; });
        const std::vector<ForeignKey> keys = readForeignKeys();
        // Every key's tables probed in one call, before the boxes need them.
        QStringList names;
        for (const ForeignKey &key : keys)
            names << key.pkText << key.fkText;
        probeAhead(names);
        for (const ForeignKey &key : keys) {
            ctl::ListView *b1 = findKeyTable(key.pkSchema, key.pkTable);
            if (!b1)
                b1 = addKeyTable(key.pkSchema, key.pkText);
            ctl::ListView *b2 = findKeyTable(key.fkSchema, key.fkTable);
            if (!b2)
                b2 = addKeyTable(key.fkSchema, key.fkText);
            if (!b1 || !b2 || JoinExists(b1->Tag(), key.pkColumn, b2->Tag(), key.fkColumn))
                continue;
            // The box's own texts, shared rather than copied.
            addJoin({b1->Tag(), QString::number(indexOfBox(b1)), sharedItemText(b1, key.pkColumn), kInnerJoin,
                     b2->Tag(), QString::number(indexOfBox(b2)), sharedItemText(b2, key.fkColumn)});
            emit CreateJoin(b1->Tag(), key.pkColumn, b2->Tag(), key.fkColumn, kInnerJoin);
        }
        UserControl_Resize();
        SizeJoinOverlays();
        DrawJoins(-1);
    }
    rt::Beep();
}

void ucTableMap::AddLinked()
{
    if (!modMain::IsConnected(false) || !CurrentLV)
        return;
    const int I = indexOfBox(CurrentLV);
    {
        rt::HourglassGuard hourglass;
        std::map<QString, TableProbe> probes;
        m_probes = &probes;
        const auto forget = qScopeGuard([this] { m_probes = nullptr; });
        const std::vector<ForeignKey> keys = readForeignKeys();
        const QString R = GetRealName(CurrentLV->ColumnHeaderText(1));
        const TableBox current = lvTable.at(I);
        QStringList names;
        for (const ForeignKey &key : keys) {
            if (showsKeyTable(current, key.pkSchema, key.pkTable))
                names << key.fkText;
            else if (showsKeyTable(current, key.fkSchema, key.fkTable))
                names << key.pkText;
        }
        probeAhead(names);
        for (const ForeignKey &key : keys) {
            if (showsKeyTable(current, key.pkSchema, key.pkTable)) {
                if (ctl::ListView *n = addKeyTable(key.fkSchema, key.fkText)) {
                    addJoin({R, QString::number(I), key.pkColumn, kInnerJoin, n->Tag(),
                             QString::number(indexOfBox(n)), key.fkColumn});
                    emit CreateJoin(R, key.pkColumn, n->Tag(), key.fkColumn, kInnerJoin);
                }
            } else if (showsKeyTable(current, key.fkSchema, key.fkTable)) {
                if (ctl::ListView *n = addKeyTable(key.pkSchema, key.pkText)) {
                    addJoin({R, QString::number(I), key.fkColumn, kInnerJoin, n->Tag(),
                             QString::number(indexOfBox(n)), key.pkColumn});
                    emit CreateJoin(n->Tag(), key.pkColumn, R, key.fkColumn, kInnerJoin);
                }
            }
        }
        UserControl_Resize();
        DrawJoins(-1);
        if (ctl::ListView *front = box(I))
            front->raise();
    }
    rt::Beep();
}

QString ucTableMap::GetJoinCondition(const QString &joinType, const QString &left, const QString &right,
                                     bool useOracle)
{
    if (joinType == QLatin1String("Inner Join"))
        return left + QStringLiteral(" = ") + right;
    if (joinType == QLatin1String("Left Join"))
        return useOracle ? left + QStringLiteral(" = ") + right + QStringLiteral(" (+)")
                         : left + QStringLiteral(" *= ") + right;
    if (joinType == QLatin1String("Right Join"))
        return useOracle ? left + QStringLiteral(" (+) = ") + right : left + QStringLiteral(" =* ") + right;
    return QString();
}

// How a join names its table: a copy's box is known by its display name,
// the alias it has in the table list; any other by the table name the
// join holds.
QString ucTableMap::joinTableReference(const QString &table, const QString &indexText) const
{
    bool ok = false;
    const int index = indexText.toInt(&ok);
    if (ctl::ListView *lv = ok ? box(index) : nullptr) {
        const QString shown = lv->ColumnHeaderText(1);
        if (shown != lv->Tag())
            return modSQLMaipulation::QuoteObject(shown);
    }
    return modSQLMaipulation::QuoteObject(table);
}

// A join's field: a column of its box quoted whole, other text as it stands.
QString ucTableMap::joinFieldReference(const QString &field, const QString &indexText) const
{
    bool ok = false;
    const int index = indexText.toInt(&ok);
    const ctl::ListView *lv = ok ? box(index) : nullptr;
    return lv && lv->FindKey(field) > 0 ? modSQLMaipulation::QuoteName(field) : field;
}

QString ucTableMap::GetJoinStatement(bool UseOracle) const
{
    QString result;
    for (const JoinRecord &r : m_joins.Records()) {
        const QString left = joinTableReference(r.Table1, r.Table1Index) + QLatin1Char('.') +
                             joinFieldReference(r.Field1, r.Table1Index);
        const QString right = joinTableReference(r.Table2, r.Table2Index) + QLatin1Char('.') +
                              joinFieldReference(r.Field2, r.Table2Index);
        if (!result.isEmpty())
            result += QStringLiteral("\r\n AND ");
        result += GetJoinCondition(r.Operator, left, right, UseOracle);
    }
    return result;
}

// The FROM list. A copy of a table is the table under the copy's name as
// its alias (without AS, which not every server takes).
QString ucTableMap::GetTableList() const
{
    QString result;
    for (const auto &[index, b] : lvTable) {
        if (index < 1)
            continue;
        const QString shown = b.lv->ColumnHeaderText(1);
        if (!result.isEmpty())
            result += QStringLiteral(" ,");
        if (shown == b.lv->Tag())
            result += modSQLMaipulation::QuoteObject(shown);
        else
            result += modSQLMaipulation::QuoteObject(b.lv->Tag()) + QLatin1Char(' ') + modSQLMaipulation::QuoteName(shown);
    }
    return result;
}

void ucTableMap::PF_DblClick(int Index)
{
    const int at = m_joins.Find([&](const JoinRecord &r) { return r.Index == Index; });
    if (at < 0)
        return;
    const JoinRecord record = m_joins.At(at);
    frmJoin dlg(this);
    dlg.LoadFields(record.Table1, displayName(record.Table1Index.toInt()), 0);
    dlg.LoadFields(record.Table2, displayName(record.Table2Index.toInt()), 1);
    dlg.cmbField[0]->setCurrentText(record.Field1);
    dlg.cmbField[1]->setCurrentText(record.Field2);
    dlg.cmbJoin->setCurrentText(record.Operator);
    rt::ShowModal(dlg);
    if (dlg.Canceled)
        return;
    const int now = m_joins.Find([&](const JoinRecord &r) { return r.Index == Index; });
    if (now < 0)
        return;
    JoinRecord &r = m_joins.At(now);
    r.Table1 = dlg.Table1;
    r.Table2 = dlg.Table2;
    r.Field1 = dlg.Field1;
    r.Field2 = dlg.Field2;
    r.Operator = dlg.JoinType;
    DrawJoins(-1);
}

void ucTableMap::lvTable_OLEDragDrop(int Index, double x, double y)
{
    ctl::ListView *D = box(Index);
    if (!D)
        return;
    CurrentLV = D;
    if (DragSourceIndex == Index)
        return;
    try {
        ctl::ListView *S = box(DragSourceIndex);
        if (!S)
            return;
        int hit = D->HitTest(x, y);
        const int dragged = S->SelectedItem();
        // A drop from or onto the "*" item is taken as a drop beside the
        // columns: the dialog asks which columns are meant.
        if (isAllFieldsItem(D, hit) || isAllFieldsItem(S, dragged))
            hit = 0;
        bool added = false;
        JoinRecord join;
        if (hit == 0) {
            frmJoin dlg(this);
            dlg.LoadFields(S->Tag(), S->ColumnHeaderText(1), 0);
            dlg.LoadFields(D->Tag(), D->ColumnHeaderText(1), 1);
            dlg.FindMatch();
            rt::ShowModal(dlg);
            if (!dlg.Canceled) {
                join = {dlg.Table1, QString::number(DragSourceIndex), dlg.Field1, dlg.JoinType,
                        dlg.Table2, QString::number(Index), dlg.Field2};
                added = true;
            }
        } else if (dragged > 0) {
            join = {S->Tag(), QString::number(DragSourceIndex), S->ItemText(dragged), kInnerJoin,
                    D->Tag(), QString::number(Index), D->ItemText(hit)};
            added = true;
        }
        if (added)
            addJoin(join);
        UserControl_Resize();
        DrawJoins(-1);
        if (added)
            emit CreateJoin(join.Table1, join.Field1, join.Table2, join.Field2, join.Operator);
    } catch (const rt::Error &e) {
        modMain::HaltInTestMode(e);
    }
}
