#include "viewers/GridExport.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "viewers/modMFG_PnF.h"

#include <QIODevice>
#include <QSaveFile>

namespace GridExport {

namespace {

// Text is gathered to this many bytes before it goes to the device: few
// writes, and memory that does not grow with the result.
constexpr qsizetype kChunkBytes = 1 << 16;
// The runtime's "path/file access error".
constexpr long kFileAccessError = 75;

class ChunkWriter {
public:
    explicit ChunkWriter(QIODevice &out) : m_out(out) { m_buffer.reserve(kChunkBytes + 1024); }
    ChunkWriter &operator<<(const QString &text)
    {
        m_buffer += text.toUtf8();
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
        m_buffer.clear();
        if (written < 0)
            throw rt::Error(kFileAccessError, m_out.errorString());
    }

private:
    QIODevice &m_out;
    QByteArray m_buffer;
};

} // namespace

void WriteCsv(const ctl::HFlexGrid &grid, QIODevice &out)
{
    const bool periodDecimal = modMFG_PnF::PeriodIsDecimal();
    ChunkWriter w(out);
    const int rows = grid.Rows();
    const int cols = grid.Cols();
    QString line;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c = 1; c < cols; ++c) {
            QString text = grid.TextMatrix(r, c);
            if (modMFG_PnF::IsNumericText(text, periodDecimal)) {
                line += text.remove(QLatin1Char(','));
            } else {
                line += QLatin1Char('"');
                line += text.replace(QLatin1Char('"'), QLatin1String("\"\""));
                line += QLatin1Char('"');
            }
            line += QLatin1Char(',');
        }
        line += QLatin1String("\r\n");
        w << line;
    }
    w.flush();
}

QString HtmlEscape(const QString &text)
{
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
    QString block;
    for (int r = 0; r < rows; ++r) {
        const QLatin1String cellStart = r == 0 ? QLatin1String("\t\t       <TD bgcolor=gray>\r\n")
                                        : white ? QLatin1String("\t\t       <TD bgcolor=White>\r\n")
                                                : QLatin1String("\t\t       <TD bgcolor=#EEEEEE>\r\n");
        block = QStringLiteral("\t   <TR>\r\n");
        for (int c = 1; c < cols; ++c) {
            block += cellStart;
            block += QLatin1String("\t\t\t");
            block += HtmlEscape(grid.TextMatrix(r, c));
            block += QLatin1String("\r\n\t\t       </TD>\r\n");
        }
        block += QLatin1String("\t   </TR>\r\n");
        w << block;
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
