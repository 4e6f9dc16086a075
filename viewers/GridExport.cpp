#include "viewers/GridExport.h"

#include "frame/MdiHost.h"
#include "platform/ado/ClockValue.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/SafeWrite.h"
#include "session_state/ShellEvents.h"
#include "viewers/RecordsetGridSource.h"
#include "viewers/modMFG_PnF.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace GridExport {

namespace {

// Text is gathered to this many bytes before it goes to the device: few
// writes, and memory that does not grow with the result.
constexpr qsizetype kChunkBytes = 1 << 20;
// The runtime's "path/file access error".
constexpr long kFileAccessError = 75;
// The writers report how far they got once every this many rows.
constexpr int kRowsBetweenProgress = 256;
// The longest an export keeps the event loop waiting.
constexpr qint64 kMillisecondsBetweenEvents = 40;

class ChunkWriter {
public:
    explicit ChunkWriter(QIODevice &out) : m_out(out) { m_buffer.reserve(kChunkBytes + 1024); }
    // Encodes straight into the buffer: no text is copied on the way.
    ChunkWriter &operator<<(QStringView text) { return encode<Plain>(text); }
    // The same with each double quote written twice, as a quoted field
    // holds it.
    ChunkWriter &quotesDoubled(QStringView text) { return encode<QuotesDoubled>(text); }
    // The same with & < > as character references, as a page shows text.
    ChunkWriter &htmlEscaped(QStringView text) { return encode<HtmlEscaped>(text); }
    ChunkWriter &operator<<(QLatin1StringView text) { return ascii(text.data(), text.size()); }
    // Bytes that are ASCII, as they are.
    ChunkWriter &ascii(const char *bytes, qsizetype size)
    {
        const qsizetype start = m_buffer.size();
        m_buffer.resize(start + size);
        std::copy(bytes, bytes + size, m_buffer.data() + start);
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
    enum Mode { Plain, QuotesDoubled, HtmlEscaped };

    template<Mode Kind>
    ChunkWriter &encode(QStringView text)
    {
        const qsizetype start = m_buffer.size();
        // At most three bytes a UTF-16 unit (a doubled quote takes two), or
        // five where "&amp;" stands for one.
        m_buffer.resize(start + text.size() * (Kind == HtmlEscaped ? 5 : 3));
        auto *out = reinterpret_cast<unsigned char *>(m_buffer.data() + start);
        const char16_t *in = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            char32_t c = in[i];
            if (c < 0x80) {
                if (Kind == QuotesDoubled && c == u'"')
                    *out++ = '"';
                if (Kind == HtmlEscaped && (c == u'&' || c == u'<' || c == u'>')) {
                    const char *entity = c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : "&gt;";
                    while (*entity)
                        *out++ = (unsigned char)*entity++;
                    continue;
                }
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

    QIODevice &m_out;
    QByteArray m_buffer;
};

// The numeric test of a cell, with the quick answer for texts that hold a
// letter no number can.
class NumericCell {
public:
    NumericCell() : m_periodDecimal(modMFG_PnF::PeriodIsDecimal())
    {
        const QLocale locale;
        m_currency = locale.language() == QLocale::C ? QStringLiteral("$") : locale.currencySymbol();
    }

    bool operator()(const QString &text) const { return modMFG_PnF::IsNumericText(text, m_periodDecimal, &m_currency); }
    // Whether a point in a number is its decimal point, as the test reads it.
    bool periodIsDecimal() const { return m_periodDecimal; }

private:
    bool m_periodDecimal;
    QString m_currency;
};

// Writes one value of the comma-separated export and its comma. Values
// whose whole text is known without the text made first (whole numbers,
// doubles in plain notation, dates, binary data) are written from what they
// hold: the file gets the same bytes, without a text per cell.
void writeCsvValue(ChunkWriter &w, const QVariant &value, const NumericCell &numeric)
{
    const auto quotedAscii = [&w](const char *bytes, qsizetype size) {
        w << QLatin1String("\"");
        w.ascii(bytes, size);
        w << QLatin1String("\",");
    };
    char digits[32];
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value.toLongLong());
        w.ascii(digits, written.ptr - digits);
        w << QLatin1String(",");
        return;
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            break;
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, d);
        // An exponent, and a point the desktop does not read as a decimal
        // point, are left to the numeric test below.
        if (std::find(digits, written.ptr, 'e') != written.ptr
            || (!numeric.periodIsDecimal() && std::find(digits, written.ptr, '.') != written.ptr))
            break;
        w.ascii(digits, written.ptr - digits);
        w << QLatin1String(",");
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray hex = QByteArray("\\x") + value.toByteArray().toHex();
        return quotedAscii(hex.constData(), hex.size());
    }
    default:
        // A clock text is no number and holds no quote.
        if (value.typeId() == qMetaTypeId<ado::ClockValue>()) {
            const QByteArray &text = static_cast<const ado::ClockValue *>(value.constData())->text();
            return quotedAscii(text.constData(), text.size());
        }
        break;
    }
    const QString text = RecordsetGridSource::wholeValueText(value);
    // A number is written bare; a text that would pass for one but holds a
    // comma ("10,20,30", "1,5", "$1,000") is a text and is written whole, in
    // quotes: the grid shows numbers without group separators, so dropping
    // its commas would change what it says.
    if (numeric(text) && !text.contains(QLatin1Char(','))) {
        w << text;
        w << QLatin1String(",");
    } else {
        w << QLatin1String("\"");
        w.quotesDoubled(text);
        w << QLatin1String("\",");
    }
}

} // namespace

void WriteCsv(const ctl::HFlexGrid &grid, QIODevice &out, const Progress &progress)
{
    const NumericCell numeric;
    ChunkWriter w(out);
    const int rows = grid.Rows();
    const int cols = grid.Cols();
    for (int r = 0; r < rows; ++r) {
        if (progress && r % kRowsBetweenProgress == 0)
            progress(r, rows);
        for (int c = 1; c < cols; ++c) {
            const QVariant value = grid.ValueMatrix(r, c);
            // A Null is an empty field without quotes, and an empty text is
            // "", so that reading the file back keeps the two apart.
            if (!value.isValid() || value.isNull())
                w << QLatin1String(",");
            else
                writeCsvValue(w, value, numeric);
        }
        w << QLatin1String("\r\n");
    }
    w.flush();
}

void WriteHtml(const ctl::HFlexGrid &grid, const QString &caption, const QString &statement, QIODevice &out,
               const Progress &progress)
{
    ChunkWriter w(out);
    w << QLatin1String(" <html>\r\n <head>\r\n     <title>Quarrywell</title>\r\n </head>\r\n");
    w.htmlEscaped(caption) << QLatin1String("\r\n<BR>SQL:<BR>");
    w.htmlEscaped(statement) << QLatin1String("<BR>\r\n");
    w << QLatin1String(" <Table width=100% Bgcolor=White BorderWidth=1>\r\n");
    const int rows = grid.Rows();
    const int cols = grid.Cols();
    // Flips after every row, the caption row included: rows 1, 3, 5 ... are grey.
    bool white = true;
    for (int r = 0; r < rows; ++r) {
        if (progress && r % kRowsBetweenProgress == 0)
            progress(r, rows);
        const QLatin1String cellStart = r == 0 ? QLatin1String("\t\t       <TD bgcolor=gray>\r\n\t\t\t")
                                        : white ? QLatin1String("\t\t       <TD bgcolor=White>\r\n\t\t\t")
                                                : QLatin1String("\t\t       <TD bgcolor=#EEEEEE>\r\n\t\t\t");
        w << QLatin1String("\t   <TR>\r\n");
        for (int c = 1; c < cols; ++c) {
            w << cellStart;
            w.htmlEscaped(RecordsetGridSource::wholeValueText(grid.ValueMatrix(r, c)));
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
    rt::ReplaceFile(path, write);
}

namespace {

// The windows with an export under way.
QSet<const QWidget *> &exporting()
{
    static QSet<const QWidget *> windows;
    return windows;
}

// Holds a window's close while its export runs: the export stops at its
// next step, and the window closes once it has returned.
class CloseWhileExporting : public QObject {
public:
    bool closeAsked = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        closeAsked = true;
        event->ignore();
        return true;
    }
};

[[noreturn]] void stopped()
{
    throw rt::Error(kExportStopped, QStringLiteral("The export was stopped."));
}

} // namespace

bool IsExporting(const QWidget *window)
{
    return exporting().contains(window);
}

void RefuseWhileExporting(const QWidget &window)
{
    if (IsExporting(&window))
        throw rt::Error(kExportRunning, QStringLiteral("This window is still saving a file; wait until it has finished."));
}

void ExportFile(QWidget &window, const QString &path, const std::function<void(QIODevice &, const Progress &)> &write)
{
    RefuseWhileExporting(window);
    QPointer<QWidget> alive(&window);
    const QWidget *key = &window;
    exporting().insert(key);
    CloseWhileExporting closeFilter;
    window.installEventFilter(&closeFilter);
    // The window's rows stay as they are while they are written: it takes no
    // input (a sort would mix the file), while the rest of the program does.
    const bool wasEnabled = window.isEnabled();
    window.setEnabled(false);
    const QString name = QFileInfo(path).fileName();
    const auto restore = qScopeGuard([&] {
        exporting().remove(key);
        ShellEvents::ShowStatus(QString());
        if (!alive)
            return;
        alive->removeEventFilter(&closeFilter);
        alive->setEnabled(wasEnabled);
        if (closeFilter.closeAsked)
            QTimer::singleShot(0, alive, [alive] { frame::UnloadWindow(alive); });
    });
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const Progress progress = [&](qint64 done, qint64 total) {
        if (closeFilter.closeAsked || !alive)
            stopped();
        if (sinceEvents.elapsed() < kMillisecondsBetweenEvents)
            return;
        ShellEvents::ShowStatus(total > 0 ? QStringLiteral("Saving \"%1\": %2%").arg(name).arg(done * 100 / total)
                                                          : QStringLiteral("Saving \"%1\"...").arg(name));
        rt::DoEvents();
        sinceEvents.restart();
        if (closeFilter.closeAsked || !alive)
            stopped();
    };
    // The disk takes a large file in a while: the window answers meanwhile.
    rt::ReplaceFile(path, [&](QIODevice &out) { write(out, progress); }, std::nullopt, [&] { progress(0, 0); });
}

} // namespace GridExport
