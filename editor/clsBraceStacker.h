#pragma once

#include <QList>
#include <QString>

namespace ctl { class RichTextBox; }

// Pairs the delimiters of one kind in a rich text box's RTF text (the RTF
// header's own characters count too, the characters of RTF's escapes do not
// stand for themselves) and produces that text with one group
// highlighted: a pair in bold from its opening to its closing delimiter, a
// delimiter without partner in italics.
class clsBraceStacker {
public:
    // Group Index lacks its opening or its closing delimiter; the empty row
    // after the last group counts as broken, an index outside the table not.
    bool IsBroken(long long Index) const;
    bool IsBalanced() const { return m_balanced; }
    long long GetLength() const { return m_groups.size() - 2; }
    // Reads the box's RTF text and pairs the delimiters: quotes in turn when
    // both are the same, else by nesting.
    void SetTextBody(ctl::RichTextBox *RTFc, const QString &strOpenBrace = QStringLiteral("("),
                     const QString &strCloseBrace = QStringLiteral(")"));
    QString GetOriginal() const { return m_saved; }
    // The saved text with group GroupIndex (from 1) highlighted; the saved
    // text itself for any other index.
    QString FocusOnGroup(long long GroupIndex) const;

private:
    struct Group {
        qsizetype open = 0;  // 1-based position in the RTF text, 0 when missing
        qsizetype close = 0;
    };
    struct Delimiter {
        qsizetype position = 0; // 1-based position in the RTF text
        bool opening = false;
    };
    QList<Delimiter> Delimiters() const;
    qsizetype DelimiterLength(qsizetype position, const QString &delimiter) const;
    void PairBraces();
    void PairQuotes();

    QString m_saved;
    QString m_open;
    QString m_close;
    QList<Group> m_groups{Group{}, Group{}};
    bool m_balanced = true;
};
