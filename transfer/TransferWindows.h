#pragma once

// What the transfer dialogs need from the main window, registered at
// start-up, and the makers that open them from the main window's commands.

#include <QString>
#include <functional>

class QGridLayout;
class QWidget;
namespace ctl { class HFlexGrid; }

namespace transfer {

// The status window the main window shows while it works (its clip, its
// place in the corner); its label named kStatusLabel carries the text.
inline constexpr char kStatusLabel[] = "lblText";
using StatusWindowMaker = std::function<QWidget *(QWidget *parent)>;

// Fills the frame's makers for both dialogs; statusWindow makes the window
// shown while an import runs.
void RegisterWindows(StatusWindowMaker statusWindow);

// A status window with caption and text: the registered one, else a plain
// one. The caller owns it.
QWidget *MakeStatusWindow(QWidget *parent, const QString &caption, const QString &text);
// Sets the text of a status window made above.
void SetStatusText(QWidget *status, const QString &text);

// Shows a log as plain text in a new text window of the main window.
void ShowLog(const QString &log);

// Sizes a preview grid's columns to their widest text among the first rows.
void AutoSizeGrid(ctl::HFlexGrid *grid);

} // namespace transfer
