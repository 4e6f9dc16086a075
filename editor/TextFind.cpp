#include "editor/TextFind.h"

#include "platform/runtime/Like.h"

#include <QStringMatcher>

namespace textfind {

bool IsWordDelimiter(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\r': case '\n': case '\t': case ',': case ')': case '(': case ':': case '$': case '&': case 0x00EE:
        return true;
    default:
        return false;
    }
}

QString UpperSameLength(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = c.toUpper();
    return out;
}

qsizetype FindMatch(const QString &text, qsizetype from, const QString &criteria, bool exact, bool caseSensitive)
{
    const qsizetype len = criteria.size();
    const qsizetype last = text.size() - len;
    if (len == 0 || from < 0)
        return -1;
    const QString pattern = caseSensitive ? criteria : UpperSameLength(criteria);
    auto whole = [&](qsizetype i) {
        if (!exact)
            return true;
        if (i > 0 && !IsWordDelimiter(text.at(i - 1)))
            return false;
        return i + len >= text.size() || IsWordDelimiter(text.at(i + len));
    };
    static const QString patternChars = QStringLiteral("?*#[");
    bool plain = true;
    for (QChar c : pattern)
        plain = plain && !patternChars.contains(c);
    if (plain) {
        const QStringMatcher matcher(pattern, Qt::CaseSensitive);
        for (qsizetype i = matcher.indexIn(text, from); i >= 0 && i <= last; i = matcher.indexIn(text, i + 1))
            if (whole(i))
                return i;
        return -1;
    }
    for (qsizetype i = from; i <= last; ++i)
        if (whole(i) && rt::Like(text.mid(i, len), pattern, rt::vbBinaryCompare))
            return i;
    return -1;
}

} // namespace textfind
