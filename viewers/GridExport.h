#pragma once

// The result grid written out as a file: the comma-separated form (texts
// quoted, numbers bare, every cell followed by a comma) and the HTML page.
// Both stream row by row, so a large result needs no copy of its text.

#include <QString>
#include <functional>

class QIODevice;
namespace ctl { class HFlexGrid; }

namespace GridExport {

// Rows 0 (the captions) to the last, columns 1 to the last; UTF-8, CR LF.
void WriteCsv(const ctl::HFlexGrid &grid, QIODevice &out);
// The page with the window's caption, the statement and one table row per
// grid row; all text is escaped.
void WriteHtml(const ctl::HFlexGrid &grid, const QString &caption, const QString &statement, QIODevice &out);
// & < > as character references.
QString HtmlEscape(const QString &text);

// Writes a file all or nothing: the old file stays as it was when any write
// fails, and error 75 is raised.
void SaveFileWith(const QString &path, const std::function<void(QIODevice &)> &write);

} // namespace GridExport
