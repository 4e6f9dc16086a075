#pragma once

// What a table map on a real database shows: each box as its title and
// columns, and each join held against the data of the two tables it names.

#include "designer/ucTableMap.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/controls/ListView.h"
#include "session_state/modMain.h"
#include "sql_text/modSQLMaipulation.h"

#include <QStringList>

namespace maptest {

// Each box as "title: column column ...", in index order; which schema's
// table a box shows is seen in its columns.
inline QStringList boxes(const ucTableMap &map)
{
    QStringList out;
    for (int i = 1; i <= map.highestBoxIndex(); ++i) {
        const ctl::ListView *lv = map.box(i);
        if (!lv)
            continue;
        QStringList columns;
        for (int item = 1; item <= lv->ListItemCount(); ++item)
            columns << lv->ItemText(item);
        out << lv->ColumnHeaderText(1) + QStringLiteral(": ") + columns.join(QLatin1Char(' '));
    }
    return out;
}

// For each join, the rows of its two tables joined on its two columns
// alone, each table under an alias of its own so that namesakes of two
// schemas may meet: a join on the columns its key names finds the rows the
// key joins, a join on another table's columns fails.
inline QList<int> joinedRows(const ucTableMap &map)
{
    QList<int> counts;
    for (const JoinRecord &r : map.joins().Records()) {
        const ado::RecordsetPtr rs = modMain::gConn->Execute(
            QStringLiteral("SELECT COUNT(*) FROM %1 a JOIN %2 b ON a.%3 = b.%4")
                .arg(modSQLMaipulation::QuoteObject(r.Table1), modSQLMaipulation::QuoteObject(r.Table2),
                     modSQLMaipulation::QuoteName(r.Field1), modSQLMaipulation::QuoteName(r.Field2)));
        counts << rs->Fields().Item(0).Value().toInt();
    }
    return counts;
}

} // namespace maptest
