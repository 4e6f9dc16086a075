#pragma once

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextOption>

#include <vector>

namespace ctl {

// The rich text box's document layout: paragraphs one under another, each
// laid out only when it is shown or asked about, and an edit lays out again
// only the paragraphs it touched. The box holds no tables, frames, lists or
// images, so a paragraph's place follows from the heights of those above it;
// one not laid out yet counts its lines as in the default font until it is.
// The general layout walks every paragraph behind an edit, which in a long
// text costs more than the edit itself.
class RichTextBoxLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
    // Read and written by the text control as on Qt's own layout.
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)
    // Tells the text edit that an unwrapped text needs no page width.
    Q_PROPERTY(bool contentHasAlignment READ contentHasAlignment)

public:
    explicit RichTextBoxLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width) { m_cursorWidth = width; }
    bool contentHasAlignment() const { return false; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // What the lines of every paragraph depend on besides its own content.
    struct Settings {
        QFont font;
        QTextOption option;
        qreal width = 0;
        qreal margin = 0;
        bool operator==(const Settings &other) const
        {
            return font == other.font && option.wrapMode() == other.option.wrapMode()
                   && option.tabStopDistance() == other.option.tabStopDistance()
                   && option.tabs() == other.option.tabs() && width == other.width && margin == other.margin;
        }
    };
    Settings currentSettings() const;
    void resetAll();
    qreal estimatedHeight() const;
    // Lays the block out if it is not, keeps its height and puts its layout
    // in place; returns its top.
    qreal place(const QTextBlock &block) const;
    void layOut(const QTextBlock &block) const;
    void updateTops() const;
    // Number of the block whose extent holds y (the first or last beyond).
    int blockNumberAt(qreal y) const;
    qreal contentBottom() const;
    void announceSize() const;

    Settings m_settings;
    int m_cursorWidth = 1;
    mutable std::vector<qreal> m_heights; // by block number
    mutable std::vector<qreal> m_tops;    // by block number, kept from m_heights
    mutable bool m_topsDirty = true;
    mutable qreal m_width = 0;            // widest line laid out so far
    mutable qreal m_lineHeight = -1;      // of the default font, once measured
    mutable QSizeF m_announcedSize;
    mutable bool m_sizeQueued = false;
};

// Gives a document the box's layout (before anything asks for its layout).
void useRichTextBoxLayout(QTextDocument *document);

} // namespace ctl
