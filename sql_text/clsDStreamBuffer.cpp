#include "sql_text/clsDStreamBuffer.h"

void clsDStreamBuffer::Clear()
{
    m_buffer.clear();
    m_position = 0;
}

void clsDStreamBuffer::AppendString(const QString &strData)
{
    m_buffer += strData;
    m_endOfStream = false;
}

QString clsDStreamBuffer::ReadChar()
{
    const qsizetype n = m_buffer.size();
    if (m_position < n) {
        m_lastToken = m_buffer.mid(m_position, 1);
        ++m_position;
        m_endOfStream = (m_position == n);
    } else {
        m_lastToken.clear();
        m_position = n;
        m_endOfStream = true;
    }
    return m_lastToken;
}

// The token runs from the next unread character to just before `stop` (a
// 0-based index); the position moves to `consumedThrough` characters.
QString clsDStreamBuffer::takeUpTo(qsizetype stop, qsizetype consumedThrough)
{
    m_lastToken = m_buffer.mid(m_position, stop - m_position);
    m_position = consumedThrough;
    m_endOfStream = (m_position == m_buffer.size());
    return m_lastToken;
}

QString clsDStreamBuffer::takeRest()
{
    m_lastToken = m_position < m_buffer.size() ? m_buffer.mid(m_position) : QString();
    m_position = m_buffer.size();
    m_endOfStream = true;
    return m_lastToken;
}

// Where the separator begins at or after the next unread character, or -1.
// An empty separator is found right at the next unread character, so a read
// with it gives an empty token and consumes one character.
qsizetype clsDStreamBuffer::findSeparator(const QString &strSeperator, Qt::CaseSensitivity cs) const
{
    if (m_position >= m_buffer.size())
        return -1;
    if (strSeperator.isEmpty())
        return m_position;
    return m_buffer.indexOf(strSeperator, m_position, cs);
}

QString clsDStreamBuffer::ReadUntill(const QString &strSeperator, int Compare)
{
    const Qt::CaseSensitivity cs = Compare == TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const qsizetype i = findSeparator(strSeperator, cs);
    if (i >= 0)
        return takeUpTo(i, i + 1);
    return takeRest();
}

QString clsDStreamBuffer::ReadUntill2(const QString &strSeperator)
{
    const qsizetype i = findSeparator(strSeperator, Qt::CaseSensitive);
    const qsizetype j = m_buffer.indexOf(QLatin1Char('\n'), m_position);
    qsizetype stop = -1;
    if (i >= 0 && j >= 0)
        stop = qMin(i, j);
    else
        stop = i >= 0 ? i : j;
    if (stop >= 0)
        return takeUpTo(stop, stop + 1);
    return takeRest();
}

QString clsDStreamBuffer::ReadLine()
{
    const qsizetype i = m_buffer.indexOf(QLatin1String("\r\n"), m_position);
    if (i >= 0) {
        // A line end is consumed whole; the end flag is left alone, so a
        // buffer ending in CR LF yields one more, empty, line.
        m_lastToken = m_buffer.mid(m_position, i - m_position);
        m_position = i + 2;
        return m_lastToken;
    }
    return takeRest();
}

QString clsDStreamBuffer::ReadAll()
{
    m_lastToken = m_buffer;
    return m_lastToken;
}

QString clsDStreamBuffer::CleanDuplicates(const QString &strText, const QString &strChar)
{
    if (strChar.isEmpty())
        return strText;
    QString doubled = strChar + strChar;
    QString result = strText;
    result.replace(doubled, strChar);
    return result;
}
