#include "transfer/FlatFile.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/TextFile.h"

#include <QFileInfo>

#include <cstring>

namespace transfer {

namespace {
// Bytes read from the file at a time.
constexpr qint64 kReadBytes = 256 * 1024;

// StripQuotes on a view: the text kept is a view of the field's.
FieldView stripQuotes(QStringView field)
{
    // Only blanks are trimmed, as the runtime's Trim does.
    qsizetype first = 0;
    qsizetype last = field.size();
    while (first < last && field[first] == QLatin1Char(' '))
        ++first;
    while (last > first && field[last - 1] == QLatin1Char(' '))
        --last;
    if (first == last)
        return {{}, true};
    const QStringView trimmed = field.mid(first, last - first);
    const QChar q = trimmed.front();
    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && trimmed.back() == q)
        return {trimmed.size() >= 3 ? trimmed.mid(1, trimmed.size() - 2) : trimmed.first(0), false};
    return {field, false};
}

// A field's value: Null, or its text (the empty text when it has none).
QVariant valueOf(const FieldView &field)
{
    if (field.null)
        return QVariant();
    return field.text.isEmpty() ? QString(QLatin1String("")) : field.text.toString();
}

} // namespace

QVariant StripQuotes(const QString &field)
{
    const FieldView kept = stripQuotes(field);
    if (!kept.null && kept.text.size() == field.size())
        return field;
    return valueOf(kept);
}

bool IsBlankLine(QStringView line)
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
    // Read in blocks of its own: a buffer of the device's would only copy them.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw rt::Error(rt::ErrorNumber::PathFileAccess, QStringLiteral("The file cannot be read: %1").arg(m_file.errorString()));
    fill();
    if (rt::IsUtf16Text(m_buffer))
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
    // Read straight into the buffer's room: a fresh block for every read
    // would cost more than the reading when a huge line is passed over.
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + kReadBytes);
    const qint64 got = m_file.read(m_buffer.data() + had, kReadBytes);
    m_buffer.resize(had + qMax<qint64>(got, 0));
    if (got <= 0) {
        if (got < 0 || m_file.error() != QFileDevice::NoError)
            throw rt::Error(rt::ErrorNumber::PathFileAccess, QStringLiteral("The file cannot be read: %1").arg(m_file.errorString()));
        m_atEnd = true;
        return false;
    }
    return true;
}

namespace {

// A line cut at a byte limit ends before a UTF-8 sequence the cut split, so
// that the part kept decodes as the whole line would.
QByteArray cutAtCharacter(QByteArray bytes)
{
    qsizetype lead = bytes.size() - 1;
    while (lead >= 0 && bytes.size() - lead < 4 && (uchar(bytes[lead]) & 0xC0) == 0x80)
        --lead;
    if (lead < 0 || (uchar(bytes[lead]) & 0x80) == 0)
        return bytes;
    const uchar first = uchar(bytes[lead]);
    const qsizetype length = (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 1;
    if (lead + length > bytes.size())
        bytes.truncate(lead);
    return bytes;
}

// The first CR or LF at or after from, -1 when there is none; searched with
// memchr, so that passing over a line of many megabytes stays quick.
qsizetype lineEnd(const QByteArray &buffer, qsizetype from)
{
    const char *begin = buffer.constData() + from;
    const size_t length = size_t(buffer.size() - from);
    const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', length));
    const auto *cr = static_cast<const char *>(std::memchr(begin, '\r', lf ? size_t(lf - begin) : length));
    const char *end = cr ? cr : lf;
    return end ? from + (end - begin) : -1;
}

bool isAscii(const char *bytes, qsizetype length)
{
    unsigned char seen = 0;
    for (qsizetype k = 0; k < length; ++k)
        seen |= static_cast<unsigned char>(bytes[k]);
    return seen < 0x80;
}

// The ending of a line by its first byte and length, shared rather than
// made again for every line.
QString lineEnding(char first, qsizetype length)
{
    static const QString crlf = QStringLiteral("\r\n");
    static const QString lf = QStringLiteral("\n");
    static const QString cr = QStringLiteral("\r");
    return first == '\n' ? lf : length == 2 ? crlf : cr;
}

} // namespace

std::optional<FileLine> FlatFileReader::readLine(qsizetype limit)
{
    FileLine line;
    QByteArray kept;
    qsizetype scanned = m_pos;
    for (;;) {
        qsizetype end = lineEnd(m_buffer, scanned);
        if (end >= 0 && m_buffer[end] == '\r' && end + 1 == m_buffer.size() && !m_atEnd) {
            // A CR whose LF may still be on disk waits for the next read.
            const qsizetype offset = end - m_pos;
            if (fill()) {
                scanned = m_pos + offset;
                continue;
            }
            end = m_pos + offset;
        }
        if (end < 0) {
            if (limit > 0 && !line.cut && m_buffer.size() - m_pos > limit) {
                if (m_keepCut)
                    kept = m_buffer.mid(m_pos, limit);
                line.cut = true;
            }
            // Past the limit nothing more of the line is held.
            if (line.cut)
                m_pos = m_buffer.size();
            const qsizetype offset = m_buffer.size() - m_pos;
            if (!fill())
                break;
            scanned = m_pos + offset;
            continue;
        }
        if (!line.cut && limit > 0 && end - m_pos > limit) {
            if (m_keepCut)
                kept = m_buffer.mid(m_pos, limit);
            line.cut = true;
        }
        qsizetype next = end + 1;
        if (m_buffer[end] == '\r' && next < m_buffer.size() && m_buffer[next] == '\n')
            ++next;
        line.ending = lineEnding(m_buffer[end], next - end);
        if (!line.cut && isAscii(m_buffer.constData() + m_pos, end - m_pos)) {
            // Plain ASCII reads the same in either encoding: copied straight
            // from the buffer, without a decoder per line.
            line.text = QString::fromLatin1(m_buffer.constData() + m_pos, end - m_pos);
            m_pos = next;
            return line;
        }
        if (!line.cut)
            kept = m_buffer.mid(m_pos, end - m_pos);
        m_pos = next;
        line.text = rt::DecodeText(line.cut ? cutAtCharacter(kept) : kept);
        return line;
    }
    // The last line, without a line end.
    if (!line.cut) {
        if (m_pos >= m_buffer.size())
            return std::nullopt;
        kept = m_buffer.mid(m_pos);
        if (limit > 0 && kept.size() > limit) {
            kept.truncate(m_keepCut ? limit : 0);
            line.cut = true;
        }
    }
    m_pos = m_buffer.size();
    line.text = rt::DecodeText(line.cut ? cutAtCharacter(kept) : kept);
    return line;
}

QString UnclosedQuoteText(const RecordFacts &record)
{
    return QStringLiteral("The quote opened on line %1 of the file is never closed, so lines %2 to %3, the end of "
                          "the file, were not imported.")
        .arg(record.openLine)
        .arg(record.firstLine)
        .arg(record.firstLine + record.lines - 1);
}

RecordReader::RecordReader(FlatFileReader &lines, QString delimiter, qsizetype lineLimit)
    : m_lines(lines), m_delimiter(std::move(delimiter)), m_limit(lineLimit)
{
}

std::optional<FileLine> RecordReader::readLine()
{
    std::optional<FileLine> line = m_lines.readLine(m_limit);
    if (line)
        ++m_lineNumber;
    return line;
}

QStringView RecordReader::hold(QString text)
{
    // The held strings may move as more are held; their characters do not.
    m_held.append(std::move(text));
    return m_held.constLast();
}

QString RecordReader::quotedField(FileLine &line, qsizetype &at, RecordView &record)
{
    const QChar quote = QLatin1Char('"');
    // An empty text, not a Null: "" in a file is the empty text.
    QString value(QLatin1String(""));
    const qint64 openLine = m_lineNumber;
    // With a limit the field keeps no more than it, however far a quote
    // that never closes runs, so that a preview holds little of a big file.
    const auto append = [this, &value, &record](QStringView text) {
        if (m_limit > 0 && value.size() + text.size() > m_limit) {
            text = text.first(qMax<qsizetype>(0, m_limit - value.size()));
            record.cut = true;
        }
        value += text;
    };
    qsizetype from = at + 1;
    for (;;) {
        const qsizetype q = line.text.indexOf(quote, from);
        if (q < 0) {
            append(QStringView(line.text).mid(from));
            at = line.text.size();
            // What was kept of a cut line ends the field; the rest was never read.
            if (line.cut)
                return value;
            const QString ending = line.ending;
            std::optional<FileLine> more = readLine();
            if (!more || ending.isEmpty()) {
                record.unclosed = true;
                record.openLine = openLine;
                return value;
            }
            append(ending);
            ++record.lines;
            // The fields before this one are views of the line left.
            hold(std::move(line.text));
            line = std::move(*more);
            record.cut = record.cut || line.cut;
            from = 0;
            continue;
        }
        append(QStringView(line.text).mid(from, q - from));
        if (q + 1 < line.text.size() && line.text[q + 1] == quote) {
            append(QStringView(&quote, 1));
            from = q + 2;
            continue;
        }
        at = q + 1;
        return value;
    }
}

std::optional<Record> RecordReader::next()
{
    const RecordView *view = nextView();
    if (!view)
        return std::nullopt;
    Record record;
    record.fields.reserve(view->fields.size());
    for (const FieldView &field : view->fields)
        record.fields << valueOf(field);
    static_cast<RecordFacts &>(record) = *view;
    return record;
}

const RecordView *RecordReader::nextView()
{
    m_held.clear();
    std::optional<FileLine> read;
    do {
        read = readLine();
        if (!read)
            return nullptr;
    } while (!read->cut && IsBlankLine(read->text)); // a line cut is no blank one, kept or not
    FileLine &line = m_line;
    line = std::move(*read);
    RecordView &record = m_record;
    // The room of the last record's fields is kept for this one.
    record.fields.clear();
    static_cast<RecordFacts &>(record) = RecordFacts();
    record.cut = line.cut;
    record.firstLine = m_lineNumber;
    if (m_delimiter.isEmpty()) {
        record.fields << stripQuotes(line.text);
        return &record;
    }
    // Blanks before an opening quote are passed over, unless they delimit;
    // a delimiter with a double quote in it leaves quotes no other role.
    const bool blanksLead = !m_delimiter.startsWith(QLatin1Char(' '));
    const bool quoting = !m_delimiter.contains(QLatin1Char('"'));
    qsizetype pos = 0;
    for (;;) {
        qsizetype start = pos;
        while (blanksLead && start < line.text.size() && line.text[start] == QLatin1Char(' '))
            ++start;
        if (quoting && start < line.text.size() && line.text[start] == QLatin1Char('"')) {
            qsizetype at = start;
            QString value = quotedField(line, at, record);
            if (record.unclosed || at >= line.text.size()) {
                record.fields << FieldView{hold(std::move(value)), false};
                return &record;
            }
            const qsizetype d = line.text.indexOf(m_delimiter, at);
            // Text between the closing quote and the delimiter stays with the
            // field, blanks alone excepted.
            const QStringView rest = QStringView(line.text).mid(at, d < 0 ? -1 : d - at);
            if (!IsBlankLine(rest))
                value += rest;
            record.fields << FieldView{hold(std::move(value)), false};
            if (d < 0)
                return &record;
            pos = d + m_delimiter.size();
            continue;
        }
        const qsizetype d = line.text.indexOf(m_delimiter, pos);
        record.fields << stripQuotes(QStringView(line.text).mid(pos, d < 0 ? -1 : d - pos));
        if (d < 0)
            return &record;
        pos = d + m_delimiter.size();
    }
}

} // namespace transfer
