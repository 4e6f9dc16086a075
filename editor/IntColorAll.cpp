#include "editor/IntColorAll.h"

#include "editor/ScrollKeeper.h"
#include "frame/clsColorTable.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Strings.h"
#include "session_state/modMain.h"

#include <QFile>
#include <QStringMatcher>

#include <vector>

namespace IntColorAll {

QString gRTFHeader;
QString gRTFPrefix;

namespace {

// While the passes work, each colour switch stands in the text as one
// control character of its own (cell n as U+0001 + n): the user's text holds
// no control character by then (they are escaped first), so a pass that
// looks for or deletes a colour switch never touches what the user typed,
// such as a literal "\cf1 " inside a string. The real control words replace
// the stand-ins at the end.
constexpr char16_t kFirstStandIn = 0x0001;
constexpr int kStandIns = 6;

QString standInOf(const char *key)
{
    const clsColorCell *cell = gColorTable().Item(QString::fromLatin1(key));
    if (!cell || cell->Symbol.isEmpty())
        return QString();
    const int cells = std::min(kStandIns, gColorTable().Count());
    for (int i = 1; i <= cells; ++i)
        if (gColorTable().Item(i) == cell)
            return QString(QChar(char16_t(kFirstStandIn + i - 1)));
    return cell->Symbol;
}

struct Symbols {
    QString d = standInOf("D");
    QString kw = standInOf("KW");
    QString dq = standInOf("DQ");
    QString sq = standInOf("SQ");
    QString c = standInOf("C");
};

// A control character of the user's text as RTF writes it: the reader drops
// bare control characters. \uN keeps quotes and dashes out of the escape,
// so the quote and comment passes do not see it.
void escapeControlCharacters(QString &text)
{
    QString out;
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0x20 || u == '\r' || u == '\n' || u == '\t')
            continue;
        if (out.isEmpty())
            out.reserve(text.size() + 16);
        out += QStringView(text).mid(done, i - done);
        out += QLatin1String("\\u");
        out += QString::number(int(u));
        out += QLatin1Char('?');
        done = i + 1;
    }
    if (done == 0)
        return;
    out += QStringView(text).mid(done);
    text = std::move(out);
}

// Puts the real colour switches in place of their stand-ins.
void restoreSymbols(QString &text)
{
    QString symbols[kStandIns];
    const int cells = std::min(kStandIns, gColorTable().Count());
    for (int i = 0; i < cells; ++i)
        symbols[i] = gColorTable().Item(i + 1)->Symbol;
    qsizetype extra = 0;
    for (QChar c : std::as_const(text))
        if (c.unicode() >= kFirstStandIn && c.unicode() < kFirstStandIn + kStandIns)
            extra += 8;
    QString out;
    out.reserve(text.size() + extra);
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < kFirstStandIn || u >= kFirstStandIn + kStandIns)
            continue;
        out += QStringView(text).mid(done, i - done);
        out += symbols[u - kFirstStandIn];
        done = i + 1;
    }
    out += QStringView(text).mid(done);
    text = std::move(out);
}

// The text with each character folded as a case-insensitive search folds
// it (a surrogate pair as one character), so that a case-sensitive search
// of the folded text finds what a case-insensitive one of the text finds,
// at the same places.
QString foldedCase(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            *to++ = QChar::highSurrogate(folded);
            *to++ = QChar::lowSurrogate(folded);
            ++i;
        } else {
            *to++ = QChar::toCaseFolded(u);
        }
    }
    return out;
}

// The pairs of neighbouring characters of a folded text, hashed into bits.
// A pass only inserts stand-ins between characters and never joins two, so
// a keyword with a pair the text as it came lacks cannot occur in any later
// form of it either, and its pass can be skipped without a search.
class CharacterPairs {
public:
    explicit CharacterPairs(QStringView folded)
    {
        for (qsizetype i = 1; i < folded.size(); ++i)
            set(slot(folded.at(i - 1), folded.at(i)));
    }
    bool mayHold(QStringView foldedKeyword) const
    {
        for (const QChar c : foldedKeyword)
            if (c.unicode() >= kFirstStandIn && c.unicode() < kFirstStandIn + kStandIns)
                return true; // a stand-in's pairs come and go with the passes
        for (qsizetype i = 1; i < foldedKeyword.size(); ++i)
            if (!isSet(slot(foldedKeyword.at(i - 1), foldedKeyword.at(i))))
                return false;
        return true;
    }

private:
    static constexpr unsigned kSlots = 1u << 16;
    static unsigned slot(QChar a, QChar b) { return (unsigned(a.unicode()) * 131u + b.unicode()) & (kSlots - 1); }
    void set(unsigned s) { m_bits[s / 64] |= quint64(1) << (s % 64); }
    bool isSet(unsigned s) const { return m_bits[s / 64] & (quint64(1) << (s % 64)); }
    std::vector<quint64> m_bits = std::vector<quint64>(kSlots / 64);
};

void removeAll(QString &text, const QString &what, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    if (!what.isEmpty())
        text.remove(what, cs);
}

// One keyword over the whole text: one case-insensitive search, the output
// built once. Pieces between occurrences are those of a split at the keyword.
// The search runs case-sensitively over folded, the text's folded copy,
// which the pass keeps in step with the text. Only an occurrence that
// changes the text (coloured, or recased) is copied: a pass that changes
// nothing leaves both strings as they were.
void keywordPass(QString &text, QString &folded, const QString &keyword, const CharacterPairs &pairs,
                 const Symbols &sym)
{
    if (keyword.isEmpty())
        return;
    const QString foldedKeyword = foldedCase(keyword);
    if (!pairs.mayHold(foldedKeyword))
        return;
    const QStringMatcher matcher(foldedKeyword, Qt::CaseSensitive);
    qsizetype pos = matcher.indexIn(folded, 0);
    const qsizetype n = text.size();
    const qsizetype len = keyword.size();
    QString out, outFolded;
    qsizetype copied = 0; // text before this is in out already
    qsizetype pieceStart = 0;
    while (pos >= 0) {
        const qsizetype next = matcher.indexIn(folded, pos + len);
        const qsizetype pieceEnd = next < 0 ? n : next;
        const bool before = pos == pieceStart || IsKeywordDelimiter(text.at(pos - 1));
        const bool after = pos + len == pieceEnd || IsKeywordDelimiter(text.at(pos + len));
        const QStringView found = QStringView(text).mid(pos, len);
        const QString word = MatchKeywordCase(found, keyword);
        const bool coloured = before && after && !sym.kw.isEmpty();
        if (coloured || word != found) {
            if (out.isNull()) {
                out.reserve(n + n / 8 + 64);
                outFolded.reserve(n + n / 8 + 64);
            }
            out += QStringView(text).mid(copied, pos - copied);
            outFolded += QStringView(folded).mid(copied, pos - copied);
            if (coloured) {
                out += sym.kw;
                outFolded += sym.kw;
            }
            out += word;
            outFolded += foldedCase(word);
            if (coloured) {
                out += sym.d;
                outFolded += sym.d;
            }
            copied = pos + len;
        }
        pieceStart = pos + len;
        pos = next;
    }
    if (out.isNull())
        return;
    out += QStringView(text).mid(copied);
    outFolded += QStringView(folded).mid(copied);
    text = std::move(out);
    folded = std::move(outFolded);
}

// Quoted strings: a quote whose partner lies on the same line opens a
// string, which loses the keyword colour inside; one without stays default.
QString quotePass(const QString &text, QChar quote, const QString &symQuote, const Symbols &sym)
{
    const QStringList pieces = text.split(quote);
    QString out;
    out.reserve(text.size() + pieces.size() * 6);
    out += pieces.first();
    bool outside = true;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        QString piece = pieces.at(i);
        if (!outside) {
            outside = true;
            out += quote;
            out += sym.d;
            out += piece;
        } else if (piece.contains(rt::vbCrLf)) {
            out += quote;
            out += sym.d;
            out += piece;
        } else {
            outside = false;
            removeAll(piece, sym.kw, Qt::CaseInsensitive);
            removeAll(piece, sym.d, Qt::CaseInsensitive);
            out += symQuote;
            out += quote;
            out += piece;
        }
    }
    return out;
}

// "--" comments to the end of their line, unless the piece before leaves a
// single-quoted string open.
QString commentPass(const QString &text, const Symbols &sym)
{
    const QString dash = QStringLiteral("--");
    const QStringList pieces = text.split(dash);
    QString out;
    out.reserve(text.size() + pieces.size() * 10);
    QString previous = pieces.first();
    out += previous;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        QString treated;
        if (piece.isEmpty()) {
            treated = sym.c + dash + sym.d;
        } else {
            const qsizetype lf = piece.indexOf(QLatin1Char('\n'));
            const qsizetype n = lf < 0 ? piece.size() : lf + 1;
            const qsizetype lastSq = sym.sq.isEmpty() ? -1 : previous.lastIndexOf(sym.sq, -1, Qt::CaseInsensitive);
            const qsizetype lastD = sym.d.isEmpty() ? -1 : previous.lastIndexOf(sym.d, -1, Qt::CaseInsensitive);
            if (lastSq > lastD) {
                treated = dash + piece;
            } else {
                QString comment = piece.left(n);
                removeAll(comment, sym.kw);
                removeAll(comment, sym.dq);
                removeAll(comment, sym.sq);
                removeAll(comment, sym.d);
                treated = sym.c + dash + comment + sym.d + piece.mid(n);
            }
        }
        out += treated;
        previous = std::move(treated);
    }
    return out;
}

} // namespace

QStringList &gKeywords()
{
    static QStringList keywords;
    return keywords;
}

void InitKeywords()
{
    gKeywords().clear();
}

void LoadKeywordFile(const QString &path, QStringList &Keywords)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    // Line input: CR LF ends a line, so does a lone LF; the first read comes
    // before the end test, so an empty file still gives one (empty) line.
    QList<QByteArray> lines = data.split('\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        Keywords.append(QString::fromUtf8(line));
    }
}

void LoadKeywords(const QString &language, QStringList &Keywords)
{
    if (language == QLatin1String("VB"))
        LoadKeywordFile(modMain::ProgramFile(QStringLiteral("Tokens.col")), Keywords);
}

bool IsLetter(QChar Character)
{
    const QChar upper = Character.toUpper();
    return upper >= QLatin1Char('A') && upper <= QLatin1Char('Z');
}

bool IsKeywordDelimiter(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\r': case '\n': case ',': case ')': case '(': case ':': case '$': case '&': case '\t':
    case 0x00EE: case 0x00CE:
        return true;
    default:
        return false;
    }
}

QString MatchKeywordCase(QStringView Word, QStringView Keyword)
{
    QString out = Keyword.toString();
    const qsizetype n = std::min(Word.size(), Keyword.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar w = Word.at(i);
        if (IsLetter(w) && IsLetter(out.at(i)))
            out[i] = w.isLower() ? out.at(i).toLower() : out.at(i).toUpper();
    }
    return out;
}

QString ColorizeBody(const QString &input, bool wholeText, const QStringList &keywords)
{
    const Symbols sym;
    // The user's text goes through unchanged: only escaped, never cut.
    QString text = input;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('{'), QLatin1String("\\{"));
    text.replace(QLatin1Char('}'), QLatin1String("\\}"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\tab "));
    escapeControlCharacters(text);

    QString folded = foldedCase(text);
    const CharacterPairs pairs(folded);
    for (const QString &keyword : keywords)
        keywordPass(text, folded, keyword, pairs, sym);

    const QString parBreak = rt::vbCrLf + QStringLiteral("\\par ");
    const bool endsWithBreak = text.endsWith(rt::vbCrLf) || text.isEmpty();
    text.replace(rt::vbCrLf, parBreak);
    if (wholeText && endsWithBreak)
        text += parBreak;

    text = quotePass(text, QLatin1Char('"'), sym.dq, sym);
    text = quotePass(text, QLatin1Char('\''), sym.sq, sym);
    text = commentPass(text, sym);

    text.replace(QLatin1Char('['), QLatin1String("\\i["));
    text.replace(QLatin1Char(']'), QLatin1String("]\\i0 "));
    restoreSymbols(text);
    return text;
}

void ColorizeText(ctl::RichTextBox *EditControl, const QString &Fragment, long long Caret)
{
    if (!EditControl)
        return;
    auto isBlank = [](const QString &s) {
        for (QChar c : s)
            if (c != QLatin1Char(' '))
                return false;
        return true;
    };
    // A fragment with something in it answers for the whole text.
    const bool whole = Fragment.isEmpty();
    const QString text = whole ? EditControl->Text() : Fragment;
    if (isBlank(text) && (whole || isBlank(EditControl->Text())))
        return;

    const QStringList head = EditControl->TextRTFHead().split(rt::vbCrLf);
    if (!head.isEmpty())
        gRTFHeader = head.at(0);
    for (int line = 1; line <= 3 && line < head.size(); ++line) {
        const QString &taken = head.at(line);
        const qsizetype blank = taken.indexOf(QLatin1Char(' '));
        gRTFPrefix = blank < 0 ? QString() : taken.left(blank + 1);
        if (taken.contains(QLatin1String("\\fs")))
            break;
    }

    const QString document = gRTFHeader + rt::vbCrLf + gColorTableRTF + rt::vbCrLf + gRTFPrefix + SymbolOf(QStringLiteral("D"))
                             + ColorizeBody(text, whole, gKeywords()) + QLatin1Char('}');

    const ScrollKeeper scroll(EditControl);
    if (whole)
        EditControl->SetTextRTF(document);
    else
        EditControl->SetSelRTF(document);
    EditControl->SetSelStart(Caret);
    if (whole)
        scroll.restore();
}

long long GetFirstVisibleLine(const ctl::RichTextBox *EditControl)
{
    return EditControl ? EditControl->GetFirstVisibleLine() : 0;
}

} // namespace IntColorAll
