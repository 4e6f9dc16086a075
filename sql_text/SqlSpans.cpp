#include "sql_text/SqlSpans.h"

namespace {

// The index just past a quoted stretch that opens at `open`; a doubled
// closing character stands for itself and does not close it.
qsizetype quotedEnd(const QString &text, qsizetype open, QChar closing)
{
    qsizetype i = open + 1;
    while (i < text.size()) {
        if (text.at(i) == closing) {
            if (i + 1 < text.size() && text.at(i + 1) == closing) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

qsizetype lineCommentEnd(const QString &text, qsizetype open)
{
    qsizetype i = open + 2;
    while (i < text.size() && text.at(i) != QLatin1Char('\r') && text.at(i) != QLatin1Char('\n'))
        ++i;
    return i;
}

qsizetype blockCommentEnd(const QString &text, qsizetype open)
{
    const qsizetype close = text.indexOf(QLatin1String("*/"), open + 2);
    return close < 0 ? text.size() : close + 2;
}

} // namespace

QList<SqlSpan> scanSql(const QString &text, bool backQuotes)
{
    QList<SqlSpan> spans;
    qsizetype codeStart = 0;
    qsizetype i = 0;
    auto special = [&](qsizetype end, SqlSpan::Kind kind) {
        if (i > codeStart)
            spans.append({codeStart, i, SqlSpan::Code});
        spans.append({i, end, kind});
        i = end;
        codeStart = end;
    };
    while (i < text.size()) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || (backQuotes && c == QLatin1Char('`')))
            special(quotedEnd(text, i, c), SqlSpan::Quoted);
        else if (c == QLatin1Char('['))
            special(quotedEnd(text, i, QLatin1Char(']')), SqlSpan::Quoted);
        else if (c == QLatin1Char('-') && next == QLatin1Char('-'))
            special(lineCommentEnd(text, i), SqlSpan::Comment);
        else if (c == QLatin1Char('/') && next == QLatin1Char('*'))
            special(blockCommentEnd(text, i), SqlSpan::Comment);
        else
            ++i;
    }
    if (i > codeStart)
        spans.append({codeStart, i, SqlSpan::Code});
    return spans;
}
