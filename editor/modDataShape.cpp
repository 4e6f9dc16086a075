#include "editor/modDataShape.h"

#include "editor/clsDStreamBuffer.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Error.h"
#include "shell/modMain.h"

#include <QRegularExpression>

namespace modDataShape {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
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

} // namespace

QString StatementKey(int index)
{
    return QStringLiteral("K") + QString::number(index);
}

QStringList SplitStatements(const QString &strSQL, int &lngCount)
{
    QString text = clsDStreamBuffer::CleanDuplicates(strSQL, QStringLiteral(" "));
    text = clsDStreamBuffer::CleanDuplicates(text, kBlankLine);
    text = clsDStreamBuffer::CleanDuplicates(text, QStringLiteral(" \r\n"));
    text.replace(QStringLiteral("\r\n \r\n"), kBlankLine);
    // The single pass above leaves a line of three or more blanks holding
    // blanks; such a line separates statements all the same.
    static const QRegularExpression blanksOnlyLine(QStringLiteral("\r\n +(?=\r\n)"));
    text.replace(blanksOnlyLine, kCrLf);

    QStringList statements;
    lngCount = -1;
    const QStringList pieces = text.split(kBlankLine);
    for (const QString &piece : pieces) {
        QString stripped = piece;
        stripped.remove(kCrLf);
        if (stripped.trimmed().isEmpty())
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

ado::RecordsetPtr OpenRecordset(const QString &strSQL)
{
    if (!modMain::gConn)
        return nullptr;
    try {
        return modMain::gConn->Execute(strSQL, nullptr, ado::adOptionUnspecified);
    } catch (const rt::Error &) {
        return nullptr;
    }
}

} // namespace modDataShape
