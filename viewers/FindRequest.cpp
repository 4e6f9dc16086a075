#include "viewers/FindRequest.h"

#include "platform/runtime/Like.h"

namespace viewers {

FindDialog &findDialog()
{
    static FindDialog hook;
    return hook;
}

FindRequest AskFind(bool withReplace)
{
    return findDialog() ? findDialog()(withReplace) : FindRequest();
}

bool MatchesFind(const FindRequest &request, const QString &text)
{
    QString pattern = request.ExactMatch ? request.Criteria : QLatin1Char('*') + request.Criteria + QLatin1Char('*');
    if (!request.CaseSensitive)
        return rt::Like(text.toUpper(), pattern.toUpper());
    return rt::Like(text, pattern);
}

} // namespace viewers
