#include "platform/controls/RichTextBox.h"

#include "platform/controls/RichTextBoxLayout.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"

#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace ctl {

namespace {

// Default tab stops every half inch, as rich text boxes have them.
constexpr double DefaultTabStopTwips = 720;

QString normalizedLineBreaks(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QChar::LineSeparator, QLatin1Char('\n'));
    out.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return out;
}

void checkNotNegative(long long value, const char *property)
{
    if (value < 0)
        throw rt::Error(rt::ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"),
                        QString::fromLatin1(property));
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setDocument(newDocument());
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setContextMenuPolicy(Qt::NoContextMenu);
    setTabChangesFocus(false);
    setTabStopDistance(DefaultTabStopTwips * logicalDpiX() / rt::TwipsPerInch);
    m_foreColor = palette().color(QPalette::Text);
    connect(this, &QTextEdit::textChanged, this, &RichTextBox::onContentsChanged);
    watchDocument();
}

RichTextBox::~RichTextBox() = default;

QTextDocument *RichTextBox::newDocument()
{
    const QTextDocument *old = document();
    auto *fresh = new QTextDocument(this);
    fresh->setDefaultFont(font());
    fresh->setDefaultTextOption(old->defaultTextOption());
    fresh->setDocumentMargin(old->documentMargin());
    useRichTextBoxLayout(fresh);
    return fresh;
}

namespace {

// Counts a nesting depth for the life of a scope, also when it is left by an error.
class DepthScope {
public:
    explicit DepthScope(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope &) = delete;
    DepthScope &operator=(const DepthScope &) = delete;

private:
    int &m_depth;
};

} // namespace

void RichTextBox::writeByProgram(const std::function<void()> &write, bool raiseChange)
{
    if (m_silent == 0 && m_announcing == 0) {
        DepthScope announcing(m_announcing);
        emit ProgramWrite();
    }
    {
        DepthScope scope(m_silent);
        write();
    }
    if (raiseChange)
        emit Change();
}

void RichTextBox::editByUser(const std::function<void()> &edit)
{
    {
        DepthScope scope(m_userEdit);
        edit();
    }
    if (m_userEdit == 0 && m_pendingChange) {
        m_pendingChange = false;
        emit Change();
    }
}

void RichTextBox::onContentsChanged()
{
    if (m_silent > 0)
        return;
    if (m_userEdit > 0) {
        m_pendingChange = true;
        return;
    }
    emit Change();
}

// --- positions -------------------------------------------------------------

long long RichTextBox::crlfFromDoc(int docPos) const
{
    const QTextDocument *doc = document();
    docPos = std::clamp(docPos, 0, doc->characterCount() - 1);
    return docPos + doc->findBlock(docPos).blockNumber();
}

int RichTextBox::docFromCrlf(long long pos, bool startOfSelection) const
{
    const QTextDocument *doc = document();
    if (pos <= 0)
        return 0;
    // Largest block k whose first character lies at or before pos, where
    // block k starts at its document position plus k (one LF per break).
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + static_cast<long long>(mid) <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const long long offset = pos - (block.position() + static_cast<long long>(lo));
    const int textLength = block.length() - 1;
    if (offset <= textLength)
        return block.position() + int(offset);
    // Past the line's text: between CR and LF, or past the end of the text.
    if (startOfSelection && block.next().isValid())
        return block.next().position();
    return block.position() + textLength;
}

long long RichTextBox::TextLength() const
{
    const QTextDocument *doc = document();
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

long long RichTextBox::SelStart() const
{
    return crlfFromDoc(textCursor().selectionStart());
}

void RichTextBox::SetSelStart(long long start)
{
    checkNotNegative(start, "SelStart");
    QTextCursor c = textCursor();
    c.setPosition(docFromCrlf(start, true));
    setTextCursor(c);
}

long long RichTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return crlfFromDoc(c.selectionEnd()) - crlfFromDoc(c.selectionStart());
}

void RichTextBox::SetSelLength(long long length)
{
    checkNotNegative(length, "SelLength");
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    const long long startCrlf = crlfFromDoc(start);
    const int end = std::max(start, docFromCrlf(startCrlf + length, false));
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

long long RichTextBox::GetLineFromChar(long long pos) const
{
    const int docPos = docFromCrlf(std::max(0LL, pos), false);
    return document()->findBlock(docPos).blockNumber();
}

long long RichTextBox::GetFirstVisibleLine() const
{
    return cursorForPosition(QPoint(1, 1)).blockNumber();
}

// --- text ------------------------------------------------------------------

namespace {
// What Qt's documents hold in their text where a frame (a table, say)
// starts and ends; each parts two blocks, as a paragraph's end does.
constexpr char16_t kFrameStart = 0xfdd0;
constexpr char16_t kFrameEnd = 0xfdd1;
} // namespace

QString RichTextBox::Text() const
{
    // The document's characters in one piece, the blocks parted by their
    // separators (a paragraph's, or a frame's start or end), read in one
    // pass: a text of a hundred thousand lines comes back in milliseconds,
    // where a string a block took many times that.
    const QString raw = document()->toRawText();
    QString out;
    out.reserve(int(TextLength()));
    qsizetype from = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw.at(i).unicode();
        if (c != QChar::ParagraphSeparator && c != kFrameStart && c != kFrameEnd && c != QChar::LineSeparator)
            continue;
        out.append(QStringView(raw).mid(from, i - from));
        from = i + 1;
        // A break inside a line stands for a lone LF of the text (a
        // paragraph is CR LF): the text comes back as it was given.
        if (c == QChar::LineSeparator)
            out.append(QLatin1Char('\n'));
        else
            out.append(QLatin1String("\r\n"));
    }
    out.append(QStringView(raw).mid(from));
    return out;
}

void RichTextBox::SetText(const QString &text)
{
    writeByProgram([&] {
        QTextDocument *doc = document();
        doc->setUndoRedoEnabled(false);
        doc->setPlainText(normalizedLineBreaks(text));
        doc->setUndoRedoEnabled(m_ownUndo);
        setTextCursor(QTextCursor(doc));
    });
}

QString RichTextBox::SelText() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void RichTextBox::SetSelText(const QString &text)
{
    writeByProgram([&] {
        QTextCursor c = textCursor();
        c.insertText(normalizedLineBreaks(text));
        setTextCursor(c);
    });
}

// --- formatting of the selection ---------------------------------------------

namespace {

// Format of the first selected character, or the typing format.
QTextCharFormat selectionFormat(const QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return cursor.charFormat();
    QTextCursor first(cursor.document());
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

} // namespace

void RichTextBox::mergeSelectionFormat(const QTextCharFormat &format)
{
    writeByProgram(
        [&] {
            QTextCursor c = textCursor();
            c.mergeCharFormat(format);
            setTextCursor(c);
        },
        false);
}

QColor RichTextBox::SelColor() const
{
    const QTextCharFormat f = selectionFormat(textCursor());
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : m_foreColor;
}

void RichTextBox::SetSelColor(const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    f.setProperty(ColorIndexProperty, -1);
    mergeSelectionFormat(f);
}

bool RichTextBox::SelBold() const
{
    return selectionFormat(textCursor()).fontWeight() > QFont::Medium;
}

void RichTextBox::SetSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(f);
}

bool RichTextBox::SelItalic() const
{
    return selectionFormat(textCursor()).fontItalic();
}

void RichTextBox::SetSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelectionFormat(f);
}

bool RichTextBox::SelUnderline() const
{
    return selectionFormat(textCursor()).fontUnderline();
}

void RichTextBox::SetSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelectionFormat(f);
}

// --- appearance and behaviour ------------------------------------------------

void RichTextBox::SetOwnUndo(bool on)
{
    m_ownUndo = on;
    document()->setUndoRedoEnabled(on);
}

bool RichTextBox::Locked() const
{
    return isReadOnly();
}

void RichTextBox::SetLocked(bool locked)
{
    setReadOnly(locked);
    if (locked)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QColor RichTextBox::BackColor() const
{
    return palette().color(QPalette::Base);
}

void RichTextBox::SetBackColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

QColor RichTextBox::ForeColor() const
{
    return m_foreColor;
}

void RichTextBox::SetForeColor(const QColor &color)
{
    m_foreColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QFont RichTextBox::Font() const
{
    return font();
}

void RichTextBox::SetFont(const QFont &f)
{
    setFont(f);
    document()->setDefaultFont(f);
}

long long RichTextBox::MaxLength() const
{
    return m_maxLength;
}

void RichTextBox::SetMaxLength(long long length)
{
    checkNotNegative(length, "MaxLength");
    m_maxLength = length;
}

int RichTextBox::BorderStyle() const
{
    return m_borderStyle;
}

void RichTextBox::SetBorderStyle(int style)
{
    m_borderStyle = style == 0 ? 0 : 1;
    setFrameShape(m_borderStyle == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

int RichTextBox::ScrollBars() const
{
    return m_scrollBars;
}

void RichTextBox::SetScrollBars(int bars)
{
    m_scrollBars = std::clamp(bars, 0, 3);
    setHorizontalScrollBarPolicy(m_scrollBars & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(m_scrollBars & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void RichTextBox::SelPrint(QPrinter &printer) const
{
    const QTextCursor c = textCursor();
    std::unique_ptr<QTextDocument> printed;
    if (c.hasSelection()) {
        printed = std::make_unique<QTextDocument>();
        printed->setDefaultFont(font());
        QTextCursor(printed.get()).insertFragment(c.selection());
    } else {
        printed.reset(document()->clone());
    }
    printed->print(&printer);
}

void RichTextBox::Refresh()
{
    viewport()->update();
}

} // namespace ctl
