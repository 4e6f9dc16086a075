#include "textbox_control/TextSearch.h"

namespace kestrelpad::TextSearch {

static Qt::CaseSensitivity sensitivity(bool caseSensitive)
{
    return caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

int Find(const QString &text, const QString &criteria, int start, bool caseSensitive)
{
    if (criteria.isEmpty() || start < 1 || start > text.size())
        return 0;
    const qsizetype hit = text.indexOf(criteria, start - 1, sensitivity(caseSensitive));
    return hit < 0 ? 0 : int(hit) + 1;
}

QString ReplaceAll(const QString &expression, const QString &find, const QString &change,
                   bool caseSensitive)
{
    if (find.isEmpty())
        return expression;
    QString result = expression;
    return result.replace(find, change, sensitivity(caseSensitive));
}

QString ReplaceRange(const QString &text, int start, int length, const QString &change)
{
    const int from = qBound(0, start, int(text.size()));
    const int count = qBound(0, length, int(text.size()) - from);
    return text.left(from) + change + text.mid(from + count);
}

} // namespace kestrelpad::TextSearch
