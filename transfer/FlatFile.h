#pragma once

// Delimited text files as the import reads them: lines streamed from disk,
// split at every occurrence of the delimiter, fields cleaned of one pair of
// enclosing quotes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace transfer {

// The text of a field as stored: blanks around it removed; one pair of
// enclosing double quotes or apostrophes removed (the inner text as it is);
// a field of blanks only gives a null value; any other field comes back as
// it came, blanks included.
QVariant StripQuotes(const QString &field);
// The fields of a line: split at every occurrence of the delimiter (with
// case), quotes protecting nothing; an empty delimiter gives the whole line.
QStringList SplitFields(const QString &line, const QString &delimiter);
// A line made of blanks only (a tab is data).
bool IsBlankLine(const QString &line);
// The delimiter a named item of the delimiter box stands for; any other text
// is the delimiter itself.
QString DelimiterForItem(const QString &item);

// Reads a text file line by line without holding it whole. A line ends at
// CR LF, LF or CR; each line is UTF-8 when valid, else Windows-1252; a UTF-8
// byte-order mark at the start is dropped.
class FlatFileReader {
public:
    // Raises error 53 "File does not exist." for a missing file or a folder,
    // 75 for a file that cannot be read or is UTF-16 text.
    explicit FlatFileReader(const QString &path);

    // The next line, none at the end of the file.
    std::optional<QString> readLine();
    // The next line that is not blank (IsBlankLine), none at the end.
    std::optional<QString> readNonBlankLine();

private:
    bool fill();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
};

// The message for a missing file, as the user reads it.
inline constexpr char kFileMissingText[] = "File does not exist.";

} // namespace transfer
