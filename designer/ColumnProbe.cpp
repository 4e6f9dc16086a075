#include "designer/ColumnProbe.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Field.h"
#include "session_state/modMain.h"

#include <algorithm>

namespace designer {

ado::RecordsetPtr RunColumnProbe(const QString &sql, ado::EscapeScan scan)
{
    if (!modMain::gConn)
        return nullptr;
    return modMain::gConn->Execute(sql, nullptr,
                                   scan == ado::EscapeScan::Off ? long(ado::adExecuteNoScan) : long(ado::adOptionUnspecified));
}

QStringList SortedFieldNames(const ado::RecordsetPtr &probe)
{
    QStringList names;
    if (!probe)
        return names;
    for (int i = 0; i < probe->Fields().Count(); ++i)
        names << probe->Fields().Item(i).Name();
    probe->Close();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace designer
