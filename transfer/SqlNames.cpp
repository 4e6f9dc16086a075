#include "transfer/SqlNames.h"

#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"

#include <QStringList>

namespace transfer {

QString IdentifierQuote(ado::Connection &connection)
{
    try {
        const QString quote = connection.session().property(QStringLiteral("Identifier Quote Char")).toString().trimmed();
        if (!quote.isEmpty())
            return quote;
    } catch (const rt::Error &) {
        // A driver that cannot say takes the standard quote.
    }
    return QStringLiteral("\"");
}

namespace {

// The parts of a qualified name; dots inside brackets or quotes stay.
QStringList nameParts(const QString &name)
{
    QStringList parts;
    QString part;
    QChar closing;
    for (const QChar c : name) {
        if (!closing.isNull()) {
            part += c;
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            closing = c;
        } else if (c == QLatin1Char('.')) {
            parts << part;
            part.clear();
            continue;
        }
        part += c;
    }
    parts << part;
    return parts;
}

QString unwrapped(const QString &part)
{
    const QString t = part.trimmed();
    if (t.size() >= 2
        && ((t.front() == QLatin1Char('[') && t.back() == QLatin1Char(']'))
            || (t.front() == QLatin1Char('"') && t.back() == QLatin1Char('"'))
            || (t.front() == QLatin1Char('`') && t.back() == QLatin1Char('`'))))
        return t.mid(1, t.size() - 2);
    return t;
}

} // namespace

QString QuoteTable(const QString &name, const QString &quote)
{
    QStringList quoted;
    for (const QString &part : nameParts(name.trimmed())) {
        QString inner = unwrapped(part);
        inner.replace(quote, quote + quote);
        quoted << quote + inner + quote;
    }
    return quoted.join(QLatin1Char('.'));
}

QString QuoteSource(const QString &text, const QString &quote)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('(')))
        return t + QStringLiteral(" q");
    if (t.startsWith(QLatin1String("select"), Qt::CaseInsensitive) && t.size() > 6 && t[6].isSpace())
        return QStringLiteral("(") + t + QStringLiteral(") q");
    return QuoteTable(t, quote);
}

} // namespace transfer
