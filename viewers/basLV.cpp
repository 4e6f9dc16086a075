#include "viewers/basLV.h"

#include "sql_text/clsDStreamBuffer.h"
#include "platform/ado/Field.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Like.h"
#include "platform/runtime/Numbers.h"
#include "viewers/RecordsetGridSource.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>

namespace basLV {

bool blnStopLoad = false;

namespace {

// Window events are processed at most this often while a list fills.
constexpr qint64 kPumpIntervalMs = 500;
constexpr qint64 kPumpCheckRecords = 64;

// A field name searched in a field list (exclude, date, format) as the
// pattern "*NAME*" over the upper-cased list: the name anywhere in it, and
// a ?, # or [list] in the name matches as it does in any pattern. An empty
// name is in every list. A name that is no valid pattern (a "[" without its
// "]") is searched as plain text, so such a column still loads.
bool listHolds(const QString &upperList, const QString &fieldName)
{
    const QString name = fieldName.toUpper();
    try {
        return rt::Like(upperList, QLatin1Char('*') + name + QLatin1Char('*'));
    } catch (const rt::Error &) {
        return upperList.contains(name);
    }
}

QColor fromBgr(long colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The text a stored cell shows in the list, the same as its value's text,
// where it can be had without making the value: text and decimals as
// stored, whole numbers', doubles' and truth values' text made in made.
// False for the kinds whose text goes through their value.
bool storedCellText(const ado::RowBatch::Cell &cell, int adoType, QByteArray &made, QByteArrayView &text)
{
    using Type = ado::RowBatch::CellType;
    switch (cell.type()) {
    case Type::Null:
        text = {};
        return true;
    case Type::Text:
    case Type::Decimal:
        text = cell.payload();
        return true;
    case Type::False:
    case Type::True:
        text = cell.type() == Type::True ? QByteArrayView("True") : QByteArrayView("False");
        return true;
    case Type::Integer:
        // A truth value stored as a number shows as a truth value.
        if (adoType == ado::adBoolean)
            return false;
        made.setNum(cell.value().toLongLong());
        break;
    case Type::Double: {
        const QString number = rt::CStr(cell.value().toDouble());
        made.resize(number.size());
        for (qsizetype i = 0; i < number.size(); ++i)
            made[i] = char(number[i].unicode());
        break;
    }
    default:
        return false;
    }
    text = made;
    return true;
}

} // namespace

void LoadListView(ctl::ListView *LV, const ado::RecordsetPtr &Rec, const QString &strTagField,
                  const QString &strKeyFields, const QString &strKeyPrefix, double dblTimeLimit,
                  const QString &strExcludeFields, const QString &strDateFields, long lngDateStyle,
                  const QString &strFormatFields, const QString &strFormat, bool blnClear, bool blnDoEvents,
                  long lngForeColor, QProgressBar *pbProgress)
{
    // A monotonic clock: a load that runs over midnight keeps its limit.
    QElapsedTimer started;
    started.start();
    if (pbProgress)
        pbProgress->setMaximum(pbProgress->maximum() + int(Rec->RecordCount()));
    if (blnClear)
        LV->ClearItems();
    blnStopLoad = false;
    qint64 lastPumpMs = -kPumpIntervalMs - 1; // the first record pumps

    const QString excluded = strExcludeFields.toUpper();
    const QString dated = strDateFields.toUpper();
    const QString formatted = strFormatFields.toUpper();
    const bool keyed = !strKeyFields.trimmed().isEmpty();
    const bool tagged = !strTagField.trimmed().isEmpty();
    const QColor colour = fromBgr(lngForeColor);

    // What each field gets is the same for every record: decided once.
    enum class Kind { Skip, Plain, Date, Formatted };
    ado::FieldCollection &fields = Rec->Fields();
    const int fieldCount = fields.Count();
    std::vector<Kind> kinds(size_t(fieldCount), Kind::Plain);
    for (int i = 0; i < fieldCount; ++i) {
        const QString name = fields.Item(i).Name();
        if (listHolds(excluded, name))
            kinds[size_t(i)] = Kind::Skip;
        else if (listHolds(dated, name))
            kinds[size_t(i)] = Kind::Date;
        else if (listHolds(formatted, name))
            kinds[size_t(i)] = Kind::Formatted;
    }

    QPointer<ctl::ListView> alive(LV);

    // One record's cells in UTF-8, reused from record to record; a skipped
    // field's cell stays empty. A plain field's text is taken from the
    // stored cell where it can be; otherwise, and for the other fields, it
    // is made from the value, in made. The colour goes with the item's
    // text: none when the first field is skipped.
    std::vector<QByteArrayView> cells(static_cast<size_t>(fieldCount));
    std::vector<QByteArray> made(static_cast<size_t>(fieldCount));
    std::vector<ado::RowBatch::Cell> stored(static_cast<size_t>(fieldCount));
    std::vector<int> types(static_cast<size_t>(fieldCount));
    for (int i = 0; i < fieldCount; ++i)
        types[size_t(i)] = fields.Item(i).Type();
    const QColor itemColour = fieldCount > 0 && kinds[0] != Kind::Skip ? colour : QColor();
    if (!Rec->Eof()) {
        const qint64 position = Rec->AbsolutePosition();
        if (position >= 1)
            LV->ReserveItems(Rec->RecordCount() - position + 1, fieldCount);
    }

    for (qint64 record = 0; !Rec->Eof(); ++record) {
        if (dblTimeLimit > 0 && double(started.elapsed()) / 1000.0 > dblTimeLimit)
            break;
        if (blnStopLoad)
            break;
        const QString key = keyed ? BuildItemKey(Rec, strKeyFields, strKeyPrefix) : QString();
        int filled = 0;
        try {
            const bool asStored = Rec->currentCells(stored.data());
            for (; filled < fieldCount; ++filled) {
                const size_t f = size_t(filled);
                const Kind kind = kinds[f];
                if (kind == Kind::Skip)
                    continue;
                if (kind == Kind::Plain && asStored && storedCellText(stored[f], types[f], made[f], cells[f]))
                    continue;
                QString text = RecordsetGridSource::valueText(fields.Item(filled).Value());
                if (kind == Kind::Date)
                    text = FormatDateText(text, lngDateStyle);
                else if (kind == Kind::Formatted)
                    text = rt::Format(text, strFormat);
                made[f] = text.toUtf8();
                cells[f] = made[f];
            }
        } catch (...) {
            // The item stays with the cells read before the failure, as
            // when each cell was set on its own.
            for (int i = filled; i < fieldCount; ++i)
                cells[size_t(i)] = {};
            LV->AddRowUtf8(cells.data(), fieldCount, key, filled > 0 ? itemColour : QColor());
            throw;
        }
        const int item = LV->AddRowUtf8(cells.data(), fieldCount, key, itemColour);
        if (tagged)
            LV->SetItemTag(item, RecordsetGridSource::valueText(fields.Item(strTagField).Value()));
        // The clock is read every few records only: the pump needs no more.
        if (blnDoEvents && record % kPumpCheckRecords == 0 && started.elapsed() - lastPumpMs > kPumpIntervalMs) {
            lastPumpMs = started.elapsed();
            rt::DoEvents(); // returns at once beneath another pump
            if (!alive)
                return; // the list went with its window while events ran
        }
        if (pbProgress)
            pbProgress->setValue(pbProgress->value() + 1);
        Rec->MoveNext();
    }
}

QString FormatDateText(const QString &strText, long lngStyle)
{
    switch (lngStyle) {
    case 0:
        return strText.mid(4, 2) + QLatin1Char('/') + strText.mid(6, 2) + QLatin1Char('/') + strText.left(4);
    case 2: {
        const qsizetype p1 = strText.indexOf(QLatin1Char('/'));
        if (p1 < 0)
            return strText;
        const qsizetype p2 = strText.lastIndexOf(QLatin1Char('/'));
        const QString twoDigits = QStringLiteral("00");
        return rt::Format(strText.left(p1), twoDigits) + QLatin1Char('/') +
               rt::Format(rt::Val(strText.mid(p1 + 1)), twoDigits) + QLatin1Char('/') +
               rt::Format(rt::Val(strText.mid(p2 + 1)), twoDigits);
    }
    default:
        return {};
    }
}

// The names are read up to each comma until the list is used up, so a
// trailing comma adds no empty name.
QString BuildItemKey(const ado::RecordsetPtr &Rec, const QString &strKeyFields, const QString &strKeyPrefix)
{
    clsDStreamBuffer names;
    names.AppendString(strKeyFields);
    QString key;
    while (!names.AtEndOfStream())
        key += RecordsetGridSource::valueText(
            Rec->Fields().Item(names.ReadUntill(QStringLiteral(",")).trimmed()).Value());
    return strKeyPrefix + key;
}

void SetColumnHeaders(const ado::RecordsetPtr &Rec, ctl::ListView *LV)
{
    LV->ClearColumnHeaders();
    ado::FieldCollection &fields = Rec->Fields();
    for (int i = 0; i < fields.Count(); ++i)
        LV->AddColumnHeader(fields.Item(i).Name());
}

void CopyListItems(ctl::ListView *lvSource, ctl::ListView *lvTarget, bool blnSelectedOnly)
{
    const int columns = lvSource->ColumnHeaderCount();
    for (int i = 1; i <= lvSource->ListItemCount(); ++i) {
        if (blnSelectedOnly && !lvSource->ItemSelected(i))
            continue;
        int added = 0;
        try {
            added = lvTarget->AddItem(QString(), lvSource->ItemKey(i));
        } catch (const rt::Error &) {
            continue; // the target has that key: the item stays where it is
        }
        for (int c = 1; c <= columns; ++c) {
            if (c == 1)
                lvTarget->SetItemText(added, lvSource->ItemText(i));
            else
                lvTarget->SetSubItem(added, c - 1, lvSource->SubItem(i, c - 1));
        }
        lvTarget->SetItemTag(added, lvSource->ItemTag(i));
    }
}

void RemoveSelectedItems(ctl::ListView *LV)
{
    // Removing an item renumbers the ones after it: scan from the first again.
    int position = 1;
    while (position <= LV->ListItemCount()) {
        if (LV->ItemSelected(position)) {
            LV->RemoveItem(position);
            position = 1;
        } else {
            ++position;
        }
    }
}

} // namespace basLV
