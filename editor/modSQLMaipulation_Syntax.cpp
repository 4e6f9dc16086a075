// The syntax check's two probes.
#include "editor/modSQLMaipulation_Analysis.h"

#include "editor/SqlSpans.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "shell/modMain.h"

#include <functional>
#include <optional>

namespace modSQLMaipulation {

namespace {

// The derived table's name; without AS, which Oracle refuses there.
const QString kProbeAlias = QStringLiteral("qw_probe");

// The statement without the ";" that ends it (comments and blanks after it
// stay): inside the parentheses of a derived table it would be an error.
QString withoutClosingSemicolon(const QString &statement)
{
    const QList<SqlSpan> spans = scanSql(statement);
    for (qsizetype s = spans.size() - 1; s >= 0; --s) {
        const SqlSpan &span = spans.at(s);
        if (span.kind == SqlSpan::Comment)
            continue;
        if (span.kind == SqlSpan::Quoted)
            return statement;
        for (qsizetype i = span.end - 1; i >= span.begin; --i) {
            const QChar c = statement.at(i);
            if (c.isSpace())
                continue;
            if (c != QLatin1Char(';'))
                return statement;
            QString trimmed = statement;
            trimmed.remove(i, 1);
            return trimmed;
        }
    }
    return statement;
}

// The error text of a step that failed, nothing when it succeeded.
std::optional<QString> failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const rt::Error &e) {
        return e.Description();
    }
    return std::nullopt;
}

void execute(ado::Connection &connection, const QString &sql)
{
    connection.Execute(sql, nullptr, ado::adExecuteNoRecords);
}

} // namespace

QString ZeroRowProbe(const QString &statement)
{
    return QStringLiteral("SELECT * FROM (") + withoutClosingSemicolon(statement) + QStringLiteral("\r\n) ") +
           kProbeAlias + QStringLiteral(" WHERE 1=0");
}

QString CheckSyntaxSQL(const QString &strSQL)
{
    ado::Connection *conn = modMain::gConn.get();
    if (!conn || failureOf([&] { execute(*conn, QStringLiteral("SET NOEXEC ON")); }))
        return kProbeUnavailable;
    const std::optional<QString> failure = failureOf([&] { execute(*conn, strSQL); });
    if (failureOf([&] { execute(*conn, QStringLiteral("SET NOEXEC OFF")); }))
        return kProbeUnavailable;
    return failure.value_or(QString());
}

QString CheckSyntaxTrans(const QString &strSQL)
{
    ado::Connection *conn = modMain::gConn.get();
    if (!conn || failureOf([&] { conn->BeginTrans(); }))
        return kProbeUnavailable;
    // Once begun, the transaction is never left open.
    const std::optional<QString> failure = failureOf([&] { execute(*conn, strSQL); });
    if (failureOf([&] { conn->RollbackTrans(); }))
        return kProbeUnavailable;
    return failure.value_or(QString());
}

} // namespace modSQLMaipulation
