#include "transfer/FlatFile.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/TextFile.h"

#include <QFileInfo>

namespace transfer {

namespace {
// Bytes read from the file at a time.
constexpr qint64 kReadBytes = 256 * 1024;
}

QVariant StripQuotes(const QString &field)
{
    // Only blanks are trimmed, as the runtime's Trim does.
    qsizetype first = 0;
    qsizetype last = field.size();
    while (first < last && field[first] == QLatin1Char(' '))
        ++first;
    while (last > first && field[last - 1] == QLatin1Char(' '))
        --last;
    if (first == last)
        return QVariant();
    const QStringView trimmed = QStringView(field).mid(first, last - first);
    const QChar q = trimmed.front();
    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && trimmed.back() == q)
        return trimmed.size() >= 3 ? trimmed.mid(1, trimmed.size() - 2).toString() : QString(QLatin1String(""));
    return field;
}

QStringList SplitFields(const QString &line, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return {line};
    return line.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

bool IsBlankLine(const QString &line)
{
    for (const QChar c : line) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

QString DelimiterForItem(const QString &item)
{
    if (item == QLatin1String("Comma"))
        return QStringLiteral(",");
    if (item == QLatin1String("Space"))
        return QStringLiteral(" ");
    if (item == QLatin1String("Semicolon"))
        return QStringLiteral(";");
    if (item == QLatin1String("Bar"))
        return QStringLiteral("|");
    if (item == QLatin1String("Tab"))
        return QStringLiteral("\t");
    return item;
}

FlatFileReader::FlatFileReader(const QString &path)
    : m_file(path)
{
    if (!QFileInfo(path).isFile())
        throw rt::Error(rt::ErrorNumber::FileNotFound, QString::fromLatin1(kFileMissingText));
    if (!m_file.open(QIODevice::ReadOnly))
        throw rt::Error(rt::ErrorNumber::PathFileAccess, QStringLiteral("The file cannot be read: %1").arg(m_file.errorString()));
    fill();
    if (m_buffer.startsWith("\xFF\xFE") || m_buffer.startsWith("\xFE\xFF"))
        throw rt::Error(rt::ErrorNumber::PathFileAccess,
                        QStringLiteral("The file is UTF-16 text, which cannot be imported. Save it as UTF-8 text and try again."));
    if (m_buffer.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

bool FlatFileReader::fill()
{
    if (m_atEnd)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const QByteArray more = m_file.read(kReadBytes);
    if (more.isEmpty()) {
        if (m_file.error() != QFileDevice::NoError)
            throw rt::Error(rt::ErrorNumber::PathFileAccess, QStringLiteral("The file cannot be read: %1").arg(m_file.errorString()));
        m_atEnd = true;
        return false;
    }
    m_buffer.append(more);
    return true;
}

std::optional<QString> FlatFileReader::readLine()
{
    qsizetype scanned = m_pos;
    for (;;) {
        for (qsizetype i = scanned; i < m_buffer.size(); ++i) {
            const char c = m_buffer[i];
            if (c != '\n' && c != '\r')
                continue;
            // A CR whose LF may still be on disk waits for the next read.
            if (c == '\r' && i + 1 == m_buffer.size() && !m_atEnd) {
                const qsizetype offset = i - m_pos;
                if (fill()) {
                    scanned = m_pos + offset;
                    i = scanned - 1;
                    continue;
                }
                i = m_pos + offset;
            }
            const QString line = rt::DecodeText(m_buffer.mid(m_pos, i - m_pos));
            qsizetype next = i + 1;
            if (c == '\r' && next < m_buffer.size() && m_buffer[next] == '\n')
                ++next;
            m_pos = next;
            return line;
        }
        const qsizetype offset = m_buffer.size() - m_pos;
        if (!fill())
            break;
        scanned = m_pos + offset;
    }
    if (m_pos >= m_buffer.size())
        return std::nullopt;
    const QString line = rt::DecodeText(m_buffer.mid(m_pos));
    m_pos = m_buffer.size();
    return line;
}

std::optional<QString> FlatFileReader::readNonBlankLine()
{
    for (;;) {
        std::optional<QString> line = readLine();
        if (!line || !IsBlankLine(*line))
            return line;
    }
}

} // namespace transfer
