// SQLite text as SQLite's own sqlite3_complete reads it. A walk through the
// text stops at each character that may open a literal, quoted name or
// comment ('  "  `  [  --  /*) and at each place where one may close; SQLite
// says whether it closes there, by calling a statement made of the stretch
// complete. The same call decides which ";" ends a statement (not the
// ";" of a trigger's body) and which blank line lies inside a trigger.
#include "sql_text/GrammarReaders.h"
#include "sql_text/Utf8Text.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace sqlgrammar {

namespace {

struct SqliteRead {
    QList<SqlSpan> spans;
    QStringList statements;
};

class SqliteReader {
public:
    explicit SqliteReader(const QString &text) : m_text(text), m_utf8(text), m_bytes(m_utf8.bytes.constData()),
                                                 m_size(m_utf8.bytes.size())
    {
    }

    SqliteRead read()
    {
        SqliteRead out;
        const QList<SqlSpan> lexed = lexedSpans();
        for (const SqlSpan &span : lexed) {
            if (span.kind == SqlSpan::Code)
                walkCode(span, out);
            else
                addSpan(out, span.begin, span.end, span.kind);
            if (span.kind == SqlSpan::Quoted)
                m_statementHasCode = true;
        }
        endStatement(out, m_size, m_size);
        return out;
    }

private:
    // True when SQLite calls "SELECT " and the bytes from..to, ended by ";",
    // complete: whatever opened at `from` has closed by `to`.
    bool closedBy(qsizetype from, qsizetype to)
    {
        m_probe.assign("SELECT ");
        m_probe.append(m_bytes + from, size_t(to - from));
        m_probe.push_back(';');
        return sqlite3_complete(m_probe.c_str()) != 0;
    }

    // True when the bytes from..to, ended by `ending`, are complete
    // statements to SQLite.
    bool complete(qsizetype from, qsizetype to, const char *ending)
    {
        m_probe.assign(m_bytes + from, size_t(to - from));
        m_probe.append(ending);
        return sqlite3_complete(m_probe.c_str()) != 0;
    }

    // Where a literal, quoted name or comment opening at `open` ends: at the
    // first place where one of its closers stands and SQLite calls it closed;
    // at the end of the text when there is none. A line comment ends before
    // its line end.
    qsizetype closeOf(qsizetype open, const char *closers, qsizetype closerLength, bool lineComment)
    {
        qsizetype from = open + (lineComment || closerLength == 2 ? 2 : 1);
        while (from < m_size) {
            qsizetype at = -1;
            for (qsizetype i = from; i < m_size && at < 0; ++i) {
                if (closerLength == 2 ? (i + 1 < m_size && std::memcmp(m_bytes + i, closers, 2) == 0)
                                      : (m_bytes[i] != '\0' && std::strchr(closers, m_bytes[i]) != nullptr))
                    at = i;
            }
            if (at < 0)
                break;
            const qsizetype past = at + closerLength;
            if (closedBy(open, past)) {
                if (!lineComment)
                    return past;
                // The comment's text ends where its line end begins.
                return at - 1 > open && m_bytes[at] == '\n' && m_bytes[at - 1] == '\r' ? at - 1 : at;
            }
            from = at + 1;
        }
        return m_size;
    }

    // The literals, quoted names and comments; code between them.
    QList<SqlSpan> lexedSpans()
    {
        QList<SqlSpan> spans;
        qsizetype code = 0;
        qsizetype i = 0;
        while (i < m_size) {
            const char c = m_bytes[i];
            const char next = i + 1 < m_size ? m_bytes[i + 1] : '\0';
            qsizetype end = -1;
            SqlSpan::Kind kind = SqlSpan::Quoted;
            if (c == '\'' || c == '"' || c == '`') {
                const char closer[2] = {c, '\0'};
                end = closeOf(i, closer, 1, false);
            } else if (c == '[') {
                end = closeOf(i, "]", 1, false);
            } else if (c == '-' && next == '-') {
                end = closeOf(i, "\r\n", 1, true);
                kind = SqlSpan::Comment;
            } else if (c == '/' && next == '*') {
                end = closeOf(i, "*/", 2, false);
                kind = SqlSpan::Comment;
            }
            if (end < 0) {
                ++i;
                continue;
            }
            if (i > code)
                spans.append({code, i, SqlSpan::Code});
            spans.append({i, end, kind});
            i = end;
            code = end;
        }
        if (code < m_size)
            spans.append({code, m_size, SqlSpan::Code});
        return spans;
    }

    // The length of a blank line starting with the line end at `at` (CR LF,
    // blanks, CR LF), 0 when none starts there.
    qsizetype blankLineAt(qsizetype at, qsizetype end) const
    {
        if (at + 1 >= end || m_bytes[at] != '\r' || m_bytes[at + 1] != '\n')
            return 0;
        qsizetype i = at + 2;
        while (i < end && m_bytes[i] == ' ')
            ++i;
        return i + 1 < end && m_bytes[i] == '\r' && m_bytes[i + 1] == '\n' ? i + 2 - at : 0;
    }

    // The end of the blank lines that follow one another from `at`.
    qsizetype blankLinesEnd(qsizetype at, qsizetype end) const
    {
        while (const qsizetype blank = blankLineAt(at, end))
            at += blank - 2;
        return at + 2;
    }

    // Statement ends and bodies in a stretch of code (bytes in the span).
    void walkCode(const SqlSpan &span, SqliteRead &out)
    {
        qsizetype done = span.begin;
        for (qsizetype i = span.begin; i < span.end;) {
            const char c = m_bytes[i];
            if (c == ';' && complete(m_start, i + 1, "")) {
                addSpan(out, done, i + 1, SqlSpan::Code);
                done = i + 1;
                endStatement(out, i, i + 1);
                ++i;
                continue;
            }
            if (const qsizetype blank = blankLineAt(i, span.end)) {
                // A blank line ends the block unless it stands inside a
                // trigger's body: there a ";" would not end the statement.
                if (complete(m_start, i, "\n;")) {
                    endStatement(out, i, i + 2);
                    // The second line end may begin the next blank line.
                    i += blank - 2;
                } else {
                    // The body takes in every blank line of the run.
                    const qsizetype past = blankLinesEnd(i, span.end);
                    addSpan(out, done, i, SqlSpan::Code);
                    addSpan(out, i, past, SqlSpan::Body);
                    done = past;
                    i = past;
                }
                continue;
            }
            if (!std::strchr(" \t\r\n\f", c))
                m_statementHasCode = true;
            ++i;
        }
        addSpan(out, done, span.end, SqlSpan::Code);
    }

    void addSpan(SqliteRead &out, qsizetype begin, qsizetype end, SqlSpan::Kind kind)
    {
        appendSpan(out.spans, m_utf8.at(begin), m_utf8.at(end), kind);
    }

    // The statement from the last end up to `end` (bytes), the next one
    // starting at `next`.
    void endStatement(SqliteRead &out, qsizetype end, qsizetype next)
    {
        if (m_statementHasCode) {
            const qsizetype from = m_utf8.at(m_start);
            out.statements.append(m_text.mid(from, m_utf8.at(end) - from).trimmed());
        }
        m_start = next;
        m_statementHasCode = false;
    }

    const QString &m_text;
    const Utf8Text m_utf8;
    const char *m_bytes;
    const qsizetype m_size;
    std::string m_probe;
    // Where the statement being read began (bytes), and whether it holds
    // more than blanks and comments so far.
    qsizetype m_start = 0;
    bool m_statementHasCode = false;
};

} // namespace

QList<SqlSpan> sqliteSpans(const QString &text)
{
    return SqliteReader(text).read().spans;
}

QStringList sqliteStatements(const QString &text)
{
    return SqliteReader(text).read().statements;
}

} // namespace sqlgrammar
