#include "platform/runtime/TextFile.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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
    throw Error(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"),
                QStringLiteral("%1: %2").arg(path, detail));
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

// Bytes to text as DecodeText does; tells whether they were read as Windows-1252.
QString decode(const QByteArray &bytes, bool &windows1252)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    windows1252 = utf8.hasError();
    if (windows1252)
        return DecodeWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    bool windows1252 = false;
    return decode(bytes, windows1252);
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
    form = TextFileForm{};
    const QString text = decode(bytes, form.windows1252);
    form.byteOrderMark = !form.windows1252 && bytes.startsWith(kUtf8ByteOrderMark);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            form.lineBreak = QStringLiteral("\n");
            break;
        }
        if (text[i] == QLatin1Char('\r')) {
            form.lineBreak = text.mid(i + 1, 1) == QLatin1String("\n") ? QStringLiteral("\r\n") : QStringLiteral("\r");
            break;
        }
    }
    return text;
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

void WriteTextFile(const QString &path, const QString &text, const TextFileForm &form)
{
    QString lines = text;
    if (form.lineBreak != QLatin1String("\r\n"))
        lines.replace(QLatin1String("\r\n"), form.lineBreak);
    if (form.windows1252) {
        const QByteArray bytes = EncodeWindows1252(lines);
        if (DecodeWindows1252(bytes) == lines) {
            ReplaceFile(path, bytes);
            return;
        }
    }
    ReplaceFile(path, form.byteOrderMark ? kUtf8ByteOrderMark + lines.toUtf8() : lines.toUtf8());
}

} // namespace rt
