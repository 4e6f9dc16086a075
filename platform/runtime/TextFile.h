#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Whole text files. Text is written as UTF-8 without a byte-order mark.
// Reading takes UTF-16 (little- or big-endian, told by its byte-order mark or,
// without one, by the zero bytes of its Latin letters) and UTF-8 (a leading
// byte-order mark is dropped); a file that is neither is read as
// Windows-1252. A file marked as UTF-16 that is not valid UTF-16 is refused.

namespace rt {

// Raises error 53 (file not found) when the file does not exist, 75
// (path/file access error) when it cannot be read or is not text it can
// read whole.
QString ReadTextFile(const QString &path);

// The lines of a text file, read as ReadTextFile reads it, as line input
// gives them: a line ends at CR LF, CR or LF; a line break at the very end
// makes no empty last line. The same errors as ReadTextFile.
QStringList ReadTextLines(const QString &path);

// Replaces the file with the text, all or nothing: a failed write leaves the
// old file as it was and raises error 75.
void WriteTextFile(const QString &path, const QString &text);

enum class TextEncoding { Utf8, Windows1252, Utf16LE, Utf16BE };

// How a text file is written: its encoding, byte-order mark and line breaks.
// The default is the form of a new file.
struct TextFileForm {
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    // The break of a line that the file did not have: the file's first one
    // (CR LF in a file without one).
    QString lineBreak = QStringLiteral("\r\n");
    // The text as read, and where each of its lines starts and ends: a
    // line ends at CR LF, CR, LF, U+2028 or U+2029, and keeps its own break
    // when the text is written back. Empty for a new file.
    QString readText;
    QList<std::pair<qsizetype, qsizetype>> lines;

    // The text as read with every line break as CR LF, as a text box that
    // takes any break for a new line holds it.
    QString CrLfText() const;
};

// Reads as ReadTextFile does and tells how the file was written.
QString ReadTextFile(const QString &path, TextFileForm &form);

// Writes a text whose lines end in CR LF in the form given, so that a file
// read and written back unchanged keeps every byte: a line found unchanged
// at the same place among its neighbours keeps its own break, a changed
// line the break of the line it replaced, a new one the break before it. A
// text the code page cannot hold whole is written as UTF-8 rather than lose
// a character. Once written, the form tells how the file is written now.
void WriteTextFile(const QString &path, const QString &text, TextFileForm &form);
// The text as WriteTextFile writes it in the form, before it is encoded:
// each CR LF replaced by the line break the file gives that line.
QString TextWithFileBreaks(const QString &text, const TextFileForm &form);

// A line's bytes to text: UTF-8 (a leading byte-order mark dropped), else
// Windows-1252. UTF-16 cannot be told from a piece of a file: a reader that
// splits a file into lines asks IsUtf16Text of its start first.
QString DecodeText(const QByteArray &bytes);
// Whether bytes from the start of a file are UTF-16 text, with a byte-order
// mark or without.
bool IsUtf16Text(const QByteArray &start);
// Windows-1252 bytes to text, and text to Windows-1252 bytes (a character
// the code page lacks becomes "?").
QString DecodeWindows1252(const QByteArray &bytes);
QByteArray EncodeWindows1252(const QString &text);
// One Windows-1252 byte as a character (the five codes the page leaves
// undefined stand for the C1 controls of the same value).
QChar Windows1252Char(unsigned char byte);

} // namespace rt
