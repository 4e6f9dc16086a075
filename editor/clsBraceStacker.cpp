#include "editor/clsBraceStacker.h"

#include "platform/controls/RichTextBox.h"

#include <algorithm>

bool clsBraceStacker::IsBroken(long long Index) const
{
    if (Index < 0 || Index >= m_groups.size())
        return false;
    const Group &g = m_groups.at(Index);
    return g.open == 0 || g.close == 0;
}

void clsBraceStacker::SetTextBody(ctl::RichTextBox *RTFc, const QString &strOpenBrace, const QString &strCloseBrace)
{
    m_saved = RTFc ? RTFc->TextRTF() : QString();
    m_open = strOpenBrace;
    m_close = strCloseBrace;
    m_groups = {Group{}};
    if (m_open == m_close)
        PairQuotes();
    else
        PairBraces();
    m_groups.append(Group{});
}

// The delimiters of the RTF text in order, each with its 1-based position.
// RTF's escapes are read as RTF reads them: the apostrophe of a hex escape
// (\'0c) is no quote, and a delimiter escaped by a backslash (\{, \}) is
// found at its backslash, so that a highlight goes in front of the whole
// escape and the text stays the same text.
QList<clsBraceStacker::Delimiter> clsBraceStacker::Delimiters() const
{
    QList<Delimiter> found;
    const qsizetype n = m_saved.size();
    for (qsizetype i = 0; i < n; ++i) {
        qsizetype at = i;
        if (m_saved.at(i) == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = m_saved.at(i + 1);
            if (next == QLatin1Char('\'')) {
                i += 3; // the hex escape's two digits
                continue;
            }
            if (next != QLatin1Char('\\') && next != QLatin1Char('{') && next != QLatin1Char('}'))
                continue; // a control word: letters, digits and its delimiter blank
            ++i;
        }
        const QStringView rest = QStringView(m_saved).mid(i);
        if (!m_open.isEmpty() && rest.startsWith(m_open))
            found.append(Delimiter{at + 1, true});
        else if (!m_close.isEmpty() && rest.startsWith(m_close))
            found.append(Delimiter{at + 1, false});
    }
    return found;
}

void clsBraceStacker::PairBraces()
{
    const QList<Delimiter> delimiters = Delimiters();
    const auto openings =
        std::count_if(delimiters.begin(), delimiters.end(), [](const Delimiter &d) { return d.opening; });
    m_balanced = openings * 2 == delimiters.size();
    for (const Delimiter &d : delimiters) {
        if (d.opening) {
            m_groups.append(Group{d.position, 0});
            continue;
        }
        qsizetype g = m_groups.size() - 1;
        while (g > 0 && m_groups.at(g).close != 0)
            --g;
        if (g > 0 && m_groups.at(g).open != 0)
            m_groups[g].close = d.position;
        else
            m_groups.append(Group{0, d.position});
    }
}

void clsBraceStacker::PairQuotes()
{
    const QList<Delimiter> quotes = Delimiters();
    m_balanced = quotes.size() % 2 == 0;
    for (const Delimiter &q : quotes) {
        if (m_groups.size() == 1 || m_groups.last().close != 0)
            m_groups.append(Group{q.position, 0});
        else
            m_groups.last().close = q.position;
    }
}

// The length of the delimiter at a 1-based position, its escape included.
qsizetype clsBraceStacker::DelimiterLength(qsizetype position, const QString &delimiter) const
{
    return m_saved.at(position - 1) == QLatin1Char('\\') ? delimiter.size() + 1 : delimiter.size();
}

QString clsBraceStacker::FocusOnGroup(long long GroupIndex) const
{
    if (GroupIndex < 1 || GroupIndex > GetLength())
        return m_saved;
    const Group &g = m_groups.at(GroupIndex);
    QString s = m_saved;
    if (g.open && g.close) {
        // The closing delimiter first, so the opening's position still holds.
        s.insert(g.close - 1 + DelimiterLength(g.close, m_close), QStringLiteral("\\b0 "));
        s.insert(g.open - 1, QStringLiteral("\\b "));
    } else {
        s.insert((g.open ? g.open : g.close) - 1, QStringLiteral("\\i "));
    }
    return s;
}
