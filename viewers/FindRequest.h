#pragma once

// The program's find dialog as the result windows use it. The dialog lives
// with the SQL editor, above these windows; the editor's room fills the hook
// at start-up. Without it a search finds nothing to search for.

#include <QString>
#include <functional>

namespace viewers {

struct FindRequest {
    bool Canceled = true;
    bool ExactMatch = false;
    bool CaseSensitive = false;
    bool blnReplaceAll = false;
    QString Criteria;
    QString strReplace;
};

// Shows a new find dialog modally and returns what the user asked for.
// withReplace: its replace controls are enabled and the single-replace
// button disabled, as the table editor shows it.
using FindDialog = std::function<FindRequest(bool withReplace)>;
FindDialog &findDialog();

// Asks the hook; a cancelled request when no dialog is registered.
FindRequest AskFind(bool withReplace);

// Does a value's text match the request? Without ExactMatch the criteria
// may stand anywhere in the text; wildcard characters in it act as
// wildcards; without CaseSensitive both are compared upper-cased.
bool MatchesFind(const FindRequest &request, const QString &text);

} // namespace viewers
