#include "platform/runtime/Strings.h"

#include "platform/runtime/Error.h"

namespace rt {

namespace {

Qt::CaseSensitivity sensitivity(Compare compare)
{
    return compare == vbTextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

void requirePositive(int value, const char *what)
{
    if (value < 1)
        throw Error(ErrorNumber::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                    QString::fromLatin1(what));
}

} // namespace

int InStr(int start, const QString &text, const QString &find, Compare compare)
{
    requirePositive(start, "InStr");
    if (text.isEmpty() || start > text.size() + 1)
        return 0;
    if (find.isEmpty())
        return start <= text.size() ? start : 0;
    const qsizetype at = text.indexOf(find, start - 1, sensitivity(compare));
    return at < 0 ? 0 : int(at) + 1;
}

int InStr(const QString &text, const QString &find, Compare compare)
{
    return InStr(1, text, find, compare);
}

int InStrRev(const QString &text, const QString &find, int start, Compare compare)
{
    if (start == 0 || start < -1)
        requirePositive(start, "InStrRev");
    if (text.isEmpty())
        return 0;
    const int end = start == -1 ? int(text.size()) : start;
    if (end > text.size())
        return 0;
    if (find.isEmpty())
        return end;
    const qsizetype from = end - find.size();
    if (from < 0)
        return 0;
    const qsizetype at = text.lastIndexOf(find, from, sensitivity(compare));
    return at < 0 ? 0 : int(at) + 1;
}

QString Replace(const QString &text, const QString &find, const QString &replacement, int start, int count,
                Compare compare)
{
    requirePositive(start, "Replace");
    if (start > text.size())
        return {};
    const QString rest = text.mid(start - 1);
    if (find.isEmpty() || count == 0)
        return rest;
    QString result;
    result.reserve(rest.size());
    const Qt::CaseSensitivity cs = sensitivity(compare);
    qsizetype from = 0;
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype at = rest.indexOf(find, from, cs);
        if (at < 0)
            break;
        result += QStringView(rest).mid(from, at - from);
        result += replacement;
        from = at + find.size();
        ++done;
    }
    result += QStringView(rest).mid(from);
    return result;
}

QStringList Split(const QString &text, const QString &delimiter, int limit, Compare compare)
{
    if (text.isEmpty() || limit == 0)
        return {};
    if (delimiter.isEmpty() || limit == 1)
        return {text};
    QStringList parts;
    const Qt::CaseSensitivity cs = sensitivity(compare);
    qsizetype from = 0;
    while (limit < 0 || parts.size() < limit - 1) {
        const qsizetype at = text.indexOf(delimiter, from, cs);
        if (at < 0)
            break;
        parts << text.mid(from, at - from);
        from = at + delimiter.size();
    }
    parts << text.mid(from);
    return parts;
}

int StrComp(const QString &a, const QString &b, Compare compare)
{
    const int c = QString::compare(a, b, sensitivity(compare));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString LTrim(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString RTrim(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString Trim(const QString &text)
{
    return LTrim(RTrim(text));
}

QString Space(int n)
{
    return StringOf(n, QLatin1Char(' '));
}

QString StringOf(int n, QChar ch)
{
    if (n < 0)
        requirePositive(n, "String");
    return QString(n, ch);
}

} // namespace rt
