// Brace matching: the delimiter groups of one kind shown one after the other.
#include "editor/frmSQL.h"

#include "editor/ScrollKeeper.h"
#include "editor/clsBraceStacker.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/RichTextBox.h"


namespace {

// How long a step shows its group: a pair, then an orphan or the final plain view.
constexpr int kFirstStepMs = 10;
constexpr int kPairMs = 500;
constexpr int kBrokenMs = 1500;

} // namespace

void frmSQL::Parse(int &intType)
{
    static const std::pair<const char *, const char *> kinds[] = {
        {"(", ")"}, {"[", "]"}, {"{", "}"}, {"'", "'"}, {"\"", "\""}};
    const auto &kind = intType >= 0 && intType < 5 ? kinds[intType] : kinds[0];
    txtSQL->setFocus();
    startBraceRun(QString::fromLatin1(kind.first), QString::fromLatin1(kind.second));
}

bool frmSQL::braceRunning() const
{
    return tmrParseBrackets.isActive();
}

void frmSQL::startBraceRun(const QString &open, const QString &close)
{
    if (!m_braces) {
        m_braces = std::make_unique<clsBraceStacker>();
        tmrParseBrackets.setSingleShot(false);
        connect(&tmrParseBrackets, &QTimer::timeout, this, &frmSQL::tmrParseBrackets_Timer);
        // Whatever writes the text during a run (a command, Undo, a file
        // opened, a completion) ends the run first, so the run's last step
        // can never put its old text over what the command wrote.
        connect(txtSQL, &ctl::RichTextBox::ProgramWrite, this, [this] {
            if (braceRunning() && !m_inBraceStep)
                endBraceRun();
        });
    }
    // A run already going ends first, its text put back.
    if (braceRunning())
        endBraceRun();
    m_braces->SetTextBody(txtSQL, open, close);
    m_braceText = txtSQL->Text();
    // Each step replaces the whole text; the user's typing ends the run
    // first (see braceRunKey), and the lock keeps out anything else.
    m_lockedBeforeRun = txtSQL->Locked();
    txtSQL->SetLocked(true);
    m_braceStep = 0;
    tmrParseBrackets.setInterval(kFirstStepMs);
    tmrParseBrackets.start();
}

bool frmSQL::braceRunKey(int KeyCode)
{
    if (!braceRunning())
        return false;
    switch (KeyCode) {
    case ctl::KeyCodes::Shift:
    case ctl::KeyCodes::Control:
    case ctl::KeyCodes::Menu:
        return false;
    default:
        break;
    }
    endBraceRun();
    // Esc only cancels; any other key goes on to do its work on the text.
    return KeyCode == ctl::KeyCodes::Escape;
}

void frmSQL::showBraceStep(const QString &rtf)
{
    const bool killFix = KillFix;
    const bool inStep = m_inBraceStep;
    KillFix = true;
    m_inBraceStep = true;
    const long long start = txtSQL->SelStart();
    const long long length = txtSQL->SelLength();
    const ScrollKeeper scroll(txtSQL);
    txtSQL->SetTextRTF(rtf);
    // A highlight shows the same text in other letters, or not at all: one
    // that reads back as other text (a mark in front of the document's own
    // opening brace) gives way to the text as it was.
    if (txtSQL->Text() != m_braceText)
        txtSQL->SetTextRTF(m_braces->GetOriginal());
    txtSQL->SetSelStart(start);
    txtSQL->SetSelLength(length);
    scroll.restore();
    m_inBraceStep = inStep;
    KillFix = killFix;
}

void frmSQL::endBraceRun()
{
    m_braceStep = 0;
    tmrParseBrackets.stop();
    tmrParseBrackets.setInterval(kFirstStepMs);
    // The text shown is the saved one with a group highlighted: put the saved
    // one back. Should the text have changed all the same, it stays as it is.
    if (txtSQL->Text() == m_braceText)
        showBraceStep(m_braces->GetOriginal());
    m_braceText.clear();
    txtSQL->SetLocked(m_lockedBeforeRun);
}

void frmSQL::tmrParseBrackets_Timer()
{
    const long long n = m_braces->GetLength();
    if (m_braceStep > n || txtSQL->Text() != m_braceText) {
        endBraceRun();
        return;
    }
    ++m_braceStep;
    tmrParseBrackets.setInterval(m_braces->IsBroken(m_braceStep) ? kBrokenMs : kPairMs);
    showBraceStep(m_braces->FocusOnGroup(m_braceStep));
}
