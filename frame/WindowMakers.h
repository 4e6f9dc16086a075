#pragma once

// Windows that the main window's commands open but that live in rooms the
// shell's lower layers (or the windows beside them) do not link: each room
// fills its own maker at start-up (RegisterWindows in the main window's
// start-up), and a command whose maker is empty does nothing. Every maker
// opens a new instance; earlier windows of the same kind stay open.

#include <QString>
#include <functional>

namespace ado {
class Connection;
}

namespace frame {

struct WindowMakers {
    // Inline table editor on a table (its SetSource(table, "")).
    std::function<void(const QString &table)> inlineEditor;
    // Table relationships window on a table (its LoadTable).
    std::function<void(const QString &table)> tableLinks;
    // Database diagram window; it loads its content itself.
    std::function<void()> databaseDiagram;
    // List-grid window showing a statement's rows (its ShowRec).
    std::function<void(const QString &sql, ado::Connection &connection, const QString &caption)> listGrid;
    // Script mask window on a table or view.
    std::function<void(const QString &tableName)> scriptMask;
    // Flat-file import dialog, shown modally.
    std::function<void()> importFlatFile;
    // Table transfer dialog, shown modally: importing into the current
    // connection when importMode, else exporting from it.
    std::function<void(bool importMode)> tableTransfer;
    // Query designer, shown modally with a table on its map (empty: none):
    // true and the statement built when the user applied the design.
    std::function<bool(const QString &table, QString &statement)> queryDesigner;
};

// The program's one set of makers.
WindowMakers &windowMakers();

} // namespace frame
