#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

namespace ctl {

// Character formatting of one run of RTF text. Indexes point into the
// document's colour and font tables; -1 means "not set" (the box's default).
struct RtfCharFormat {
    int color = -1;
    int font = -1;
    int halfPoints = 0; // font size in half points, 0 = the box's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const RtfCharFormat &) const = default;
};

inline size_t qHash(const RtfCharFormat &f, size_t seed = 0)
{
    return qHashMulti(seed, f.color, f.font, f.halfPoints, f.bold, f.italic, f.underline);
}

// A run of text in one format. A paragraph break is '\n'.
struct RtfRun {
    QString text;
    RtfCharFormat format;
};

// What an RTF document holds once read: its tables and its text in runs.
struct RtfDocument {
    // Colour table in the document's own order; an entry without components
    // (the "auto" colour) is an invalid QColor.
    QList<QColor> colors;
    // Font table: font number -> family name, for the numbers the table defines.
    QList<QPair<int, QString>> fonts;
    QList<RtfRun> runs;
    // True when the text ends with a paragraph mark that nothing follows.
    // A whole document's last paragraph mark is the end of its last line, not
    // an extra empty line; a fragment pasted into a selection keeps it.
    bool endsWithParagraph = false;

    QString plainText() const;
    QString fontName(int number) const;
};

} // namespace ctl
