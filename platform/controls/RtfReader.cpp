#include "platform/controls/RtfReader.h"

#include "platform/runtime/TextFile.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace ctl {

namespace {

// Parameters are clamped so that absurd numbers in broken input stay harmless.
constexpr long long MaxParameter = 1'000'000'000;
// Longest control word RTF allows; longer letter runs are cut there.
constexpr int MaxControlWordLength = 32;
// \uc beyond this would make the reader swallow real text after every \u.
constexpr int MaxUnicodeSkip = 8;
// Largest \fs the box can show (half points).
constexpr int MaxHalfPoints = 3276;

enum class Destination { Text, Skip, FontTable, ColorTable };

struct GroupState {
    RtfCharFormat format;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

bool isSkippedDestination(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("stylesheet"), QStringLiteral("info"),       QStringLiteral("pict"),
        QStringLiteral("object"),     QStringLiteral("header"),     QStringLiteral("headerl"),
        QStringLiteral("headerr"),    QStringLiteral("headerf"),    QStringLiteral("footer"),
        QStringLiteral("footerl"),    QStringLiteral("footerr"),    QStringLiteral("footerf"),
        QStringLiteral("footnote"),   QStringLiteral("annotation"), QStringLiteral("fldinst"),
        QStringLiteral("listtable"),  QStringLiteral("listoverridetable"),
        QStringLiteral("revtbl"),     QStringLiteral("rsidtbl"),    QStringLiteral("generator"),
        QStringLiteral("themedata"),  QStringLiteral("colorschememapping"),
        QStringLiteral("latentstyles"), QStringLiteral("datastore"), QStringLiteral("xmlnstbl"),
        QStringLiteral("filetbl"),    QStringLiteral("pgdsctbl"),   QStringLiteral("author"),
        QStringLiteral("operator"),   QStringLiteral("title"),      QStringLiteral("subject"),
        QStringLiteral("keywords"),   QStringLiteral("comment"),    QStringLiteral("doccomm"),
        QStringLiteral("bkmkstart"),  QStringLiteral("bkmkend"),    QStringLiteral("nonshppict"),
        QStringLiteral("shppict"),    QStringLiteral("panose"),     QStringLiteral("falt"),
    };
    return words.contains(word);
}

// Characters some control words stand for.
QChar symbolWord(const QString &word)
{
    static const QHash<QString, char16_t> symbols = {
        {QStringLiteral("emdash"), 0x2014},    {QStringLiteral("endash"), 0x2013},
        {QStringLiteral("bullet"), 0x2022},    {QStringLiteral("lquote"), 0x2018},
        {QStringLiteral("rquote"), 0x2019},    {QStringLiteral("ldblquote"), 0x201C},
        {QStringLiteral("rdblquote"), 0x201D}, {QStringLiteral("emspace"), 0x2003},
        {QStringLiteral("enspace"), 0x2002},
    };
    const auto it = symbols.constFind(word);
    return it == symbols.constEnd() ? QChar() : QChar(*it);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= '0' && u <= '9';
}

class Parser {
public:
    explicit Parser(const QString &rtf) : m_src(rtf) {}

    RtfDocument run()
    {
        m_groups.reserve(16);
        m_groups.push_back(GroupState{});
        const qsizetype n = m_src.size();
        while (m_pos < n && !m_finished) {
            const QChar c = m_src.at(m_pos);
            switch (c.unicode()) {
            case '{':
                ++m_pos;
                openGroup();
                break;
            case '}':
                ++m_pos;
                closeGroup();
                break;
            case '\\':
                ++m_pos;
                controlSequence();
                break;
            case '\r':
            case '\n':
                ++m_pos;
                break;
            default:
                ++m_pos;
                if (c.unicode() == ' ' && m_skipLayoutBlank) {
                    m_skipLayoutBlank = false;
                    break;
                }
                m_skipLayoutBlank = false;
                if (c.unicode() < 0x20 && c.unicode() != '\t')
                    break;
                character(c);
                break;
            }
        }
        flushRun();
        m_doc.endsWithParagraph = m_lastWasParagraph;
        return std::move(m_doc);
    }

private:
    GroupState &state() { return m_groups.back(); }

    void openGroup()
    {
        m_unicodeToSkip = 0;
        m_skipLayoutBlank = false;
        m_groups.push_back(m_groups.back());
        m_started = true;
    }

    void closeGroup()
    {
        m_unicodeToSkip = 0;
        const Destination closed = state().destination;
        if (closed == Destination::FontTable)
            finishFontEntry();
        if (m_groups.size() <= 1) {
            // A closing brace without its opening one ends the document.
            m_finished = true;
            return;
        }
        m_groups.pop_back();
        if (m_groups.size() == 1) {
            // The document's own group has closed: nothing after it is read.
            m_finished = true;
            return;
        }
        m_skipLayoutBlank = closed != Destination::Text && !m_anyText
                            && state().destination == Destination::Text;
    }

    void controlSequence()
    {
        m_skipLayoutBlank = false;
        const qsizetype n = m_src.size();
        if (m_pos >= n)
            return;
        const QChar c = m_src.at(m_pos);
        if (isAsciiLetter(c)) {
            controlWord();
            return;
        }
        ++m_pos;
        switch (c.unicode()) {
        case '\\':
        case '{':
        case '}':
            character(c);
            break;
        case '\'': {
            int value = -1;
            if (m_pos + 1 < n) {
                const int hi = hexValue(m_src.at(m_pos));
                const int lo = hexValue(m_src.at(m_pos + 1));
                if (hi >= 0 && lo >= 0) {
                    value = hi * 16 + lo;
                    m_pos += 2;
                }
            }
            if (value >= 0)
                character(rt::Windows1252Char(static_cast<unsigned char>(value)));
            break;
        }
        case '*':
            state().destination = Destination::Skip;
            break;
        case '~':
            character(QChar(0x00A0));
            break;
        case '_':
            character(QLatin1Char('-'));
            break;
        case '\r':
        case '\n':
            if (!consumeUnicodeFallback())
                paragraph();
            break;
        default:
            // \- (optional hyphen), \: (index entry) and unknown symbols show nothing.
            consumeUnicodeFallback();
            break;
        }
    }

    void controlWord()
    {
        const qsizetype n = m_src.size();
        const qsizetype start = m_pos;
        while (m_pos < n && isAsciiLetter(m_src.at(m_pos)))
            ++m_pos;
        const QString word = m_src.mid(start, std::min<qsizetype>(m_pos - start, MaxControlWordLength));
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (m_pos < n && m_src.at(m_pos) == QLatin1Char('-') && m_pos + 1 < n
            && isAsciiDigit(m_src.at(m_pos + 1))) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < n && isAsciiDigit(m_src.at(m_pos))) {
            hasParam = true;
            param = std::min(param * 10 + (m_src.at(m_pos).unicode() - '0'), MaxParameter);
            ++m_pos;
        }
        if (negative)
            param = -param;
        if (m_pos < n && m_src.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
        if (word == QLatin1String("bin")) {
            // Raw data of the given length follows; it is never text.
            m_pos += qsizetype(std::clamp<long long>(param, 0, n - m_pos));
            return;
        }
        apply(word, hasParam, param);
    }

    void apply(const QString &word, bool hasParam, long long param)
    {
        GroupState &st = state();
        if (word == QLatin1String("u")) {
            long long code = param;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF && st.destination == Destination::Text) {
                m_unicodeToSkip = 0;
                character(QChar(char16_t(code)));
            }
            m_unicodeToSkip = st.unicodeSkip;
            return;
        }
        if (consumeUnicodeFallback())
            return;
        if (word == QLatin1String("fonttbl")) {
            st.destination = Destination::FontTable;
            m_fontNumber = -1;
            m_fontName.clear();
            return;
        }
        if (word == QLatin1String("colortbl")) {
            st.destination = Destination::ColorTable;
            resetColorEntry();
            return;
        }
        if (isSkippedDestination(word)) {
            st.destination = Destination::Skip;
            return;
        }
        if (st.destination == Destination::FontTable) {
            if (word == QLatin1String("f") && hasParam) {
                finishFontEntry();
                m_fontNumber = int(param);
            }
            return;
        }
        if (st.destination == Destination::ColorTable) {
            const int component = int(std::clamp<long long>(param, 0, 255));
            if (word == QLatin1String("red"))
                m_red = component;
            else if (word == QLatin1String("green"))
                m_green = component;
            else if (word == QLatin1String("blue"))
                m_blue = component;
            else
                return;
            m_colorSet = true;
            return;
        }
        if (st.destination != Destination::Text)
            return;

        const bool on = !hasParam || param != 0;
        RtfCharFormat &f = st.format;
        if (word == QLatin1String("par") || word == QLatin1String("line"))
            paragraph();
        else if (word == QLatin1String("tab"))
            character(QLatin1Char('\t'));
        else if (word == QLatin1String("cf"))
            f.color = param >= 0 && hasParam ? int(param) : -1;
        else if (word == QLatin1String("b"))
            f.bold = on;
        else if (word == QLatin1String("i"))
            f.italic = on;
        else if (word == QLatin1String("ul"))
            f.underline = on;
        else if (word == QLatin1String("ulnone"))
            f.underline = false;
        else if (word == QLatin1String("f"))
            f.font = hasParam && param >= 0 ? int(param) : -1;
        else if (word == QLatin1String("fs"))
            f.halfPoints = int(std::clamp<long long>(param, 0, MaxHalfPoints));
        else if (word == QLatin1String("plain"))
            f = RtfCharFormat{};
        else if (word == QLatin1String("uc"))
            st.unicodeSkip = int(std::clamp<long long>(param, 0, MaxUnicodeSkip));
        else if (const QChar symbol = symbolWord(word); !symbol.isNull())
            character(symbol);
    }

    // Fallback characters after \uN are not text; true when one was consumed.
    bool consumeUnicodeFallback()
    {
        if (m_unicodeToSkip <= 0)
            return false;
        --m_unicodeToSkip;
        return true;
    }

    void character(QChar c)
    {
        if (consumeUnicodeFallback())
            return;
        GroupState &st = state();
        switch (st.destination) {
        case Destination::Text:
            if (!m_started)
                return; // text outside the document's group
            appendText(c, st.format);
            break;
        case Destination::FontTable:
            if (c == QLatin1Char(';'))
                finishFontEntry();
            else
                m_fontName += c;
            break;
        case Destination::ColorTable:
            if (c == QLatin1Char(';')) {
                m_doc.colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                resetColorEntry();
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    void paragraph()
    {
        if (state().destination != Destination::Text || !m_started)
            return;
        appendText(QLatin1Char('\n'), state().format);
        m_lastWasParagraph = true;
    }

    void appendText(QChar c, const RtfCharFormat &format)
    {
        if (!(format == m_runFormat) && !m_runText.isEmpty())
            flushRun();
        m_runFormat = format;
        m_runText += c;
        m_anyText = true;
        m_lastWasParagraph = false;
    }

    void flushRun()
    {
        if (m_runText.isEmpty())
            return;
        m_doc.runs.append(RtfRun{m_runText, m_runFormat});
        m_runText.clear();
    }

    void finishFontEntry()
    {
        const QString name = m_fontName.trimmed();
        if (m_fontNumber >= 0 && !name.isEmpty() && m_doc.fontName(m_fontNumber).isEmpty())
            m_doc.fonts.append({m_fontNumber, name});
        m_fontName.clear();
    }

    void resetColorEntry()
    {
        m_red = m_green = m_blue = 0;
        m_colorSet = false;
    }

    const QString &m_src;
    qsizetype m_pos = 0;
    QList<GroupState> m_groups;
    RtfDocument m_doc;
    QString m_runText;
    RtfCharFormat m_runFormat;
    int m_unicodeToSkip = 0;
    int m_fontNumber = -1;
    QString m_fontName;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    bool m_started = false;
    bool m_finished = false;
    bool m_anyText = false;
    bool m_lastWasParagraph = false;
    bool m_skipLayoutBlank = false;
};

} // namespace

bool RtfReader::looksLikeRtf(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("{\\rtf"));
}

RtfDocument RtfReader::read(const QString &rtf)
{
    if (!looksLikeRtf(rtf)) {
        RtfDocument doc;
        QString text = rtf;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!text.isEmpty())
            doc.runs.append(RtfRun{text, RtfCharFormat{}});
        return doc;
    }
    return Parser(rtf).run();
}

} // namespace ctl
