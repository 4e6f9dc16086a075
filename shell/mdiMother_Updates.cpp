// The update check: the date of the latest patch read from the maker's web
// server, the side bar's notice of a newer patch, and the pages of that
// server opened in the user's browser.

#include "shell/mdiMother.h"

#include "frame/modSkin.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Desktop.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Format.h"
#include "shell/UpdateServer.h"

namespace {
const QString kUpdateKey = QStringLiteral("UPDATE");
} // namespace

void mdiMother::mnuUpdates_Click()
{
    try {
        // Blanks and line ends around the date are not part of it.
        const QString posted = updateserver::ReadPage(updateserver::PageUrl(updateserver::kLastUpdatePage)).trimmed();
        if (!rt::IsDate(posted))
            return;
        if (ShowUpdateNotice(posted)) {
            if (rt::MsgBox(QStringLiteral("Last update was posted on ") + posted +
                               QStringLiteral(". Would you like to download the patch?"),
                           rt::vbYesNo | rt::vbExclamation, QStringLiteral("Update")) == rt::vbYes)
                DownloadPatch();
        } else {
            rt::MsgBox(QStringLiteral("No new updates were found."), rt::vbInformation | rt::vbOKOnly,
                       QStringLiteral("Updates"));
        }
    } catch (const rt::Error &) {
        rt::MsgBox(QStringLiteral("Error trying to connect to ") +
                       updateserver::PageUrl(updateserver::kSupportPage).toString(),
                   rt::vbExclamation | rt::vbOKOnly, QStringLiteral("Error Connecting"));
    }
}

bool mdiMother::ShowUpdateNotice(const QString &patchDate)
{
    if (!rt::IsDate(patchDate) || rt::CDate(updateserver::kBuildTimeStamp) > rt::CDate(patchDate))
        return false;
    eb->SetRedraw(false);
    // A second notice finds the group there already and adds nothing.
    rt::SkipErrors({[&] {
        ctl::ExplorerBarGroup *group = eb->AddGroup(kUpdateKey, QStringLiteral("New Update"));
        modSkin::SkinBar(group);
        ctl::ExplorerBarItem *item = group->AddItem(kUpdateKey, rt::Format(rt::CDate(patchDate), QStringLiteral("MM/DD/YY")));
        item->SetToolTipText(QStringLiteral("Last update was posted on ") + patchDate +
                             QStringLiteral(". Click here to download the patch?"));
        modSkin::SkinBarItem(item);
    }});
    eb->SetRedraw(true);
    return true;
}

// The browser fetches the patch; the program never opens or runs it.
void mdiMother::DownloadPatch()
{
    rt::OpenUrl(updateserver::PageUrl(updateserver::kPatchPage));
    rt::MsgBox(QStringLiteral("You must close Quarrywell before running the patch."), rt::vbInformation | rt::vbOKOnly,
               QStringLiteral("Update"));
}

void mdiMother::mnuSuggestion_Click()
{
    rt::SkipErrors({[] { rt::OpenUrl(updateserver::PageUrl(updateserver::kSuggestionPage)); }});
}
