// The rich text box's RTF: the document read into runs and written from them.
#include "platform/controls/RichTextBox.h"

#include "platform/controls/RtfReader.h"
#include "platform/controls/RtfWriter.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ctl {

namespace {

// Size the prefix names when the box's font has no point size.
constexpr int FallbackHalfPoints = 20;

QString firstFamily(const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// Colour table of a write: numbers are looked up by colour, first entry wins.
class ColorTable {
public:
    explicit ColorTable(QList<QColor> colors) : m_colors(std::move(colors))
    {
        for (int i = 0; i < m_colors.size(); ++i) {
            if (!m_index.contains(m_colors.at(i).rgb()))
                m_index.insert(m_colors.at(i).rgb(), i);
        }
    }
    int indexOf(const QColor &color)
    {
        const QRgb rgb = color.rgb();
        const auto it = m_index.constFind(rgb);
        if (it != m_index.constEnd())
            return *it;
        m_colors.append(color);
        m_index.insert(rgb, int(m_colors.size() - 1));
        return int(m_colors.size() - 1);
    }
    const QList<QColor> &colors() const { return m_colors; }

private:
    QList<QColor> m_colors;
    QHash<QRgb, int> m_index;
};

} // namespace

int RichTextBox::defaultHalfPoints() const
{
    const qreal points = font().pointSizeF();
    return points > 0 ? int(std::lround(points * 2)) : FallbackHalfPoints;
}

namespace {

// Turns the document's character formats into RTF formats against one
// write's colour and font tables.
class FormatConverter {
public:
    FormatConverter(QList<QColor> known, const QColor &foreColor, const QString &defaultFamily, int defaultSize,
                    int colorIndexProperty)
        : m_colors(std::move(known)), m_initialColors(m_colors.colors().size()), m_foreColor(foreColor),
          m_defaultFamily(defaultFamily), m_defaultSize(defaultSize), m_colorIndexProperty(colorIndexProperty)
    {
        m_fonts.append({0, defaultFamily});
    }
    RtfCharFormat convert(const QTextCharFormat &f, int formatIndex)
    {
        const auto it = m_converted.constFind(formatIndex);
        if (it != m_converted.constEnd())
            return *it;
        RtfCharFormat r;
        if (f.hasProperty(QTextFormat::ForegroundBrush)) {
            const QColor color = f.foreground().color();
            const int index = f.intProperty(m_colorIndexProperty);
            const bool keeps = f.hasProperty(m_colorIndexProperty) && index >= 0
                               && index < m_colors.colors().size()
                               && m_colors.colors().at(index).rgb() == color.rgb();
            r.color = keeps ? index : m_colors.indexOf(color);
        } else {
            r.color = m_colors.indexOf(m_foreColor);
        }
        r.font = fontNumber(firstFamily(f));
        if (f.hasProperty(QTextFormat::FontPointSize)) {
            const int hp = int(std::lround(f.fontPointSize() * 2));
            r.halfPoints = hp == m_defaultSize ? 0 : hp;
        }
        r.bold = f.fontWeight() > QFont::Medium;
        r.italic = f.fontItalic();
        r.underline = f.fontUnderline();
        m_converted.insert(formatIndex, r);
        return r;
    }
    RtfCharFormat fragment(const QTextFragment &fragment)
    {
        const int index = fragment.charFormatIndex();
        const auto it = m_converted.constFind(index);
        return it != m_converted.constEnd() ? *it : convert(fragment.charFormat(), index);
    }
    // The tables as they were given: nothing met so far added to them.
    bool tablesAsGiven() const { return m_colors.colors().size() == m_initialColors && m_fonts.size() == 1; }
    const QList<QColor> &colors() const { return m_colors.colors(); }
    const QList<std::pair<int, QString>> &fonts() const { return m_fonts; }

private:
    int fontNumber(const QString &family)
    {
        if (family.isEmpty() || family.compare(m_defaultFamily, Qt::CaseInsensitive) == 0)
            return 0;
        for (const auto &[number, name] : m_fonts) {
            if (name.compare(family, Qt::CaseInsensitive) == 0)
                return number;
        }
        const int number = int(m_fonts.size());
        m_fonts.append({number, family});
        return number;
    }

    ColorTable m_colors;
    qsizetype m_initialColors;
    QColor m_foreColor;
    QString m_defaultFamily;
    int m_defaultSize;
    int m_colorIndexProperty;
    QList<std::pair<int, QString>> m_fonts;
    QHash<qint64, RtfCharFormat> m_converted; // by the format's index in the document
};

// A paragraph's RTF as the last whole-document write produced it, kept with
// the paragraph until the document reports a change in it: most of a long
// text is the same from one snapshot to the next.
struct BlockRtf : QTextBlockUserData {
    size_t tables = 0;             // the tables and defaults it was written with
    RtfCharFormat enteringWriter;  // the writer's format before the paragraph
    RtfCharFormat enteringLast;    // the format of the run before it
    RtfCharFormat exitingWriter;
    RtfCharFormat exitingLast;
    QString rtf;
};

} // namespace

QList<QColor> RichTextBox::knownColors() const
{
    // Entries left "auto" by the RTF read are written as the default colour.
    QList<QColor> known = m_colorTable;
    for (QColor &c : known) {
        if (!c.isValid())
            c = m_foreColor;
    }
    if (known.isEmpty())
        known.append(m_foreColor);
    return known;
}

RtfDocument RichTextBox::documentRange(int from, int to, int runsTo,
                                         const std::function<bool(int)> &onColor, bool scanTail) const
{
    if (runsTo < 0)
        runsTo = to;
    const QTextDocument *doc = document();
    FormatConverter converter(knownColors(), m_foreColor, font().family(), defaultHalfPoints(), ColorIndexProperty);
    RtfDocument out;
    auto convert = [&](const QTextCharFormat &f, int formatIndex) { return converter.convert(f, formatIndex); };
    auto convertFragment = [&](const QTextFragment &fragment) { return converter.fragment(fragment); };

    RtfCharFormat lastFormat;
    bool haveLast = false;
    bool stopped = false;
    auto seen = [&](const RtfCharFormat &format) {
        lastFormat = format;
        haveLast = true;
        if (onColor && onColor(format.color < 0 ? 0 : format.color))
            stopped = true;
    };
    auto append = [&](QStringView text, const RtfCharFormat &format) {
        if (text.isEmpty())
            return;
        seen(format);
        if (!out.runs.isEmpty() && out.runs.last().format == format)
            out.runs.last().text += text;
        else
            out.runs.append(RtfRun{text.toString(), format});
    };

    QTextBlock block = doc->findBlock(from);
    for (; block.isValid() && !stopped; block = block.next()) {
        const int blockPosition = block.position();
        if (blockPosition > to || blockPosition >= runsTo)
            break;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int position = fragment.position();
            const int start = std::max(position, from);
            const int end = std::min(position + fragment.length(), to);
            if (start >= end)
                continue;
            const QString text = fragment.text();
            append(QStringView(text).mid(start - position, end - start), convertFragment(fragment));
        }
        const int breakPos = blockPosition + block.length() - 1;
        if (block.next().isValid() && breakPos >= from && breakPos < to) {
            const RtfCharFormat format = haveLast ? lastFormat
                                                  : convert(block.charFormat(), -1 - block.blockNumber());
            append(u"\n", format);
        }
    }
    // Past runsTo (which then means "to" is the document's end) only the
    // formats count: no positions, no text.
    for (; scanTail && runsTo < to && block.isValid() && !stopped; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd() && !stopped; ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.length() > 0)
                seen(convertFragment(fragment));
        }
        if (!stopped && block.next().isValid())
            seen(haveLast ? lastFormat : convert(block.charFormat(), -1 - block.blockNumber()));
    }
    out.colors = converter.colors();
    out.fonts = converter.fonts();
    return out;
}

QString RichTextBox::writeRange(int from, int to, bool wholeDocument) const
{
    return RtfWriter::write(documentRange(from, to), defaultHalfPoints(),
                            wholeDocument ? RtfWriter::Extent::WholeDocument : RtfWriter::Extent::Part);
}

void RichTextBox::insertDocument(QTextCursor &cursor, const RtfDocument &doc, bool wholeDocument)
{
    // Colour numbers of the document -> numbers of the box's table.
    QList<int> colorMap;
    if (wholeDocument) {
        m_colorTable = doc.colors;
        for (int i = 0; i < doc.colors.size(); ++i)
            colorMap.append(i);
    } else {
        for (int i = 0; i < doc.colors.size(); ++i) {
            const QColor color = doc.colors.at(i);
            int mapped = -1;
            if (i < m_colorTable.size() && m_colorTable.at(i) == color)
                mapped = i;
            else
                mapped = int(m_colorTable.indexOf(color));
            if (mapped < 0) {
                m_colorTable.append(color);
                mapped = int(m_colorTable.size() - 1);
            }
            colorMap.append(mapped);
        }
    }

    const QString defaultFamily = font().family();
    const int defaultSize = defaultHalfPoints();
    QHash<RtfCharFormat, QTextCharFormat> formats;
    auto formatFor = [&](const RtfCharFormat &r) {
        const auto it = formats.constFind(r);
        if (it != formats.constEnd())
            return *it;
        QTextCharFormat f;
        if (r.color >= 0 && r.color < colorMap.size()) {
            const int index = colorMap.at(r.color);
            const QColor color = m_colorTable.at(index);
            if (color.isValid()) {
                f.setForeground(color);
                f.setProperty(ColorIndexProperty, index);
            }
        }
        const QString family = doc.fontName(r.font);
        if (!family.isEmpty() && family.compare(defaultFamily, Qt::CaseInsensitive) != 0)
            f.setFontFamilies(QStringList{family});
        if (r.halfPoints > 0 && r.halfPoints != defaultSize)
            f.setFontPointSize(r.halfPoints / 2.0);
        // Only what differs from the default: fewer properties, faster layout.
        if (r.bold)
            f.setFontWeight(QFont::Bold);
        if (r.italic)
            f.setFontItalic(true);
        if (r.underline)
            f.setFontUnderline(true);
        formats.insert(r, f);
        return f;
    };

    const qsizetype count = doc.runs.size();
    for (qsizetype i = 0; i < count; ++i) {
        const RtfRun &run = doc.runs.at(i);
        if (i == count - 1 && wholeDocument && doc.endsWithParagraph)
            cursor.insertText(run.text.chopped(1), formatFor(run.format));
        else
            cursor.insertText(run.text, formatFor(run.format));
    }
}

// What TextRTF last wrote: the whole text, and for each paragraph where its
// RTF ends (counted from the body's start) and the writer's state behind it.
struct RichTextBox::RtfSnapshot {
    bool valid = false;
    size_t tables = 0;
    QString rtf;
    qsizetype bodyStart = 0;
    std::vector<qsizetype> ends;
    std::vector<RtfCharFormat> exitingWriter;
    std::vector<RtfCharFormat> exitingLast;
    // Paragraphs changed since, counted from the start and from the end.
    int changedFrom = 0;
    int unchangedAtEnd = 0;
    void changed(int first, int fromEnd)
    {
        changedFrom = std::min(changedFrom, first);
        unchangedAtEnd = std::min(unchangedAtEnd, fromEnd);
    }
};

QString RichTextBox::TextRTF() const
{
    // Each paragraph's RTF is kept with the paragraph (see watchDocument),
    // and the paragraphs before and behind the changes since the last call
    // are copied from what it wrote, so that a long text costs little more
    // than copying it out again. A paragraph is written afresh when it
    // changed, when the tables or the defaults changed, or when the text
    // before it ends in another format.
    QTextDocument *doc = document();
    const QList<QColor> known = knownColors();
    const QString defaultFamily = font().family();
    const int defaultSize = defaultHalfPoints();
    size_t tables = qHashMulti(0, defaultFamily, defaultSize, m_foreColor.rgba());
    for (const QColor &c : known)
        tables = qHashMulti(tables, c.rgba());
    FormatConverter converter(known, m_foreColor, defaultFamily, defaultSize, ColorIndexProperty);

    RtfSnapshot &last = *m_rtfSnapshot;
    const int count = doc->blockCount();
    const int oldCount = int(last.ends.size());
    const bool reuse = last.valid && last.tables == tables && oldCount > 0;
    if (reuse && last.changedFrom >= count && last.unchangedAtEnd >= count && oldCount == count)
        return last.rtf;
    // Paragraphs copied from the start, and at most from the end.
    const int prefix = reuse ? std::clamp(last.changedFrom, 0, std::min(count, oldCount) - 1) : 0;
    int suffix = reuse ? std::clamp(last.unchangedAtEnd, 0, std::min(count - prefix - 1, oldCount - prefix - 1)) : 0;

    // Written after the header of the tables as given, which they stay
    // unless a colour or font turns up that they lack (see the end).
    RtfDocument given;
    given.colors = known;
    given.fonts = {{0, defaultFamily}};
    QString body;
    body.reserve(last.rtf.size() + 1024);
    RtfWriter::appendHeader(body, given, defaultSize);
    const qsizetype bodyStart = body.size();
    RtfWriter::State state(defaultSize);
    RtfCharFormat lastFormat;
    bool haveLast = false;
    std::vector<qsizetype> ends;
    std::vector<RtfCharFormat> exitingWriter;
    std::vector<RtfCharFormat> exitingLast;
    ends.reserve(size_t(count));
    exitingWriter.reserve(size_t(count));
    exitingLast.reserve(size_t(count));
    if (prefix > 0) {
        body += QStringView(last.rtf).mid(last.bodyStart, last.ends[size_t(prefix - 1)]);
        ends.assign(last.ends.begin(), last.ends.begin() + prefix);
        exitingWriter.assign(last.exitingWriter.begin(), last.exitingWriter.begin() + prefix);
        exitingLast.assign(last.exitingLast.begin(), last.exitingLast.begin() + prefix);
        state.current = exitingWriter.back();
        state.first = false;
        lastFormat = exitingLast.back();
        haveLast = true;
    }

    QList<RtfRun> runs;
    int number = prefix;
    for (QTextBlock block = doc->findBlockByNumber(prefix); block.isValid(); block = block.next(), ++number) {
        // The rest as it was written, when it was entered in the same state.
        if (suffix > 0 && number == count - suffix) {
            const size_t before = size_t(oldCount - suffix - 1);
            if (last.exitingWriter[before] == state.current && last.exitingLast[before] == lastFormat)
                break;
            --suffix;
        }
        const bool lastBlock = !block.next().isValid();
        // Only between paragraphs of the tables given: the first one always
        // names its colour, and a colour or font met on the way renumbers.
        const bool keepable = !lastBlock && !state.first && haveLast && converter.tablesAsGiven();
        auto *kept = keepable ? static_cast<BlockRtf *>(block.userData()) : nullptr;
        if (kept && kept->tables == tables && kept->enteringWriter == state.current
            && kept->enteringLast == lastFormat) {
            body += kept->rtf;
            state.current = kept->exitingWriter;
            lastFormat = kept->exitingLast;
        } else {
            const RtfCharFormat enteringWriter = state.current;
            const RtfCharFormat enteringLast = lastFormat;
            runs.clear();
            const QString text = block.text();
            const int blockPosition = block.position();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.length() <= 0)
                    continue;
                const RtfCharFormat format = converter.fragment(fragment);
                const QStringView piece =
                    QStringView(text).mid(fragment.position() - blockPosition, fragment.length());
                if (!runs.isEmpty() && runs.last().format == format)
                    runs.last().text += piece;
                else
                    runs.append(RtfRun{piece.toString(), format});
                lastFormat = format;
                haveLast = true;
            }
            if (!lastBlock) {
                const RtfCharFormat format =
                    haveLast ? lastFormat : converter.convert(block.charFormat(), -1 - block.blockNumber());
                if (!runs.isEmpty() && runs.last().format == format)
                    runs.last().text += QLatin1Char('\n');
                else
                    runs.append(RtfRun{QStringLiteral("\n"), format});
                lastFormat = format;
                haveLast = true;
            }
            const qsizetype start = body.size();
            for (const RtfRun &run : std::as_const(runs))
                RtfWriter::appendRun(body, run, state);
            if (keepable && converter.tablesAsGiven()) {
                auto *entry = new BlockRtf;
                entry->tables = tables;
                entry->enteringWriter = enteringWriter;
                entry->enteringLast = enteringLast;
                entry->exitingWriter = state.current;
                entry->exitingLast = lastFormat;
                entry->rtf = body.mid(start);
                block.setUserData(entry);
            }
        }
        ends.push_back(body.size() - bodyStart);
        exitingWriter.push_back(state.current);
        exitingLast.push_back(lastFormat);
    }
    if (number < count) {
        // The unchanged paragraphs at the end, moved by what changed before them.
        const size_t from = size_t(oldCount - suffix);
        const qsizetype oldStart = last.ends[from - 1];
        const qsizetype shift = body.size() - bodyStart - oldStart;
        body += QStringView(last.rtf).mid(last.bodyStart + oldStart, last.ends.back() - oldStart);
        for (size_t i = from; i < size_t(oldCount); ++i) {
            ends.push_back(last.ends[i] + shift);
            exitingWriter.push_back(last.exitingWriter[i]);
            exitingLast.push_back(last.exitingLast[i]);
        }
        state.current = exitingWriter.back();
        state.first = false;
    }
    if (reuse && !converter.tablesAsGiven()) {
        // A colour or font the tables lacked renumbers what was copied.
        last.valid = false;
        return TextRTF();
    }
    RtfWriter::appendEnd(body, state, RtfWriter::Extent::WholeDocument);
    QString out = body;
    if (!converter.tablesAsGiven()) {
        RtfDocument tablesOnly;
        tablesOnly.colors = converter.colors();
        tablesOnly.fonts = converter.fonts();
        out.clear();
        RtfWriter::appendHeader(out, tablesOnly, defaultSize);
        out += QStringView(body).mid(bodyStart);
    }

    last.valid = converter.tablesAsGiven();
    last.tables = tables;
    last.rtf = out;
    last.bodyStart = out.size() - (body.size() - bodyStart);
    last.ends = std::move(ends);
    last.exitingWriter = std::move(exitingWriter);
    last.exitingLast = std::move(exitingLast);
    last.changedFrom = INT_MAX;
    last.unchangedAtEnd = INT_MAX;
    return out;
}

void RichTextBox::watchDocument()
{
    // A change of text or format drops the kept RTF of the paragraphs it
    // touched (a paragraph joined to the one before counts from there).
    // Called once for each document the box shows.
    QTextDocument *doc = document();
    m_rtfSnapshot = std::make_shared<RtfSnapshot>();
    connect(doc, &QTextDocument::contentsChange, this,
            [doc, snapshot = m_rtfSnapshot](int position, int, int charsAdded) {
                QTextBlock block = doc->findBlock(std::max(0, position));
                if (block.isValid() && block.previous().isValid())
                    block = block.previous();
                QTextBlock lastChanged = doc->findBlock(position + charsAdded);
                if (!lastChanged.isValid())
                    lastChanged = doc->lastBlock();
                snapshot->changed(block.isValid() ? block.blockNumber() : 0,
                                  doc->blockCount() - 1 - lastChanged.blockNumber());
                for (; block.isValid() && block.position() <= position + charsAdded; block = block.next())
                    block.setUserData(nullptr);
            });
}

QString RichTextBox::TextRTFHead() const
{
    const QTextDocument *doc = document();
    const QTextBlock first = doc->firstBlock();
    // The first paragraph with its break, so that line 2 ends as in TextRTF.
    const int runsTo = first.next().isValid() ? first.position() + first.length() : -1;
    // The rest of the document can only add colours and fonts to the tables
    // when one of the document's formats has a colour or font they lack.
    QList<QColor> known = m_colorTable;
    for (QColor &c : known)
        if (!c.isValid())
            c = m_foreColor;
    bool tailMatters = false;
    const QString defaultFamily = font().family();
    for (const QTextFormat &format : doc->allFormats()) {
        if (!format.isCharFormat())
            continue;
        const QTextCharFormat f = format.toCharFormat();
        const QColor color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : m_foreColor;
        const QString family = firstFamily(f);
        const bool knownColor = std::any_of(known.cbegin(), known.cend(),
                                            [&](const QColor &c) { return c.rgb() == color.rgb(); });
        if (!knownColor || !(family.isEmpty() || family.compare(defaultFamily, Qt::CaseInsensitive) == 0)) {
            tailMatters = true;
            break;
        }
    }
    const QString rtf = RtfWriter::write(documentRange(0, doc->characterCount() - 1, runsTo, {}, tailMatters),
                                         defaultHalfPoints(), RtfWriter::Extent::WholeDocument);
    qsizetype cut = -1;
    for (int line = 0; line < 3; ++line) {
        cut = rtf.indexOf(QLatin1String("\r\n"), cut + 1);
        if (cut < 0)
            return rtf;
        if (line < 2)
            ++cut;
    }
    return rtf.left(cut);
}

bool RichTextBox::UsesColorNumber(const std::function<bool(int)> &wanted) const
{
    bool found = false;
    documentRange(0, document()->characterCount() - 1, 0, [&](int number) { return found = wanted(number); });
    // An empty document still names colour 0.
    return found || (TextLength() == 0 && wanted(0));
}

void RichTextBox::SetTextRTF(const QString &rtf)
{
    const RtfDocument doc = RtfReader::read(rtf);
    writeByProgram([&] {
        // The content is built in a document not shown yet and then shown:
        // its layout takes the new paragraphs as they come into view.
        QTextDocument *old = document();
        QTextDocument *fresh = newDocument();
        fresh->setUndoRedoEnabled(false);
        QTextCursor c(fresh);
        c.beginEditBlock();
        if (RtfReader::looksLikeRtf(rtf))
            insertDocument(c, doc, true);
        else
            c.insertText(doc.plainText());
        c.endEditBlock();
        fresh->setUndoRedoEnabled(m_ownUndo);
        // The old document may still be in use further up the stack (a Change
        // handler running inside the box's own event handling): delete it later.
        if (old->parent() == this) {
            old->setParent(nullptr);
            old->deleteLater();
        }
        setDocument(fresh);
        watchDocument();
        setTextCursor(QTextCursor(fresh));
        // The new document announces no change of its own once shown: the
        // text edit would keep showing the old one's pixels until something
        // else repaints it.
        viewport()->update();
    });
}

QString RichTextBox::SelRTF() const
{
    const QTextCursor c = textCursor();
    return writeRange(c.selectionStart(), c.selectionEnd(), false);
}

namespace {

// What a run looks like on screen, whatever the numbers of its tables.
struct SeenFormat {
    QRgb color;
    QString family; // empty for the box's own
    int halfPoints; // 0 for the box's own
    bool bold;
    bool italic;
    bool underline;
    bool operator==(const SeenFormat &) const = default;
};

// The runs as (text, look) pairs, neighbours of the same look joined.
using SeenRuns = QList<std::pair<QString, SeenFormat>>;

SeenRuns seenRuns(const RtfDocument &doc, const QColor &foreColor, const QString &defaultFamily, int defaultSize)
{
    SeenRuns out;
    for (const RtfRun &run : doc.runs) {
        if (run.text.isEmpty())
            continue;
        const QColor color = run.format.color >= 0 && run.format.color < doc.colors.size()
                                     && doc.colors.at(run.format.color).isValid()
                                 ? doc.colors.at(run.format.color)
                                 : foreColor;
        QString family = doc.fontName(run.format.font);
        if (family.compare(defaultFamily, Qt::CaseInsensitive) == 0)
            family.clear();
        const int halfPoints = run.format.halfPoints == defaultSize ? 0 : run.format.halfPoints;
        const SeenFormat seen{color.rgb(), family.toLower(), std::max(0, halfPoints), run.format.bold,
                              run.format.italic, run.format.underline};
        if (!out.isEmpty() && out.last().second == seen)
            out.last().first += run.text;
        else
            out.append({run.text, seen});
    }
    return out;
}

} // namespace

bool RichTextBox::selectionLooksLike(const RtfDocument &doc) const
{
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return doc.runs.isEmpty();
    const QString family = font().family();
    const int size = defaultHalfPoints();
    return seenRuns(documentRange(c.selectionStart(), c.selectionEnd()), m_foreColor, family, size)
           == seenRuns(doc, m_foreColor, family, size);
}

void RichTextBox::SetSelRTF(const QString &rtf)
{
    const RtfDocument doc = RtfReader::read(rtf);
    // A selection that already shows the same text the same way is left as
    // it is: in a long text every rewrite costs a pass of the layout.
    if (RtfReader::looksLikeRtf(rtf) && selectionLooksLike(doc)) {
        writeByProgram([&] {
            QTextCursor c = textCursor();
            c.setPosition(c.selectionEnd());
            setTextCursor(c);
        });
        return;
    }
    writeByProgram([&] {
        QTextCursor c = textCursor();
        c.beginEditBlock();
        c.removeSelectedText();
        if (RtfReader::looksLikeRtf(rtf))
            insertDocument(c, doc, false);
        else
            c.insertText(doc.plainText());
        c.endEditBlock();
        setTextCursor(c);
    });
}

} // namespace ctl
