#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

class QProgressBar;
namespace ctl { class ListView; }

// Shared routines that fill report-view lists from recordsets and move items
// between lists.
namespace basLV {

// Set while a load runs; a caller that sets it (from an event handled while
// the load pumps events) ends the load before the next record.
extern bool blnStopLoad;

// Adds one item per record from Rec's current record to its end. Field lists
// (exclude, date, format) are texts searched for each field name without
// regard to case; key fields are comma-separated. A time limit of 0 or less
// means none; lngForeColor is &HBBGGRR. Errors reach the caller, the items
// added so far stay.
void LoadListView(ctl::ListView *LV, const ado::RecordsetPtr &Rec, const QString &strTagField,
                  const QString &strKeyFields, const QString &strKeyPrefix, double dblTimeLimit,
                  const QString &strExcludeFields, const QString &strDateFields, long lngDateStyle,
                  const QString &strFormatFields, const QString &strFormat, bool blnClear, bool blnDoEvents,
                  long lngForeColor, QProgressBar *pbProgress);

// Style 0: yyyymmdd to mm/dd/yyyy; style 2: leading zeros for the parts of
// a slash-separated date; any other style gives "".
QString FormatDateText(const QString &strText, long lngStyle);

// strKeyPrefix followed by the values of the key fields of the current record.
QString BuildItemKey(const ado::RecordsetPtr &Rec, const QString &strKeyFields, const QString &strKeyPrefix);

// One column header per field, titled with the field's name.
void SetColumnHeaders(const ado::RecordsetPtr &Rec, ctl::ListView *LV);

// Appends the source's items (the selected ones only, when asked) to the
// target with their keys, texts and tags. An item the target cannot take
// (its key is there already) is passed over.
void CopyListItems(ctl::ListView *lvSource, ctl::ListView *lvTarget, bool blnSelectedOnly);

// Removes the selected items.
void RemoveSelectedItems(ctl::ListView *LV);

} // namespace basLV
