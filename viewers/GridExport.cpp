#include "viewers/GridExport.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "viewers/modMFG_PnF.h"

#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

namespace GridExport {

namespace {

// Text is gathered to this many bytes before it goes to the device: few
// writes, and memory that does not grow with the result.
constexpr qsizetype kChunkBytes = 1 << 20;
// The runtime's "path/file access error".
constexpr long kFileAccessError = 75;

class ChunkWriter {
public:
    explicit ChunkWriter(QIODevice &out) : m_out(out) { m_buffer.reserve(kChunkBytes + 1024); }
    // Encodes straight into the buffer: no text is copied on the way.
    ChunkWriter &operator<<(QStringView text)
    {
        const qsizetype start = m_buffer.size();
        m_buffer.resize(start + text.size() * 3);
        auto *out = reinterpret_cast<unsigned char *>(m_buffer.data() + start);
        const char16_t *in = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = in[i];
            if (c < 0x80) {
                *out++ = (unsigned char)c;
                continue;
            }
            if (c < 0x800) {
                *out++ = (unsigned char)(0xC0 | (c >> 6));
                *out++ = (unsigned char)(0x80 | (c & 0x3F));
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
                c = QChar::surrogateToUcs4(char16_t(c), in[++i]);
                *out++ = (unsigned char)(0xF0 | (c >> 18));
                *out++ = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
                *out++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
                *out++ = (unsigned char)(0x80 | (c & 0x3F));
                continue;
            }
            if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter;
            *out++ = (unsigned char)(0xE0 | (c >> 12));
            *out++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
            *out++ = (unsigned char)(0x80 | (c & 0x3F));
        }
        m_buffer.truncate(reinterpret_cast<char *>(out) - m_buffer.data());
        if (m_buffer.size() >= kChunkBytes)
            flush();
        return *this;
    }
    ChunkWriter &operator<<(QLatin1StringView text)
    {
        m_buffer += QByteArrayView(text.data(), text.size());
        if (m_buffer.size() >= kChunkBytes)
            flush();
        return *this;
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        const qint64 written = m_out.write(m_buffer);
        // Keeps its room for the next chunk.
        m_buffer.resize(0);
        if (written < 0)
            throw rt::Error(kFileAccessError, m_out.errorString());
    }

private:
    QIODevice &m_out;
    QByteArray m_buffer;
};

// The numeric test of a cell, with a quick answer for the many texts that
// hold a character no number can: a quote, or a letter that is neither an
// exponent nor part of the currency symbol (hexadecimal and octal numbers
// start with "&" and go to the full test).
class NumericCell {
public:
    NumericCell() : m_periodDecimal(modMFG_PnF::PeriodIsDecimal())
    {
        const QLocale locale;
        m_currency = locale.language() == QLocale::C ? QStringLiteral("$") : locale.currencySymbol();
    }

    bool operator()(const QString &text) const
    {
        if (!text.contains(QLatin1Char('&'))) {
            for (const QChar ch : text) {
                if (ch == u'"' || (ch.isLetter() && ch != u'e' && ch != u'E' && ch != u'd' && ch != u'D'
                                   && !m_currency.contains(ch)))
                    return false;
            }
        }
        return modMFG_PnF::IsNumericText(text, m_periodDecimal);
    }

private:
    bool m_periodDecimal;
    QString m_currency;
};

} // namespace

void WriteCsv(const ctl::HFlexGrid &grid, QIODevice &out)
{
    const NumericCell numeric;
    ChunkWriter w(out);
    const int rows = grid.Rows();
    const int cols = grid.Cols();
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < cols; ++c) {
            const QString text = grid.TextMatrix(r, c);
            if (numeric(text)) {
                if (text.contains(QLatin1Char(',')))
                    w << QString(text).remove(QLatin1Char(','));
                else
                    w << text;
                w << QLatin1String(",");
            } else {
                w << QLatin1String("\"");
                if (text.contains(QLatin1Char('"')))
                    w << QString(text).replace(QLatin1Char('"'), QLatin1String("\"\""));
                else
                    w << text;
                w << QLatin1String("\",");
            }
        }
        w << QLatin1String("\r\n");
    }
    w.flush();
}

QString HtmlEscape(const QString &text)
{
    const auto special = [](QChar ch) { return ch == u'&' || ch == u'<' || ch == u'>'; };
    if (std::none_of(text.cbegin(), text.cend(), special))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

void WriteHtml(const ctl::HFlexGrid &grid, const QString &caption, const QString &statement, QIODevice &out)
{
    ChunkWriter w(out);
    w << QLatin1String(" <html>\r\n <head>\r\n     <title>Quarrywell</title>\r\n </head>\r\n");
    w << HtmlEscape(caption) + QLatin1String("\r\n");
    w << QLatin1String("<BR>SQL:<BR>") + HtmlEscape(statement) + QLatin1String("<BR>\r\n");
    w << QLatin1String(" <Table width=100% Bgcolor=White BorderWidth=1>\r\n");
    const int rows = grid.Rows();
    const int cols = grid.Cols();
    // Flips after every row, the caption row included: rows 1, 3, 5 ... are grey.
    bool white = true;
    for (int r = 0; r < rows; ++r) {
        const QLatin1String cellStart = r == 0 ? QLatin1String("\t\t       <TD bgcolor=gray>\r\n\t\t\t")
                                        : white ? QLatin1String("\t\t       <TD bgcolor=White>\r\n\t\t\t")
                                                : QLatin1String("\t\t       <TD bgcolor=#EEEEEE>\r\n\t\t\t");
        w << QLatin1String("\t   <TR>\r\n");
        for (int c = 1; c < cols; ++c) {
            w << cellStart;
            w << HtmlEscape(grid.TextMatrix(r, c));
            w << QLatin1String("\r\n\t\t       </TD>\r\n");
        }
        w << QLatin1String("\t   </TR>\r\n");
        white = !white;
    }
    w << QLatin1String(" </Table>\r\n </html>\r\n");
    w.flush();
}

void SaveFileWith(const QString &path, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw rt::Error(kFileAccessError, file.errorString());
    try {
        write(file);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw rt::Error(kFileAccessError, file.errorString());
}

} // namespace GridExport
