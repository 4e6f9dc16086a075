#include "transfer/ColumnMatch.h"

namespace transfer {

int FindColumn(const QStringList &columns, const QString &name)
{
    const int exact = int(columns.indexOf(name));
    if (exact >= 0)
        return exact;
    int found = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

} // namespace transfer
