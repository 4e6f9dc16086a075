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

// How one pass over the text, from the selection on, ended.
enum class PassEnd { NoMoreMatches, Canceled, ReplaceAllChosen };

// One search of a box with its dialog, from the first question to the end.
class BoxSearch {
public:
    BoxSearch(ctl::RichTextBox *box, frmFind &dialog, bool allowReplace, const Hooks &hooks)
        : m_box(box), m_dialog(dialog), m_allowReplace(allowReplace), m_hooks(hooks), m_startCaret(box->SelStart())
    {
    }

    void run()
    {
        if (!askFirst())
            return;
        m_replaceAll = m_allowReplace && m_dialog.blnReplaceAll;
        for (;;) {
            // A replace-all run goes once over the whole text.
            if (m_replaceAll) {
                m_box->SetSelStart(0);
                if (m_hooks.replaceAllStarts)
                    m_hooks.replaceAllStarts();
            }
            if (!searchPasses())
                return;
        }
    }

    // A run-time error ended the search.
    void failed()
    {
        if (m_hooks.failed)
            m_hooks.failed();
        m_box->SetSelStart(m_startCaret);
    }

private:
    void offerReplace() { m_dialog.EnableReplace(m_allowReplace); }

    // The dialog's first showing, seeded with the selection; false when cancelled.
    bool askFirst()
    {
        m_dialog.Form_Load();
        offerReplace();
        m_dialog.cmdReplace->setEnabled(false);
        if (!m_box->SelText().isEmpty())
            m_dialog.cmbCri->setEditText(m_box->SelText());
        m_dialog.Show();
        return !m_dialog.Canceled;
    }

    // Passes from the selection, then from the top, until the search ends
    // (false) or the user turns it into a replace-all run (true).
    bool searchPasses()
    {
        int fruitless = 0;
        for (;;) {
            bool found = false;
            const PassEnd end = pass(found);
            if (end == PassEnd::ReplaceAllChosen)
                return true;
            m_box->setFocus();
            if (end == PassEnd::Canceled)
                return false;
            if (found)
                fruitless = 0;
            if (++fruitless >= kFruitlessPasses) {
                rt::MsgBox(QStringLiteral("No match has been found."), rt::vbInformation, QStringLiteral("Find"));
                m_box->SetSelStart(m_startCaret);
                return false;
            }
            if (m_replaceAll) {
                if (m_hooks.replaceAllEnds)
                    m_hooks.replaceAllEnds();
                else
                    m_box->SetSelLength(0);
                return false;
            }
            m_box->SetSelStart(0);
        }
    }

    // Selects each match from the selection on, replacing it in a replace-all
    // run and asking the user at each one otherwise; found tells whether any
    // match was met.
    PassEnd pass(bool &found)
    {
        readText();
        qsizetype i = m_box->SelStart();
        for (;;) {
            const qsizetype length = m_dialog.Criteria.size();
            i = textfind::FindMatch(m_hay, i, m_dialog.Criteria, m_dialog.ExactMatch, m_dialog.CaseSensitive);
            if (i < 0)
                return PassEnd::NoMoreMatches;
            m_box->SetSelStart(i);
            m_box->SetSelLength(length);
            if (m_replaceAll) {
                i = replaceMatch(i, length);
            } else {
                m_dialog.Form_Load();
                offerReplace();
                m_dialog.Show();
                if (m_allowReplace && m_dialog.blnReplaceAll && !m_dialog.Canceled) {
                    m_replaceAll = true;
                    return PassEnd::ReplaceAllChosen;
                }
                if (m_dialog.Canceled)
                    return PassEnd::Canceled;
                i = m_allowReplace && m_dialog.blnReplace ? replaceMatch(i, length) : i + 1;
                // The options may have changed with the dialog.
                readText();
            }
            found = true;
        }
    }

    void readText()
    {
        m_hay = m_dialog.CaseSensitive ? m_box->Text() : textfind::UpperSameLength(m_box->Text());
    }

    // Replaces the selected match at `at`; returns where the search goes on.
    qsizetype replaceMatch(qsizetype at, qsizetype length)
    {
        const QString replacement = m_dialog.strReplace;
        m_box->SetSelText(replacement);
        m_hay.replace(at, length, m_dialog.CaseSensitive ? replacement : textfind::UpperSameLength(replacement));
        // The box may drop characters it cannot show: read again then.
        if (m_box->TextLength() != m_hay.size())
            readText();
        // Go on after the inserted text, never inside it.
        return at + replacement.size();
    }

    ctl::RichTextBox *m_box;
    frmFind &m_dialog;
    const bool m_allowReplace;
    const Hooks &m_hooks;
    const long long m_startCaret;
    // The box's text as the search compares it.
    QString m_hay;
    bool m_replaceAll = false;
};

} // namespace

void FindInBox(ctl::RichTextBox *box, frmFind &dialog, bool allowReplace, const Hooks &hooks)
{
    BoxSearch search(box, dialog, allowReplace, hooks);
    try {
        search.run();
    } catch (const rt::Error &) {
        search.failed();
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
