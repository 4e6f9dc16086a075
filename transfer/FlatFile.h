#pragma once

// Delimited text files as the import reads them: lines streamed from disk,
// records split into fields at the delimiter, with fields in double quotes
// read as common CSV writers write them.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVector>
#include <optional>

namespace transfer {

// The text of an unquoted field as stored: blanks around it removed; one
// pair of enclosing double quotes or apostrophes removed (the inner text as
// it is); a field of blanks only gives a null value; any other field comes
// back as it came, blanks included.
QVariant StripQuotes(const QString &field);
// A line made of blanks only (a tab is data).
bool IsBlankLine(QStringView line);
// The delimiter a named item of the delimiter box stands for; any other text
// is the delimiter itself.
QString DelimiterForItem(const QString &item);

// One line of a file as read.
struct FileLine {
    QString text;
    // "\r\n", "\n" or "\r"; empty for a last line without one.
    QString ending;
    // The line was longer than the limit it was read with: text holds its
    // first bytes only, the rest was passed over.
    bool cut = false;
};

// Reads a text file line by line without holding it whole. A line ends at
// CR LF, LF or CR; each line is UTF-8 when valid, else Windows-1252; a UTF-8
// byte-order mark at the start is dropped.
class FlatFileReader {
public:
    // Raises error 53 "File does not exist." for a missing file or a folder,
    // 75 for a file that cannot be read or is UTF-16 text.
    explicit FlatFileReader(const QString &path);

    // The next line, none at the end of the file. With a limit above 0 a
    // line keeps at most that many bytes, and reading it holds no more
    // than that and one block of the file, however long the line is.
    std::optional<FileLine> readLine(qsizetype limit = 0);
    // Whether a line cut at the limit keeps its first bytes (for a preview)
    // or none (for a reader that refuses such a line whole); kept by default.
    void setKeepCutLines(bool keep) { m_keepCut = keep; }

private:
    bool fill();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_keepCut = true;
};

// What is known of a record beside its fields.
struct RecordFacts {
    // A line of it was cut at the reader's limit: the fields are what was
    // kept, and more may have followed.
    bool cut = false;
    // A quoted field was still open at the end of the file.
    bool unclosed = false;
    // The lines of the file it was read from.
    qint64 lines = 1;
    // The line of the file it starts on, and, when unclosed, the line where
    // the quote that was never closed opened (both counted from 1, blank
    // lines included).
    qint64 firstLine = 1;
    qint64 openLine = 0;
};

// One record of a delimited file: the values of its fields.
struct Record : RecordFacts {
    QVector<QVariant> fields;

    bool operator==(const Record &other) const
    {
        return fields == other.fields && cut == other.cut && unclosed == other.unclosed && lines == other.lines;
    }
};

// One field of a record as read, without a copy of its text.
struct FieldView {
    QStringView text;
    // A field of blanks only: no value, as opposed to the empty text.
    bool null = false;
};

// The fields of a record as views of the lines they were read from and of
// the values the reader made (quoted fields); valid until the reader reads
// the next record.
struct RecordView : RecordFacts {
    QVector<FieldView> fields;
};

// Reads the records of a delimited file. A record is a line that is not
// blank, split at every occurrence of the delimiter (with case). A field
// whose first character after any blanks is a double quote runs to the
// matching quote: a doubled quote inside it is one quote, and delimiters and
// line ends inside it belong to it (the record then goes on over the next
// lines); its value is the text between the quotes, which holds at most the
// line limit when one is set. Every other field is
// cleaned with StripQuotes. An empty delimiter gives the whole line; one
// that holds a double quote splits at every occurrence, quotes or not.
class RecordReader {
public:
    // lineLimit: as FlatFileReader::readLine's limit; 0 reads whole lines.
    RecordReader(FlatFileReader &lines, QString delimiter, qsizetype lineLimit = 0);

    std::optional<Record> next();
    // The next record as views, without a value made of each field; null
    // at the end of the file.
    const RecordView *nextView();

private:
    // Reads the quoted field whose opening quote is at text[at]; leaves
    // line and text on the line where it closes and at just past the quote.
    QString quotedField(FileLine &line, qsizetype &at, RecordView &record);
    // Keeps text for the views of the current record.
    QStringView hold(QString text);

    std::optional<FileLine> readLine();

    FlatFileReader &m_lines;
    QString m_delimiter;
    qsizetype m_limit;
    // Lines read so far.
    qint64 m_lineNumber = 0;
    // The record last read, its last line, and the earlier lines and the
    // quoted values its views point into.
    RecordView m_record;
    FileLine m_line;
    QVector<QString> m_held;
};

// What the user reads of a record whose quoted field never closes: the line
// where the quote opened, and that nothing after it was imported.
QString UnclosedQuoteText(const RecordFacts &record);

// A preview line keeps this many bytes at most; a longer one is shown cut,
// so that a file of a few huge lines previews as quickly as any other.
inline constexpr qsizetype kPreviewLineBytes = 1024 * 1024;

// The message for a missing file, as the user reads it.
inline constexpr char kFileMissingText[] = "File does not exist.";

} // namespace transfer
