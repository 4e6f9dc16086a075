#pragma once

// The result grid written out as a file: the comma-separated form (texts
// quoted, numbers bare, a Null as nothing, every cell followed by a comma) and
// the HTML page. Both write each value whole, dates with every digit, and
// stream row by row, so a large result needs no copy of its text.

#include <QString>
#include <functional>

class QIODevice;
class QWidget;
namespace ctl { class HFlexGrid; }

namespace GridExport {

// Told how many of how many rows are written, once every few rows; an
// rt::Error raised there ends the export.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Rows 0 (the captions) to the last, columns 1 to the last; UTF-8, CR LF.
void WriteCsv(const ctl::HFlexGrid &grid, QIODevice &out, const Progress &progress = {});
// The page with the window's caption, the statement and one table row per
// grid row, columns 1 to the last as the comma-separated form has them (a
// page that stopped one column short would drop the result's last field);
// all text is escaped.
void WriteHtml(const ctl::HFlexGrid &grid, const QString &caption, const QString &statement, QIODevice &out,
               const Progress &progress = {});

// Writes a file all or nothing: the old file stays as it was when any write
// fails (a full disk included), and error 75 is raised.
void SaveFileWith(const QString &path, const std::function<void(QIODevice &)> &write);

// Error numbers of ExportFile: the window's close stopped the export; an
// export of the window was already running.
constexpr long kExportStopped = 18;
constexpr long kExportRunning = 10;

// Writes a window's file as SaveFileWith does while the program keeps
// answering: the event loop turns between slices of rows, the main window's
// status bar shows how far it got, and the window takes no input until the
// file is written. A close of the window stops the export (the old file
// stays) and closes it once the export has returned; a second export of the
// same window while one runs is refused.
void ExportFile(QWidget &window, const QString &path,
                const std::function<void(QIODevice &, const Progress &)> &write);
bool IsExporting(const QWidget *window);
// Raises error kExportRunning while the window exports.
void RefuseWhileExporting(const QWidget &window);

} // namespace GridExport
