// Brace matching: the delimiter groups of one kind shown one after the other.
#include "editor/frmSQL.h"

#include "editor/ScrollKeeper.h"
#include "editor/clsBraceStacker.h"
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

void frmSQL::startBraceRun(const QString &open, const QString &close)
{
    if (!m_braces) {
        m_braces = std::make_unique<clsBraceStacker>();
        tmrParseBrackets.setSingleShot(false);
        connect(&tmrParseBrackets, &QTimer::timeout, this, &frmSQL::tmrParseBrackets_Timer);
    }
    // A run already going puts its text back first.
    if (tmrParseBrackets.isActive()) {
        m_braceStep = m_braces->GetLength() + 1;
        tmrParseBrackets_Timer();
    }
    m_braces->SetTextBody(txtSQL, open, close);
    // Each step replaces the whole text and the last puts back the text read
    // now: what the user typed meanwhile would be lost, so the text is locked.
    m_lockedBeforeRun = txtSQL->Locked();
    txtSQL->SetLocked(true);
    m_braceStep = 0;
    tmrParseBrackets.setInterval(kFirstStepMs);
    tmrParseBrackets.start();
}

void frmSQL::tmrParseBrackets_Timer()
{
    KillFix = true;
    const long long start = txtSQL->SelStart();
    const long long length = txtSQL->SelLength();
    const ScrollKeeper scroll(txtSQL);
    const long long n = m_braces->GetLength();
    if (m_braceStep <= n) {
        ++m_braceStep;
        tmrParseBrackets.setInterval(m_braces->IsBroken(m_braceStep) ? kBrokenMs : kPairMs);
        txtSQL->SetTextRTF(m_braces->FocusOnGroup(m_braceStep));
    } else {
        m_braceStep = 0;
        tmrParseBrackets.stop();
        tmrParseBrackets.setInterval(kFirstStepMs);
        txtSQL->SetTextRTF(m_braces->GetOriginal());
        txtSQL->SetLocked(m_lockedBeforeRun);
    }
    txtSQL->SetSelStart(start);
    txtSQL->SetSelLength(length);
    scroll.restore();
    KillFix = false;
}
