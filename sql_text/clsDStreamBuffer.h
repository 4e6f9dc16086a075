#pragma once

#include <QString>

// A reader over one in-memory string. Text is appended to the buffer and then
// consumed from the front in tokens (up to a separator, a line end, one
// character, or everything); the end-of-stream flag lets a caller loop until
// the buffer is used up. Positions are counted in characters; the next unread
// character is the one after the first `position` characters.
class clsDStreamBuffer {
public:
    enum CompareMethod { BinaryCompare = 0, TextCompare = 1 };

    // The text returned by the latest read.
    const QString &GetLastParse() const { return m_lastToken; }

    // Empties the buffer and rewinds; the end flag and the last token stay.
    void Clear();

    // The next character, or "" when none is left.
    QString ReadChar();

    // Appends text; reading goes on where it stopped.
    void AppendString(const QString &strData);

    // The text up to the next separator, or the rest. Only the separator's
    // first character is consumed; an empty separator gives an empty token
    // and consumes one character.
    QString ReadUntill(const QString &strSeperator, int Compare = BinaryCompare);

    // Like ReadUntill (exact comparison), but a line feed ends the token too.
    QString ReadUntill2(const QString &strSeperator);

    // The text up to the next CR LF, which is consumed whole.
    QString ReadLine();

    // The whole buffer, whatever has been read already.
    QString ReadAll();

    bool AtEndOfStream() const { return m_endOfStream; }
    // No member ever sets it: kept because callers may test it.
    bool AtEndOfLine() const { return m_endOfLine; }

    // strText with every strChar written twice in a row reduced to one, in a
    // single left-to-right pass (a run of three becomes two, of four two).
    static QString CleanDuplicates(const QString &strText, const QString &strChar);

private:
    QString takeUpTo(qsizetype stop, qsizetype consumedThrough);
    QString takeRest();
    qsizetype findSeparator(const QString &strSeperator, Qt::CaseSensitivity cs) const;

    bool m_endOfLine = false;
    bool m_endOfStream = false;
    QString m_buffer;
    qsizetype m_position = 0;
    QString m_lastToken;
};
