#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whole text files. Text is written as UTF-8 without a byte-order mark;
// reading takes UTF-8 (a leading byte-order mark is dropped), and a file that
// is not valid UTF-8 is read as Windows-1252.

namespace rt {

// Raises error 53 (file not found) when the file does not exist, 75
// (path/file access error) when it cannot be read.
QString ReadTextFile(const QString &path);

// The lines of a text file, read as ReadTextFile reads it, as line input
// gives them: a line ends at CR LF, CR or LF; a line break at the very end
// makes no empty last line. The same errors as ReadTextFile.
QStringList ReadTextLines(const QString &path);

// Replaces the file with the text, all or nothing: a failed write leaves the
// old file as it was and raises error 75.
void WriteTextFile(const QString &path, const QString &text);

// How a text file is written: its line break, byte-order mark and code
// page. The default is the form of a new file.
struct TextFileForm {
    QString lineBreak = QStringLiteral("\r\n");
    bool byteOrderMark = false;
    bool windows1252 = false;
    bool operator==(const TextFileForm &) const = default;
};

// Reads as ReadTextFile does and tells how the file was written (its line
// break is the first one in it; a file without one takes CR LF).
QString ReadTextFile(const QString &path, TextFileForm &form);

// Writes a text whose lines end in CR LF in the form given, so that a file
// read and written back unchanged keeps every byte. A text the code page
// cannot hold whole is written as UTF-8 rather than lose a character.
void WriteTextFile(const QString &path, const QString &text, const TextFileForm &form);

// Bytes to text by the same rule as ReadTextFile.
QString DecodeText(const QByteArray &bytes);
// Windows-1252 bytes to text, and text to Windows-1252 bytes (a character
// the code page lacks becomes "?").
QString DecodeWindows1252(const QByteArray &bytes);
QByteArray EncodeWindows1252(const QString &text);
// One Windows-1252 byte as a character (the five codes the page leaves
// undefined stand for the C1 controls of the same value).
QChar Windows1252Char(unsigned char byte);

} // namespace rt
