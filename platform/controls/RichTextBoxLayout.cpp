#include "platform/controls/RichTextBoxLayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace ctl {

namespace {

// Paragraphs an edit lays out at once; beyond this (a new text, a paste of
// many lines) they are laid out when they are shown.
constexpr int kLayOutAtOnce = 32;

} // namespace

void useRichTextBoxLayout(QTextDocument *document)
{
    document->setDocumentLayout(new RichTextBoxLayout(document));
}

RichTextBoxLayout::RichTextBoxLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document)
{
    m_settings = currentSettings();
}

RichTextBoxLayout::Settings RichTextBoxLayout::currentSettings() const
{
    const QTextDocument *doc = document();
    Settings s;
    s.font = doc->defaultFont();
    s.option = doc->defaultTextOption();
    s.margin = doc->documentMargin();
    const qreal textWidth = doc->textWidth();
    s.width = s.option.wrapMode() == QTextOption::NoWrap || textWidth <= 0
                  ? qreal(INT_MAX)
                  : std::max<qreal>(1, textWidth - 2 * s.margin);
    return s;
}

qreal RichTextBoxLayout::estimatedHeight() const
{
    if (m_lineHeight < 0) {
        // The height a line of the default font takes, as a paragraph's
        // layout measures it.
        QTextLayout probe(QStringLiteral("x"), m_settings.font);
        probe.setTextOption(m_settings.option);
        probe.beginLayout();
        QTextLine line = probe.createLine();
        line.setLineWidth(m_settings.width);
        probe.endLayout();
        m_lineHeight = line.height();
    }
    return m_lineHeight;
}

void RichTextBoxLayout::resetAll()
{
    QTextDocument *doc = document();
    m_settings = currentSettings();
    m_lineHeight = -1;
    m_heights.assign(size_t(doc->blockCount()), estimatedHeight());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        b.clearLayout();
    m_width = 0;
    m_topsDirty = true;
}

void RichTextBoxLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int count = doc->blockCount();
    const bool wholeDocument = from == 0 && charsRemoved == 0 && charsAdded >= doc->characterCount()
                               && m_heights.size() == size_t(count);
    if (wholeDocument) {
        // A new page width, font or text option: the text is the same.
        if (currentSettings() == m_settings)
            return;
        resetAll();
    } else {
        QTextBlock first = doc->findBlock(from);
        QTextBlock last = doc->findBlock(from + charsAdded);
        if (!first.isValid())
            first = doc->lastBlock();
        if (!last.isValid())
            last = doc->lastBlock();
        const int firstNumber = first.blockNumber();
        const int changed = last.blockNumber() - firstNumber + 1;
        const long long before = changed - (count - static_cast<long long>(m_heights.size()));
        if (before < 1 || firstNumber + before > static_cast<long long>(m_heights.size())) {
            resetAll();
        } else {
            const qreal estimate = estimatedHeight();
            const auto at = m_heights.begin() + firstNumber;
            m_heights.erase(at, at + before);
            m_heights.insert(m_heights.begin() + firstNumber, size_t(changed), estimate);
            if (changed != before)
                m_topsDirty = true;
            QTextBlock b = first;
            for (int i = 0; i < changed && b.isValid(); ++i, b = b.next()) {
                b.clearLayout();
                if (changed <= kLayOutAtOnce)
                    layOut(b);
                else if (m_heights[size_t(firstNumber + i)] != estimate)
                    m_topsDirty = true;
            }
        }
    }
    updateTops();
    const QTextBlock first = doc->findBlock(from);
    const qreal top = first.isValid() ? m_tops[size_t(first.blockNumber())] : 0;
    emit update(QRectF(0, top, 1e9, 1e9));
    announceSize();
}

void RichTextBoxLayout::layOut(const QTextBlock &block) const
{
    QTextLayout *tl = block.layout();
    QTextOption option = m_settings.option;
    option.setTextDirection(block.textDirection());
    tl->setTextOption(option);
    qreal height = 0;
    qreal width = 0;
    tl->beginLayout();
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(m_settings.width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    tl->endLayout();
    const size_t n = size_t(block.blockNumber());
    if (n < m_heights.size() && m_heights[n] != height) {
        m_heights[n] = height;
        m_topsDirty = true;
    }
    if (width > m_width)
        m_width = width;
}

void RichTextBoxLayout::updateTops() const
{
    if (!m_topsDirty && m_tops.size() == m_heights.size())
        return;
    m_tops.resize(m_heights.size());
    qreal y = m_settings.margin;
    for (size_t i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = y;
        y += m_heights[i];
    }
    m_topsDirty = false;
}

qreal RichTextBoxLayout::place(const QTextBlock &block) const
{
    QTextLayout *tl = block.layout();
    if (tl->lineCount() == 0)
        layOut(block);
    updateTops();
    const size_t n = size_t(block.blockNumber());
    const qreal top = n < m_tops.size() ? m_tops[n] : m_settings.margin;
    tl->setPosition(QPointF(m_settings.margin, top));
    return top;
}

int RichTextBoxLayout::blockNumberAt(qreal y) const
{
    updateTops();
    if (m_tops.empty())
        return 0;
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return std::max(0, int(it - m_tops.begin()) - 1);
}

qreal RichTextBoxLayout::contentBottom() const
{
    updateTops();
    return m_tops.empty() ? m_settings.margin : m_tops.back() + m_heights.back();
}

QSizeF RichTextBoxLayout::documentSize() const
{
    return QSizeF(m_width + 2 * m_settings.margin, contentBottom() + m_settings.margin);
}

void RichTextBoxLayout::announceSize() const
{
    const QSizeF size = documentSize();
    if (size == m_announcedSize)
        return;
    m_announcedSize = size;
    emit const_cast<RichTextBoxLayout *>(this)->documentSizeChanged(size);
}

QRectF RichTextBoxLayout::frameBoundingRect(QTextFrame *) const
{
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF RichTextBoxLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return QRectF();
    const qreal top = place(block);
    const QTextLayout *tl = block.layout();
    qreal width = 0;
    for (int i = 0; i < tl->lineCount(); ++i)
        width = std::max(width, tl->lineAt(i).naturalTextWidth());
    if (!m_sizeQueued && documentSize() != m_announcedSize) {
        // Laying a paragraph out for the first time can widen the text or
        // change its height: the scroll bars learn it once the caller is done.
        m_sizeQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_sizeQueued = false;
            announceSize();
        });
    }
    return QRectF(m_settings.margin, top, width, m_heights[size_t(block.blockNumber())]);
}

int RichTextBoxLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const QTextDocument *doc = document();
    updateTops();
    const bool above = point.y() < m_settings.margin;
    const bool below = point.y() >= contentBottom();
    if (accuracy == Qt::ExactHit && (above || below))
        return -1;
    const QTextBlock block = doc->findBlockByNumber(blockNumberAt(point.y()));
    blockBoundingRect(block);
    const QTextLayout *tl = block.layout();
    const QPointF p = point - tl->position();
    QTextLine line;
    for (int i = 0; i < tl->lineCount(); ++i) {
        line = tl->lineAt(i);
        if (p.y() < line.y() + line.height())
            break;
    }
    if (!line.isValid())
        return block.position();
    if (accuracy == Qt::ExactHit && (p.x() < line.x() || p.x() > line.x() + line.naturalTextWidth()))
        return -1;
    return block.position() + line.xToCursor(p.x());
}

void RichTextBoxLayout::draw(QPainter *painter, const PaintContext &context)
{
    const QTextDocument *doc = document();
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(0, 0, 1e9, 1e9);
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock block = doc->findBlockByNumber(blockNumberAt(clip.top())); block.isValid(); block = block.next()) {
        const qreal top = place(block);
        if (top > clip.bottom())
            break;
        QTextLayout *tl = block.layout();
        const int position = block.position();
        const int length = block.length();
        // The selections as ranges of this paragraph, as the plain text
        // editor draws them.
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &range : context.selections) {
            const int start = range.cursor.selectionStart() - position;
            const int end = range.cursor.selectionEnd() - position;
            if (start < length && end > 0 && end > start) {
                selections.append({start, end - start, range.format});
            } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
                       && block.contains(range.cursor.position())) {
                const QTextLine l = tl->lineForTextPosition(range.cursor.position() - position);
                QTextLayout::FormatRange o{l.textStart(), l.textLength(), range.format};
                if (o.start + o.length == length - 1)
                    ++o.length;
                selections.append(o);
            }
        }
        tl->draw(painter, QPointF(0, 0), selections, clip);
        if (context.cursorPosition >= position && context.cursorPosition < position + length)
            tl->drawCursor(painter, QPointF(0, 0), context.cursorPosition - position, m_cursorWidth);
    }
    painter->restore();
}

} // namespace ctl
