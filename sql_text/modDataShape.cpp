#include "sql_text/modDataShape.h"

#include "sql_text/SqlSpans.h"
#include "sql_text/StatementGrammar.h"
#include "sql_text/clsDStreamBuffer.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Strings.h"
#include "session_state/modMain.h"

#include <QRegularExpression>

namespace modDataShape {

namespace {

const QString kBlankLine = QStringLiteral("\r\n\r\n");

// Characters that may stand on either side of a whole word. Tab, ";", ".",
// brackets and the double quote are deliberately not among them.
bool isWordDelimiter(QChar c)
{
    static const QString delimiters = QStringLiteral(" ()-+*/|=`:'?><,\r\n");
    return delimiters.contains(c);
}

// The words that make a text "altering", in the order they are tested.
const char *const kAlteringWords[] = {"Update", "Alter", "Delete", "UPDATETEXT", "Create", "Drop", "Insert"};

// The clean-up of a stretch of text outside quotes: runs of blanks and of
// blank lines collapsed, one pass each, and a line holding only blanks
// made empty, so that it separates statements.
QString cleanBlanks(const QString &part)
{
    QString text = clsDStreamBuffer::CleanDuplicates(part, QStringLiteral(" "));
    text = clsDStreamBuffer::CleanDuplicates(text, kBlankLine);
    text = clsDStreamBuffer::CleanDuplicates(text, QStringLiteral(" \r\n"));
    text.replace(QStringLiteral("\r\n \r\n"), kBlankLine);
    // The single pass above leaves a line of three or more blanks holding
    // blanks; such a line separates statements all the same.
    static const QRegularExpression blanksOnlyLine(QStringLiteral("\r\n +(?=\r\n)"));
    text.replace(blanksOnlyLine, rt::vbCrLf);
    return text;
}

} // namespace

QString StatementKey(int index)
{
    return QStringLiteral("K") + QString::number(index);
}

QStringList SplitStatements(const QString &strSQL, int &lngCount)
{
    // Without a reading of its own: as the global connection's session reads.
    const sqlgrammar::Reading reading =
        modMain::gConn ? sqlgrammar::SessionReading(*modMain::gConn) : sqlgrammar::Reading();
    return SplitStatements(strSQL, lngCount, reading);
}

QStringList SplitStatements(const QString &strSQL, int &lngCount, const sqlgrammar::Reading &reading)
{
    // The clean-up of blanks and blank lines never reaches into a quoted
    // literal or name: what the user typed there is data. A blank line
    // separates statements only in code: inside a literal (a function's
    // dollar-quoted body), a comment or a body of statements (BEGIN ATOMIC,
    // a trigger's BEGIN ... END) it is part of the statement.
    QStringList pieces{QString()};
    pieces.last().reserve(strSQL.size());
    for (const SqlSpan &span : sqlgrammar::Spans(strSQL, reading)) {
        const QString part = strSQL.mid(span.begin, span.end - span.begin);
        if (span.kind == SqlSpan::Quoted) {
            pieces.last() += part;
            continue;
        }
        const QString cleaned = cleanBlanks(part);
        if (span.kind != SqlSpan::Code) {
            pieces.last() += cleaned;
            continue;
        }
        const QStringList cut = cleaned.split(kBlankLine);
        pieces.last() += cut.first();
        pieces += cut.mid(1);
    }
    // A piece ends where the next begins; blank lines of code that follow
    // one another leave empty pieces, dropped below.

    QStringList statements;
    lngCount = -1;
    for (const QString &piece : std::as_const(pieces)) {
        QString stripped = piece;
        stripped.remove(rt::vbCrLf);
        if (rt::Trim(stripped).isEmpty())
            continue;
        ++lngCount;
        statements.append(piece);
    }
    return statements;
}

bool ContainsWord(const QString &text, const QString &word)
{
    if (text.isEmpty() || word.isEmpty())
        return false;
    const QStringList pieces = text.split(word, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &before = pieces.at(i - 1);
        const QString &after = pieces.at(i);
        const bool leftOk = before.isEmpty() || isWordDelimiter(before.back());
        const bool rightOk = after.isEmpty() || isWordDelimiter(after.front());
        if (leftOk && rightOk)
            return true;
    }
    return false;
}

bool IsAlteringSQL(const QString &strText)
{
    for (const char *word : kAlteringWords) {
        if (ContainsWord(strText, QString::fromLatin1(word)))
            return true;
    }
    return false;
}

bool IsAlteringCode(const QString &statement, const sqlgrammar::Reading &reading)
{
    // Words in string literals, quoted names and comments are not SQL: each
    // of those stands as a single blank while the words are looked for.
    QString unread;
    const QList<SqlSpan> spans = sqlgrammar::Spans(statement, reading, &unread);
    if (!unread.isEmpty())
        return true;
    // Where the database's own lexer reads the text, whatever it takes for
    // blank space (a tab, a form feed) parts words as a blank does; ";"
    // stays no word boundary, as the test has always read it.
    const bool ownLexer = reading.dbms == ado::DbmsKind::PostgreSQL || reading.dbms == ado::DbmsKind::SQLite;
    QString code;
    code.reserve(statement.size());
    for (const SqlSpan &span : spans) {
        if (span.kind != SqlSpan::Code && span.kind != SqlSpan::Body) {
            code += QLatin1Char(' ');
            continue;
        }
        for (const QChar c : QStringView(statement).mid(span.begin, span.end - span.begin))
            code += ownLexer && c != u'\r' && c != u'\n' && c.isSpace() ? QChar(u' ') : c;
    }
    return IsAlteringSQL(code);
}

ado::RecordsetPtr OpenRecordset(const QString &strSQL, long options)
{
    if (!modMain::gConn)
        return nullptr;
    try {
        return modMain::gConn->Execute(strSQL, nullptr, options);
    } catch (const rt::Error &) {
        return nullptr;
    }
}

} // namespace modDataShape
