#include "platform/controls/RtfWriter.h"

namespace ctl {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

void appendNumber(QString &out, long long n)
{
    out += QString::number(n);
}

bool isPlain(char16_t u)
{
    return u >= 0x20 && u < 0x80 && u != '\\' && u != '{' && u != '}';
}

void appendEscaped(QString &out, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Stretches that need no escape go in whole.
        qsizetype j = i;
        while (j < n && isPlain(text[j].unicode()))
            ++j;
        if (j > i) {
            out += text.mid(i, j - i);
            i = j;
            if (i == n)
                break;
        }
        const QChar c = text[i];
        const char16_t u = c.unicode();
        switch (u) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '{':
            out += QLatin1String("\\{");
            break;
        case '}':
            out += QLatin1String("\\}");
            break;
        case '\t':
            out += QLatin1String("\\tab ");
            break;
        case '\n':
            out += QLatin1String("\\par\r\n");
            break;
        default:
            if (u < 0x20) {
                out += QLatin1String("\\'");
                out += QLatin1Char(HexDigits[u >> 4]);
                out += QLatin1Char(HexDigits[u & 0xF]);
            } else if (u < 0x80) {
                out += c;
            } else {
                // \uN takes a signed 16-bit number; '?' is the fallback character.
                out += QLatin1String("\\u");
                appendNumber(out, static_cast<short>(u));
                out += QLatin1Char('?');
            }
            break;
        }
    }
}

} // namespace

void RtfWriter::appendHeader(QString &out, const RtfDocument &doc, int defaultHalfPoints)
{
    out += QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (const auto &[number, name] : doc.fonts) {
        out += QLatin1String("{\\f");
        appendNumber(out, number);
        out += QLatin1String("\\fnil\\fcharset0 ");
        appendEscaped(out, name);
        out += QLatin1String(";}");
    }
    out += QLatin1String("}\r\n{\\colortbl ");
    for (const QColor &color : doc.colors) {
        out += QLatin1String("\\red");
        appendNumber(out, color.red());
        out += QLatin1String("\\green");
        appendNumber(out, color.green());
        out += QLatin1String("\\blue");
        appendNumber(out, color.blue());
        out += QLatin1Char(';');
    }
    out += QLatin1String("}\r\n\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs");
    appendNumber(out, defaultHalfPoints);
    out += QLatin1Char(' ');
}

RtfWriter::State::State(int defaultHalfPoints) : defaultHalfPoints(defaultHalfPoints)
{
    current.font = 0;
    current.halfPoints = defaultHalfPoints;
}

void RtfWriter::appendRun(QString &out, const RtfRun &run, State &state)
{
    const RtfCharFormat &f = run.format;
    RtfCharFormat &current = state.current;
    const int font = f.font < 0 ? 0 : f.font;
    const int halfPoints = f.halfPoints <= 0 ? state.defaultHalfPoints : f.halfPoints;
    if (state.first || f.color != current.color) {
        out += QLatin1String("\\cf");
        appendNumber(out, f.color < 0 ? 0 : f.color);
        out += QLatin1Char(' ');
    }
    if (font != current.font) {
        out += QLatin1String("\\f");
        appendNumber(out, font);
        out += QLatin1Char(' ');
    }
    if (halfPoints != current.halfPoints) {
        out += QLatin1String("\\fs");
        appendNumber(out, halfPoints);
        out += QLatin1Char(' ');
    }
    if (f.bold != current.bold)
        out += f.bold ? QLatin1String("\\b ") : QLatin1String("\\b0 ");
    if (f.italic != current.italic)
        out += f.italic ? QLatin1String("\\i ") : QLatin1String("\\i0 ");
    if (f.underline != current.underline)
        out += f.underline ? QLatin1String("\\ul ") : QLatin1String("\\ulnone ");
    current = f;
    current.font = font;
    current.halfPoints = halfPoints;
    state.first = false;
    appendEscaped(out, run.text);
}

void RtfWriter::appendEnd(QString &out, const State &state, Extent extent)
{
    if (state.first)
        out += QLatin1String("\\cf0 ");
    // A whole document's last paragraph ends with its mark like every other one.
    out += extent == Extent::WholeDocument ? QLatin1String("\\par\r\n}") : QLatin1String("\r\n}");
}

QString RtfWriter::write(const RtfDocument &doc, int defaultHalfPoints, Extent extent)
{
    qsizetype textSize = 0;
    for (const RtfRun &run : doc.runs)
        textSize += run.text.size();
    QString out;
    out.reserve(256 + textSize + textSize / 4 + doc.runs.size() * 6);
    appendHeader(out, doc, defaultHalfPoints);
    State state(defaultHalfPoints);
    for (const RtfRun &run : doc.runs)
        appendRun(out, run, state);
    appendEnd(out, state, extent);
    return out;
}

} // namespace ctl
