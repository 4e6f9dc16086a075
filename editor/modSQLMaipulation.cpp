#include "editor/modSQLMaipulation.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Session.h"
#include "platform/runtime/Error.h"
#include "shell/modMain.h"

#include <QStringList>

namespace modSQLMaipulation {

namespace {

// The one dialect here whose names cannot stand in brackets: PostgreSQL
// quotes with double quotes and folds unquoted names to lower case.
bool GlobalConnectionQuotesDoubly()
{
    struct Known {
        std::weak_ptr<ado::Connection> connection;
        QString connectionString;
        bool doubly = false;
    };
    static Known known;
    const std::shared_ptr<ado::Connection> &conn = modMain::gConn;
    if (!conn || conn->State() != ado::adStateOpen)
        return false;
    // The session is asked once per connection: names are quoted for every
    // probe of a schema load.
    if (known.connection.lock() == conn && known.connectionString == conn->ConnectionString())
        return known.doubly;
    try {
        const QString dbms = conn->session().property(QStringLiteral("DBMS Name")).toString();
        known = {conn, conn->ConnectionString(), dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)};
    } catch (const rt::Error &) {
        return false;
    }
    return known.doubly;
}

// A name PostgreSQL reads as written without quotes.
bool IsFoldedName(const QString &name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (const QChar c : name)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
              || c == QLatin1Char('_') || c == QLatin1Char('$')))
            return false;
    return true;
}

bool IsSubSelect(const QString &name)
{
    return name.contains(QLatin1Char(' ')) && name.contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

} // namespace

QString QuoteName(const QString &name)
{
    if (GlobalConnectionQuotesDoubly()) {
        if (name.isEmpty() || name.startsWith(QLatin1Char('"')) || IsFoldedName(name))
            return name;
        if (IsSubSelect(name))
            return QLatin1Char('(') + name + QLatin1Char(')');
        // A dotted name is schema and table, as the bracket form reads it too:
        // each part is quoted on its own.
        QStringList parts = name.split(QLatin1Char('.'));
        for (QString &part : parts) {
            if (IsFoldedName(part))
                continue;
            part.replace(QLatin1Char('"'), QLatin1String("\"\""));
            part = QLatin1Char('"') + part + QLatin1Char('"');
        }
        return parts.join(QLatin1Char('.'));
    }
    if (name.contains(QLatin1Char('[')) || !name.contains(QLatin1Char(' ')))
        return name;
    if (IsSubSelect(name))
        return QLatin1Char('(') + name + QLatin1Char(')');
    // A closing bracket inside the name would end the name early and let
    // the rest of it be read as SQL: doubled, it stays part of the name.
    QString inner = name;
    inner.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

std::optional<QString> BreakBeforeKeyword(const QString &strText, const QString &strKeyword)
{
    if (strKeyword.isEmpty())
        return strText;
    const QStringList pieces = strText.split(strKeyword, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    QString result;
    for (const QString &piece : pieces) {
        if (result.isEmpty()) {
            result = piece;
            continue;
        }
        const QChar c = result.back();
        if (c == QLatin1Char('['))
            return std::nullopt;
        const bool noBreak = c.unicode() < 46 && c != QLatin1Char(' ') && c != QLatin1Char(',')
                             && c != QLatin1Char(')') && c != QLatin1Char('*');
        if (!noBreak)
            result += QStringLiteral("\r\n");
        result += strKeyword + piece;
    }
    return result;
}

QString BreakAtKeyword(const QString &strText, const QString &strKeyword)
{
    const std::optional<QString> broken = BreakBeforeKeyword(QLatin1Char(' ') + strText, strKeyword);
    return broken ? broken->mid(1) : strText;
}

} // namespace modSQLMaipulation
