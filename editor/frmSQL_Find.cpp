// Find and replace over the editor's text.
#include "editor/frmSQL.h"

#include "editor/TextFind.h"
#include "editor/clsStringHistory.h"
#include "editor/frmFind.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"

#include <QPushButton>
#include <QComboBox>

namespace {

// Searches without a match from the caret, then twice from the top, before
// the search gives up.
constexpr int kFruitlessPasses = 3;

} // namespace

frmFind &frmSQL::findDialog()
{
    if (!m_findDialog)
        m_findDialog = std::make_unique<frmFind>(this);
    return *m_findDialog;
}

void frmSQL::mnuFind()
{
    if (TreeHasFocus)
        FindInTree();
    else
        FindInText();
}

void frmSQL::mnuReplace()
{
    mnuFind();
}

void frmSQL::FindInText()
{
    const long long startCaret = txtSQL->SelStart();
    try {
        frmFind &dialog = findDialog();
        dialog.Form_Load();
        dialog.EnableReplace(true);
        dialog.cmdReplace->setEnabled(false);
        if (!txtSQL->SelText().isEmpty())
            dialog.cmbCri->setEditText(txtSQL->SelText());
        dialog.Show();
        if (dialog.Canceled)
            return;
        bool replaceAll = dialog.blnReplaceAll;
        for (;;) {
            // A replace-all run goes once over the whole text, as one undo
            // step, and colours it once at its end.
            if (replaceAll) {
                txtSQL->SetSelStart(0);
                history().AddChange(txtSQL->TextRTF(), 0, 0);
                KillFix = true;
            }
            int fruitless = 0;
            bool restart = false;
            while (!restart) {
                QString hay;
                auto readText = [&] {
                    hay = dialog.CaseSensitive ? txtSQL->Text() : textfind::UpperSameLength(txtSQL->Text());
                };
                readText();
                qsizetype i = txtSQL->SelStart();
                auto replaceMatch = [&](qsizetype at, qsizetype length) {
                    const QString replacement = dialog.strReplace;
                    txtSQL->SetSelText(replacement);
                    hay.replace(at, length, dialog.CaseSensitive ? replacement : textfind::UpperSameLength(replacement));
                    // The colouring may drop characters it cannot show: read again then.
                    if (txtSQL->TextLength() != hay.size())
                        readText();
                    // Go on after the inserted text, never inside it.
                    return at + replacement.size();
                };
                for (;;) {
                    const qsizetype length = dialog.Criteria.size();
                    i = textfind::FindMatch(hay, i, dialog.Criteria, dialog.ExactMatch, dialog.CaseSensitive);
                    if (i < 0)
                        break;
                    txtSQL->SetSelStart(i);
                    txtSQL->SetSelLength(length);
                    if (replaceAll) {
                        i = replaceMatch(i, length);
                    } else {
                        dialog.Form_Load();
                        dialog.EnableReplace(true);
                        dialog.Show();
                        if (dialog.blnReplaceAll && !dialog.Canceled) {
                            replaceAll = true;
                            restart = true;
                            break;
                        }
                        if (dialog.Canceled) {
                            txtSQL->setFocus();
                            return;
                        }
                        if (dialog.blnReplace) {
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
                txtSQL->setFocus();
                ++fruitless;
                if (fruitless >= kFruitlessPasses) {
                    rt::MsgBox(QStringLiteral("No match has been found."), rt::vbInformation, QStringLiteral("Find"));
                    txtSQL->SetSelStart(startCaret);
                    return;
                }
                if (replaceAll) {
                    KillFix = false;
                    txtSQL->SetSelLength(0);
                    // The run's snapshot was taken before it: none after.
                    m_fixedLength = txtSQL->TextLength();
                    FixText(true, false, 2);
                    return;
                }
                txtSQL->SetSelStart(0);
            }
        }
    } catch (const rt::Error &) {
        KillFix = false;
        txtSQL->SetSelStart(startCaret);
    }
}
