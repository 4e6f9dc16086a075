// The editor's colouring after each change, its undo snapshots and the keys
// that take them.
#include "editor/frmSQL.h"

#include "editor/IntColorAll.h"
#include "editor/ScrollKeeper.h"
#include "editor/clsStringHistory.h"
#include "sql_text/modSQLMaipulation.h"
#include "frame/modSkin.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Characters either side of the caret that an ordinary keystroke colours.
constexpr long long kCaretWindow = 128;
// A window that comes this close to the text's start or end runs to it.
constexpr long long kSnapToEnd = 10;
// A length change above this many characters (a paste, a cut) is recorded
// for Undo by the colouring itself.
constexpr long long kSnapshotLengthChange = 3;
// Up, Down and Enter colour at most once in this many milliseconds.
constexpr qint64 kLineFixIntervalMs = 500;
// The skin palette's entry for plain text typed into the editor.
constexpr int kTypingColourEntry = 8;

qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

clsStringHistory &frmSQL::history()
{
    if (!m_history)
        m_history = std::make_unique<clsStringHistory>();
    return *m_history;
}

void frmSQL::recordUndo()
{
    // A brace run's highlight is no state of the user's text.
    if (braceRunning())
        endBraceRun();
    history().AddChange(txtSQL->TextRTF(), txtSQL->SelStart(), txtSQL->SelLength());
}

void frmSQL::FixText(bool ForceFix, bool CheckForChanges, int BulkSelection)
{
    if ((!ForceFix && KillFix) || m_inFixText)
        return;
    const long long L = txtSQL->TextLength();
    if (std::llabs(L - m_fixedLength) > kSnapshotLengthChange)
        history().AddChange(txtSQL->TextRTF(), txtSQL->SelStart(), txtSQL->SelLength());
    if (!ForceFix && CheckForChanges && L == m_fixedLength)
        return;

    m_inFixText = true;
    KillFix = true;
    const ScrollKeeper scroll(txtSQL);
    const long long S0 = txtSQL->SelStart();
    const long long N0 = txtSQL->SelLength();

    if (!ForceFix && N0 == 0) {
        if (BulkSelection == 0)
            selectCaretLine(L);
        else if (BulkSelection == 1)
            SelectVisibleLines();
        else if (BulkSelection == 2)
            selectAroundCaret(S0, L);
    }
    if (L >= 3 && isBlankSelection(txtSQL->SelText()))
        txtSQL->SetSelLength(0);
    replaceLeadingTab();

    IntColorAll::ColorizeText(txtSQL, txtSQL->SelText(), txtSQL->SelStart() + 1);

    txtSQL->SetSelStart(S0);
    txtSQL->SetSelLength(N0);
    m_fixedLength = L;
    scroll.restore();
    KillFix = false;
    m_inFixText = false;
}

// The caret's line through its line break.
void frmSQL::selectCaretLine(long long L)
{
    QTextCursor cursor = txtSQL->textCursor();
    const QTextBlock block = cursor.block();
    const long long lineStart = block.position() + block.blockNumber();
    const long long b = block.blockNumber() > 0 ? lineStart - 1 : 0;
    if (b + 2 < L) {
        txtSQL->SetSelStart(lineStart);
        txtSQL->SetSelLength(block.next().isValid() ? block.length() + 1 : L - lineStart);
    } else {
        txtSQL->SetSelStart(b);
        txtSQL->SetSelLength(L + 1);
    }
}

// Some characters either side of the caret at S0, widened to whole words,
// and to the text's start or end when close to them.
void frmSQL::selectAroundCaret(long long S0, long long L)
{
    const QString text = txtSQL->Text();
    long long a = 0;
    if (S0 > kCaretWindow) {
        a = S0 - kCaretWindow;
        while (a != 1 && !IntColorAll::IsKeywordDelimiter(text.at(a - 1)))
            --a;
        if (a < kSnapToEnd)
            a = 0;
    }
    long long z = L;
    if (S0 + kCaretWindow <= L) {
        z = S0 + kCaretWindow;
        while (z != L && !IntColorAll::IsKeywordDelimiter(text.at(z - 1)))
            ++z;
        if (z > L - kSnapToEnd)
            z = L;
    }
    txtSQL->SetSelStart(a);
    txtSQL->SetSelLength(z - a);
}

// A selection of blanks and line breaks only, which colouring leaves alone.
bool frmSQL::isBlankSelection(const QString &selected)
{
    if (selected.isEmpty())
        return false;
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const QChar c = selected.at(i);
        if (c == QLatin1Char('\r') && i + 1 < selected.size() && selected.at(i + 1) == QLatin1Char('\n'))
            ++i;
        else if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// A tab that starts the text becomes a blank.
void frmSQL::replaceLeadingTab()
{
    if (txtSQL->document()->characterAt(0) == QLatin1Char('\t')) {
        txtSQL->SetSelStart(0);
        txtSQL->SetSelLength(1);
        txtSQL->SetSelText(QStringLiteral(" "));
    }
}

void frmSQL::SelectVisibleLines()
{
    const long long n = txtSQL->TextLength();
    const long long last = txtSQL->GetLineFromChar(n);
    const long long first = IntColorAll::GetFirstVisibleLine(txtSQL);
    const long long per = GetLinesPerPage();
    if (last < per) {
        txtSQL->SetSelStart(0);
        txtSQL->SetSelLength(n + 1);
        return;
    }
    // From the line break before the first visible line; the walk the
    // selection's end takes always reaches the end of the text.
    long long p = 0;
    if (first > 0) {
        const QTextBlock block = txtSQL->document()->findBlockByNumber(int(first));
        p = block.isValid() ? block.position() + block.blockNumber() - 1 : 0;
    }
    txtSQL->SetSelStart(p);
    txtSQL->SetSelLength(n - p + 1);
}

long long frmSQL::GetLinesPerPage() const
{
    QFont font = this->font();
    font.setFamily(txtSQL->Font().family());
    const int lineHeight = std::max(1, QFontMetrics(font).height());
    return txtSQL->height() / lineHeight + 1;
}

void frmSQL::txtSQL_Change()
{
    // Programmatic rewrites set KillFix; the render's own writes raise
    // Change too and must not start another render.
    if (KillFix || m_inFixText)
        return;
    // Text typed into an emptied editor or at a bare caret starts in the
    // skin's text colour, not in the colour of whatever stood there before.
    if (txtSQL->TextLength() == 0 || txtSQL->SelLength() == 0)
        txtSQL->SetSelColor(modSkin::SkinColor(kTypingColourEntry));
    // Does the RTF hold "\cf1": a run of colour 1 (or 10 to 19), or the
    // characters typed into the text.
    const bool coloured =
        txtSQL->UsesColorNumber([](int number) { return QString::number(number).startsWith(QLatin1Char('1')); })
        || !txtSQL->document()->find(QStringLiteral("\\cf1"), 0, QTextDocument::FindCaseSensitively).isNull();
    if (coloured)
        FixText(false, false, 0);
    else
        FixText(true, false, 1);
}

void frmSQL::txtSQL_KeyDown(int &KeyCode, int Shift)
{
    if (braceRunKey(KeyCode)) {
        KeyCode = 0;
        return;
    }
    switch (KeyCode) {
    case ctl::KeyCodes::Tab:
        if (TreeHasFocus)
            break;
        recordUndo();
        TabPressed = true;
        if (txtSQL->SelLength() == 0)
            txtSQL->SetSelText(QStringLiteral("\t"));
        else
            IndentLines(Shift == 1 ? 1 : 0);
        KeyCode = 0;
        break;
    case ctl::KeyCodes::Delete:
    case ctl::KeyCodes::Back:
        recordUndo();
        if (txtSQL->SelLength() > 0) {
            KeyCode = 0;
            txtSQL->SetSelText(QString());
        }
        break;
    case ctl::KeyCodes::Space:
        // Ctrl+Space opens the completion list; the blank is not typed.
        if (Shift & 2 || CtrlDown) {
            KeyCode = 0;
            ShowQuickList();
            break;
        }
        recordUndo();
        break;
    case ctl::KeyCodes::Up:
    case ctl::KeyCodes::Down:
    case ctl::KeyCodes::Return: {
        const qint64 now = MonotonicMs ? MonotonicMs() : steadyMs();
        if (Shift != 1 && (!m_lineFixed || now - LastLineFix > kLineFixIntervalMs)) {
            FixText();
            LastLineFix = now;
            m_lineFixed = true;
        }
        break;
    }
    default:
        break;
    }
}

void frmSQL::txtSQL_KeyPress(int &KeyAscii)
{
    if (KeyAscii == '\t') {
        TabPressed = true;
        KeyAscii = 0;
    }
}

void frmSQL::txtSQL_KeyUp(int &KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    if (KeyCode == ctl::KeyCodes::Pause) {
        LineFeedBreak();
        return;
    }
    if (KeyCode == ctl::KeyCodes::Tab && !TreeHasFocus) {
        TabPressed = true;
        KeyCode = 0;
        txtSQL->setFocus(Qt::OtherFocusReason);
    }
}

void frmSQL::LineFeedBreak()
{
    const QString token = rt::InputBox(QStringLiteral("Enter the token you wish to break on."),
                                       QStringLiteral("Line feed break"), QString());
    if (token.isEmpty())
        return;
    KillFix = true;
    txtSQL->SetText(modSQLMaipulation::BreakAtKeyword(txtSQL->Text(), token));
    txtSQL->SetSelStart(0);
    txtSQL->SetSelLength(txtSQL->TextLength());
    KillFix = false;
    FixText(true, true, 2);
}

void frmSQL::txtSQL_Validate(bool &Cancel)
{
    Cancel = TabPressed && m_focusLeavesByTab;
    TabPressed = false;
}

void frmSQL::mnuUndo()
{
    KillFix = true;
    const QString current = txtSQL->Text();
    // One Undo takes back one change of the text: a snapshot that differs
    // from what is shown only in its colours (the colouring records the text
    // after a large change) is passed over.
    while (const auto entry = history().GetUndo()) {
        const ScrollKeeper scroll(txtSQL);
        txtSQL->SetTextRTF(entry->Key);
        txtSQL->SetSelStart(entry->Format.toLongLong());
        txtSQL->SetSelLength(entry->Symbol.toLongLong());
        scroll.restore();
        // The restored text is already coloured.
        m_fixedLength = txtSQL->TextLength();
        if (m_fixedLength != current.size() || txtSQL->Text() != current)
            break;
    }
    KillFix = false;
}
