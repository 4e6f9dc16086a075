#include "platform/runtime/TextFile.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace rt {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five codes it
// leaves undefined map to the C1 controls of the same value.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QByteArray kUtf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

[[noreturn]] void accessError(const QString &path, const QString &detail)
{
    throw Error(ErrorNumber::PathFileAccess, QStringLiteral("Cannot read \"%1\": %2").arg(path, detail), path);
}

} // namespace

QChar Windows1252Char(unsigned char byte)
{
    return (byte >= 0x80 && byte <= 0x9F) ? QChar(Windows1252High[byte - 0x80]) : QChar(byte);
}

QString DecodeWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = Windows1252Char(static_cast<unsigned char>(byte));
    return text;
}

QByteArray EncodeWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            for (int i = 0; i < 32; ++i)
                if (Windows1252High[i] == u) {
                    byte = char(0x80 + i);
                    break;
                }
        }
        bytes += byte;
    }
    return bytes;
}

namespace {

const QByteArray kUtf16LeByteOrderMark = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeByteOrderMark = QByteArrayLiteral("\xFE\xFF");

// A text read: what the bytes say, and how they were written.
struct Decoded {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    bool valid = true;
};

Decoded decodeUtf16(QByteArrayView bytes, TextEncoding encoding, bool byteOrderMark)
{
    QStringDecoder decoder(encoding == TextEncoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    Decoded d{decoder.decode(bytes), encoding, byteOrderMark};
    d.valid = !decoder.hasError() && bytes.size() % 2 == 0;
    // The decoder passes a surrogate without its other half.
    for (qsizetype i = 0; d.valid && i < d.text.size(); ++i) {
        if (d.text[i].isHighSurrogate() && i + 1 < d.text.size() && d.text[i + 1].isLowSurrogate())
            ++i;
        else if (d.text[i].isSurrogate())
            d.valid = false;
    }
    return d;
}

// UTF-16 without a byte-order mark shows itself by its zero bytes: the high
// byte of every Latin letter, digit, blank and line break, which make most
// of a query. Three characters in four must have one, on one side only.
std::optional<TextEncoding> unmarkedUtf16(const QByteArray &bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
    }
    const qsizetype units = bytes.size() / 2;
    if (zeroOdd * 4 >= units * 3 && zeroEven * 4 <= zeroOdd)
        return TextEncoding::Utf16LE;
    if (zeroEven * 4 >= units * 3 && zeroOdd * 4 <= zeroEven)
        return TextEncoding::Utf16BE;
    return std::nullopt;
}

// UTF-8, else Windows-1252.
Decoded decode8(const QByteArray &bytes)
{
    const bool marked = bytes.startsWith(kUtf8ByteOrderMark);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    Decoded d{utf8.decode(QByteArrayView(bytes).sliced(marked ? kUtf8ByteOrderMark.size() : 0)), TextEncoding::Utf8, marked};
    if (utf8.hasError())
        d = {DecodeWindows1252(bytes), TextEncoding::Windows1252, false};
    return d;
}

// A whole file: UTF-16 when it says so or shows it, else as decode8.
Decoded decode(const QByteArray &bytes)
{
    if (bytes.startsWith(kUtf16LeByteOrderMark))
        return decodeUtf16(QByteArrayView(bytes).sliced(2), TextEncoding::Utf16LE, true);
    if (bytes.startsWith(kUtf16BeByteOrderMark))
        return decodeUtf16(QByteArrayView(bytes).sliced(2), TextEncoding::Utf16BE, true);
    if (const std::optional<TextEncoding> utf16 = unmarkedUtf16(bytes)) {
        Decoded d = decodeUtf16(bytes, *utf16, false);
        if (d.valid)
            return d;
    }
    return decode8(bytes);
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringLiteral("UTF-16 (little-endian)");
    case TextEncoding::Utf16BE:
        return QStringLiteral("UTF-16 (big-endian)");
    case TextEncoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case TextEncoding::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

// The text in the form's encoding and mark; a text that Windows-1252 cannot
// hold whole goes out as UTF-8, and used tells so.
QByteArray encode(const QString &text, const TextFileForm &form, TextEncoding *used = nullptr)
{
    if (used)
        *used = form.encoding;
    switch (form.encoding) {
    case TextEncoding::Windows1252: {
        const QByteArray bytes = EncodeWindows1252(text);
        if (DecodeWindows1252(bytes) == text)
            return bytes;
        if (used)
            *used = TextEncoding::Utf8;
        return text.toUtf8();
    }
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool little = form.encoding == TextEncoding::Utf16LE;
        QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE, QStringEncoder::Flag::Stateless);
        const QByteArray bytes = encoder.encode(text);
        if (!form.byteOrderMark)
            return bytes;
        return (little ? kUtf16LeByteOrderMark : kUtf16BeByteOrderMark) + bytes;
    }
    case TextEncoding::Utf8:
        break;
    }
    return form.byteOrderMark ? kUtf8ByteOrderMark + text.toUtf8() : text.toUtf8();
}

// The length of the line break at i, 0 when there is none.
qsizetype breakAt(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    if (c == QLatin1Char('\r'))
        return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? 2 : 1;
    return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ? 1 : 0;
}

// Splits the text into its lines; the file's line break is its first CR LF,
// CR or LF (U+2028 and U+2029 stay where they are, new lines get none).
void findLines(TextFileForm &form)
{
    const QString &text = form.readText;
    bool breakFound = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = breakAt(text, i);
        if (length == 0)
            continue;
        form.lines.append({start, i});
        if (!breakFound && text[i].unicode() < 0x80) {
            form.lineBreak = text.mid(i, length);
            breakFound = true;
        }
        i += length - 1;
        start = i + 1;
    }
    form.lines.append({start, text.size()});
}

} // namespace

QString TextFileForm::CrLfText() const
{
    QString out;
    out.reserve(readText.size() + lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += QLatin1String("\r\n");
        out += QStringView(readText).sliced(lines[i].first, lines[i].second - lines[i].first);
    }
    return out;
}

QString DecodeText(const QByteArray &bytes)
{
    return decode8(bytes).text;
}

bool IsUtf16Text(const QByteArray &bytes)
{
    return bytes.startsWith(kUtf16LeByteOrderMark) || bytes.startsWith(kUtf16BeByteOrderMark)
           || unmarkedUtf16(bytes.first(bytes.size() & ~qsizetype(1))).has_value();
}

QString ReadTextFile(const QString &path)
{
    TextFileForm form;
    return ReadTextFile(path, form);
}

QString ReadTextFile(const QString &path, TextFileForm &form)
{
    if (!QFileInfo::exists(path))
        throw Error(ErrorNumber::FileNotFound, QStringLiteral("File not found"), path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        accessError(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        accessError(path, file.errorString());
    Decoded d = decode(bytes);
    form = TextFileForm{};
    form.encoding = d.encoding;
    form.byteOrderMark = d.byteOrderMark;
    // Only a text that gives back its own bytes is taken: one saved
    // unchanged would otherwise come out different.
    if (!d.valid || encode(d.text, form) != bytes)
        accessError(path, QStringLiteral("the file is marked as %1 text but is not valid %1, so it cannot be read whole.")
                              .arg(encodingName(d.encoding)));
    form.readText = d.text;
    findLines(form);
    return d.text;
}

QStringList ReadTextLines(const QString &path)
{
    const QString text = ReadTextFile(path);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

void WriteTextFile(const QString &path, const QString &text)
{
    ReplaceFile(path, text.toUtf8());
}

namespace {

// The text's lines (split at CR LF) joined by the breaks the form gives them.
QString withLineBreaks(const QString &text, const TextFileForm &form)
{
    const QList<QStringView> now = QStringView(text).split(u"\r\n");
    const qsizetype n = now.size();
    const qsizetype m = form.lines.size();
    const auto was = [&form](qsizetype j) {
        return QStringView(form.readText).sliced(form.lines[j].first, form.lines[j].second - form.lines[j].first);
    };
    // The break after old line j; empty for the last line and beyond.
    const auto keptBreak = [&form, m](qsizetype j) {
        if (j < 0 || j >= m - 1)
            return QStringView();
        return QStringView(form.readText).sliced(form.lines[j].second, form.lines[j + 1].first - form.lines[j].second);
    };
    // Lines unchanged at the start and at the end keep their places.
    qsizetype same = 0;
    while (same < qMin(m, n) && was(same) == now[same])
        ++same;
    qsizetype sameEnd = 0;
    while (sameEnd < qMin(m, n) - same && was(m - 1 - sameEnd) == now[n - 1 - sameEnd])
        ++sameEnd;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < n; ++i) {
        out += now[i];
        if (i == n - 1)
            break;
        // An unchanged line keeps its break, a changed one the break of the
        // line it replaced.
        QStringView lineBreak = i < same             ? keptBreak(i)
                                : i >= n - sameEnd   ? keptBreak(m - (n - i))
                                : i < m - sameEnd    ? keptBreak(i)
                                                     : QStringView();
        if (lineBreak.isEmpty()) {
            // A new line, or the old last one, takes the break of the line
            // above it, unless that is a separator (U+2028, U+2029) that
            // belongs to the text of its line.
            lineBreak = keptBreak(i < same ? i - 1 : same - 1);
            if (lineBreak.isEmpty() || lineBreak.front().unicode() >= 0x80)
                lineBreak = form.lineBreak;
        }
        out += lineBreak;
    }
    return out;
}

} // namespace

QString TextWithFileBreaks(const QString &text, const TextFileForm &form)
{
    if (!form.lines.isEmpty())
        return withLineBreaks(text, form);
    QString written = text;
    if (form.lineBreak != QLatin1String("\r\n"))
        written.replace(QLatin1String("\r\n"), form.lineBreak);
    return written;
}

void WriteTextFile(const QString &path, const QString &text, TextFileForm &form)
{
    const QString written = TextWithFileBreaks(text, form);
    TextEncoding used = form.encoding;
    ReplaceFile(path, encode(written, form, &used));
    form.encoding = used;
    form.readText = written;
    form.lines.clear();
    findLines(form);
}

} // namespace rt
