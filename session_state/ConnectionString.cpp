#include "session_state/ConnectionString.h"

#include "platform/ado/ConnectionValue.h"

namespace connectionstring {

namespace {

const QString kMask = QStringLiteral("********");

bool isPasswordKey(const QString &key)
{
    const QString k = key.trimmed();
    return k.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           k.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

QString quoted(const QString &key, const QString &value)
{
    // Driver names are braced always, as driver managers expect them.
    if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
        return ado::BraceConnectionValue(value);
    return ado::QuoteConnectionValue(value);
}

} // namespace

QString Compose(const QList<Pair> &pairs)
{
    QString out;
    for (const Pair &pair : pairs) {
        if (pair.second.isEmpty())
            continue;
        out += pair.first + QLatin1Char('=') + quoted(pair.first, pair.second) + QLatin1Char(';');
    }
    return out;
}

namespace {

// One "key=value;" of a string: where its "=" stands, where its value as
// written ends (after the closing brace of a braced value) and where the next
// pair begins; equals is -1 when no pair is left.
struct PairSpan {
    int equals = -1;
    int valueEnd = 0;
    int next = 0;
};

PairSpan nextPair(const QString &text, int from)
{
    PairSpan span;
    const int n = int(text.size());
    span.equals = int(text.indexOf(QLatin1Char('='), from));
    if (span.equals < 0)
        return span;
    int end = span.equals + 1;
    if (end < n && text.at(end) == QLatin1Char('{')) {
        // "}}" inside braces is a brace of the value.
        ++end;
        while (end < n && !(text.at(end) == QLatin1Char('}') && (end + 1 >= n || text.at(end + 1) != QLatin1Char('}'))))
            end += text.at(end) == QLatin1Char('}') ? 2 : 1;
        end = qMin(end + 1, n);
    } else {
        const int semicolon = int(text.indexOf(QLatin1Char(';'), end));
        end = semicolon < 0 ? n : semicolon;
    }
    span.valueEnd = end;
    const int semicolon = int(text.indexOf(QLatin1Char(';'), end));
    span.next = semicolon < 0 ? n : semicolon + 1;
    return span;
}

// A value as written: braces removed, doubled closing braces made single.
QString unbraced(const QString &written)
{
    if (!written.startsWith(QLatin1Char('{')))
        return written;
    QString value = written.mid(1);
    if (value.endsWith(QLatin1Char('}')))
        value.chop(1);
    return value.replace(QStringLiteral("}}"), QStringLiteral("}"));
}

} // namespace

QList<Pair> Parse(const QString &text)
{
    QList<Pair> pairs;
    for (int i = 0; i < text.size();) {
        const PairSpan span = nextPair(text, i);
        if (span.equals < 0)
            break;
        const QString key = text.mid(i, span.equals - i).trimmed();
        if (!key.isEmpty())
            pairs.append({key, unbraced(text.mid(span.equals + 1, span.valueEnd - span.equals - 1))});
        i = span.next;
    }
    return pairs;
}

QString MaskPassword(const QString &text)
{
    return ReplacePassword(text, kMask);
}

QString ReplacePassword(const QString &text, const QString &placeholder)
{
    QList<Pair> pairs = Parse(text);
    bool replaced = false;
    for (Pair &pair : pairs) {
        if (isPasswordKey(pair.first) && !pair.second.isEmpty()) {
            pair.second = placeholder;
            replaced = true;
        }
    }
    return replaced ? Compose(pairs) : text;
}

QString MaskPasswordAsWritten(const QString &text)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const PairSpan span = nextPair(text, i);
        if (span.equals < 0)
            break;
        out += text.mid(i, span.equals + 1 - i);
        if (isPasswordKey(text.mid(i, span.equals - i)) && span.valueEnd > span.equals + 1)
            out += kMask;
        else
            out += text.mid(span.equals + 1, span.valueEnd - span.equals - 1);
        out += text.mid(span.valueEnd, span.next - span.valueEnd);
        i = span.next;
    }
    return out + text.mid(i);
}

QString RestorePassword(const QString &shown, const QString &original)
{
    QList<Pair> pairs = Parse(shown);
    QString password;
    for (const Pair &pair : Parse(original))
        if (isPasswordKey(pair.first))
            password = pair.second;
    bool restored = false;
    for (Pair &pair : pairs) {
        if (isPasswordKey(pair.first) && pair.second == kMask) {
            pair.second = password;
            restored = true;
        }
    }
    return restored ? Compose(pairs) : shown;
}

} // namespace connectionstring
