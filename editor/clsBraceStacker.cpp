#include "editor/clsBraceStacker.h"

#include "platform/controls/RichTextBox.h"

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

long long clsBraceStacker::CountOccurrences(const QString &what) const
{
    return what.isEmpty() ? 0 : m_saved.count(what);
}

void clsBraceStacker::PairBraces()
{
    m_balanced = CountOccurrences(m_open) == CountOccurrences(m_close);
    if (m_open.isEmpty() || m_close.isEmpty())
        return;
    for (qsizetype i = 0; i < m_saved.size(); ++i) {
        const QStringView at = QStringView(m_saved).mid(i);
        if (at.startsWith(m_open)) {
            m_groups.append(Group{i + 1, 0});
        } else if (at.startsWith(m_close)) {
            qsizetype g = m_groups.size() - 1;
            while (g > 0 && m_groups.at(g).close != 0)
                --g;
            if (g > 0 && m_groups.at(g).open != 0)
                m_groups[g].close = i + 1;
            else
                m_groups.append(Group{0, i + 1});
        }
    }
}

void clsBraceStacker::PairQuotes()
{
    m_balanced = CountOccurrences(m_open) % 2 == 0;
    if (m_open.isEmpty())
        return;
    for (qsizetype i = m_saved.indexOf(m_open); i >= 0; i = m_saved.indexOf(m_open, i + m_open.size())) {
        if (m_groups.size() == 1 || m_groups.last().close != 0)
            m_groups.append(Group{i + 1, 0});
        else
            m_groups.last().close = i + 1;
    }
}

QString clsBraceStacker::FocusOnGroup(long long GroupIndex) const
{
    if (GroupIndex < 1 || GroupIndex > GetLength())
        return m_saved;
    const Group &g = m_groups.at(GroupIndex);
    QString s = m_saved;
    if (g.open && g.close) {
        // The closing delimiter first, so the opening's position still holds.
        s.replace(g.close - 1, m_close.size(), m_close + QStringLiteral("\\b0 "));
        s.replace(g.open - 1, m_open.size(), QStringLiteral("\\b ") + m_open);
    } else if (g.open) {
        s.replace(g.open - 1, m_open.size(), QStringLiteral("\\i ") + m_open);
    } else {
        s.replace(g.close - 1, m_close.size(), QStringLiteral("\\i ") + m_close);
    }
    return s;
}
