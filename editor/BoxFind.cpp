#include "editor/BoxFind.h"

#include "editor/TextFind.h"
#include "editor/frmFind.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"

#include <QComboBox>
#include <QPushButton>

namespace boxfind {

namespace {

// Searches without a match from the caret, then twice from the top, before
// the search gives up.
constexpr int kFruitlessPasses = 3;

} // namespace

void FindInBox(ctl::RichTextBox *box, frmFind &dialog, bool allowReplace, const Hooks &hooks)
{
    const long long startCaret = box->SelStart();
    auto offerReplace = [&] {
        dialog.EnableReplace(allowReplace);
    };
    try {
        dialog.Form_Load();
        offerReplace();
        dialog.cmdReplace->setEnabled(false);
        if (!box->SelText().isEmpty())
            dialog.cmbCri->setEditText(box->SelText());
        dialog.Show();
        if (dialog.Canceled)
            return;
        bool replaceAll = allowReplace && dialog.blnReplaceAll;
        for (;;) {
            // A replace-all run goes once over the whole text.
            if (replaceAll) {
                box->SetSelStart(0);
                if (hooks.replaceAllStarts)
                    hooks.replaceAllStarts();
            }
            int fruitless = 0;
            bool restart = false;
            while (!restart) {
                QString hay;
                auto readText = [&] {
                    hay = dialog.CaseSensitive ? box->Text() : textfind::UpperSameLength(box->Text());
                };
                readText();
                qsizetype i = box->SelStart();
                auto replaceMatch = [&](qsizetype at, qsizetype length) {
                    const QString replacement = dialog.strReplace;
                    box->SetSelText(replacement);
                    hay.replace(at, length, dialog.CaseSensitive ? replacement : textfind::UpperSameLength(replacement));
                    // The box may drop characters it cannot show: read again then.
                    if (box->TextLength() != hay.size())
                        readText();
                    // Go on after the inserted text, never inside it.
                    return at + replacement.size();
                };
                for (;;) {
                    const qsizetype length = dialog.Criteria.size();
                    i = textfind::FindMatch(hay, i, dialog.Criteria, dialog.ExactMatch, dialog.CaseSensitive);
                    if (i < 0)
                        break;
                    box->SetSelStart(i);
                    box->SetSelLength(length);
                    if (replaceAll) {
                        i = replaceMatch(i, length);
                    } else {
                        dialog.Form_Load();
                        offerReplace();
                        dialog.Show();
                        if (allowReplace && dialog.blnReplaceAll && !dialog.Canceled) {
                            replaceAll = true;
                            restart = true;
                            break;
                        }
                        if (dialog.Canceled) {
                            box->setFocus();
                            return;
                        }
                        if (allowReplace && dialog.blnReplace) {
                            i = replaceMatch(i, length);
                        } else {
                            ++i;
                        }
                        // The options may have changed with the dialog.
                        readText();
                    }
                    fruitless = 0;
                }
                if (restart)
                    break;
                box->setFocus();
                ++fruitless;
                if (fruitless >= kFruitlessPasses) {
                    rt::MsgBox(QStringLiteral("No match has been found."), rt::vbInformation, QStringLiteral("Find"));
                    box->SetSelStart(startCaret);
                    return;
                }
                if (replaceAll) {
                    if (hooks.replaceAllEnds)
                        hooks.replaceAllEnds();
                    else
                        box->SetSelLength(0);
                    return;
                }
                box->SetSelStart(0);
            }
        }
    } catch (const rt::Error &) {
        if (hooks.failed)
            hooks.failed();
        box->SetSelStart(startCaret);
    }
}

void FindInTextBox(ctl::RichTextBox *box)
{
    // The dialog keeps its lists and options in the settings store, so a
    // new one per search starts where the last search of any window ended.
    frmFind dialog(box->window());
    FindInBox(box, dialog, !box->Locked());
}

} // namespace boxfind
