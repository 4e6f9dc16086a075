#include "shell/ConnectionString.h"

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

QList<Pair> Parse(const QString &text)
{
    QList<Pair> pairs;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const int equals = int(text.indexOf(QLatin1Char('='), i));
        if (equals < 0)
            break;
        const QString key = text.mid(i, equals - i).trimmed();
        QString value;
        int j = equals + 1;
        if (j < n && text.at(j) == QLatin1Char('{')) {
            ++j;
            while (j < n) {
                if (text.at(j) == QLatin1Char('}')) {
                    if (j + 1 < n && text.at(j + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            const int semicolon = int(text.indexOf(QLatin1Char(';'), j));
            i = semicolon < 0 ? n : semicolon + 1;
        } else {
            const int semicolon = int(text.indexOf(QLatin1Char(';'), j));
            const int end = semicolon < 0 ? n : semicolon;
            value = text.mid(j, end - j);
            i = end + 1;
        }
        if (!key.isEmpty())
            pairs.append({key, value});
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
