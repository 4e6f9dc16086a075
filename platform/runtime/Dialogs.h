#pragma once

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QImage;
class QMenu;
class QPoint;
class QPrinter;

// Message boxes, input boxes, file dialogs and modal windows. Every one of
// them goes through these functions, so that a test can answer them and read
// what was asked (see DialogScript.h). Without a script they show real Qt
// dialogs.

namespace rt {

class Error;

// Button sets, icons and default buttons of a message box; add one of each.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// The button the user chose.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// Masks that split a style into its parts.
constexpr int ButtonSetMask = 0x0F;
constexpr int IconMask = 0x70;
constexpr int DefaultButtonMask = 0x300;

// Shows a message box and returns the button chosen. An empty title shows the
// application's name, as the runtime's boxes do. Closing the box with Escape
// or its close button answers Cancel where the set has one, else OK.
int MsgBox(const QString &prompt, int buttons = vbOKOnly, const QString &title = {});
// The box a failed command shows: the error's description under "Error".
void ErrorBox(const Error &error);

// Asks for a line of text; returns the text, or "" when the user cancels.
QString InputBox(const QString &prompt, const QString &title = {}, const QString &defaultText = {});
// The same, telling Cancel (no value) from an empty entry.
std::optional<QString> InputBoxOrCancel(const QString &prompt, const QString &title = {},
                                        const QString &defaultText = {});

// The settings of an open or save dialog.
// filter: pairs of description and patterns separated by "|", as in
//   "Query File [*.sql]|*.sql|Text FIles [*.txt]|*.txt".
// fileName: the name the dialog starts with (may be empty).
// defaultExt: appended (with a dot) to a chosen name that has no suffix.
struct FileDialogOptions {
    QString title;
    QString filter;
    QString fileName;
    QString defaultExt;
    QString initialDir;
};

// The open dialog: the chosen existing file, or "" when cancelled.
QString ShowOpen(const FileDialogOptions &options);
// The save dialog: the chosen file name, or "" when cancelled. It never asks
// about overwriting: callers ask that themselves with their own words.
QString ShowSave(const FileDialogOptions &options);

// Asks for a bitmap file (the save dialog, filtered to "*.bmp") and writes
// the picture there as BMP, whatever the chosen name ends in; the old file
// stays until the new one is complete. The picture is taken once the name is
// chosen, so that a window can repaint where the dialog covered it. Nothing
// is written when the user cancels or the picture is null; throws rt::Error
// when the file cannot be written.
void SavePictureAsBitmap(const std::function<QImage()> &takePicture);

// The save dialog followed, for a file that exists already, by the program's
// question whether to overwrite it (titled "Save"): the chosen name, or ""
// when the user cancelled either.
QString ShowSaveAskingOverwrite(const FileDialogOptions &options);

// The printer dialog on the given printer: true when the user chose to print
// (the printer then holds the choices), false when cancelled. An empty title
// keeps the dialog's own.
bool ShowPrinter(QPrinter &printer, const QString &title = {});

// Shows a dialog modally and returns its result (QDialog::Accepted or
// QDialog::Rejected).
int ShowModal(QDialog &dialog);

// Pops a menu up at a screen position as a context menu; it does not wait
// for the choice. A test script answers it by choosing one of its items.
void PopupMenu(QMenu &menu, const QPoint &globalPos);

} // namespace rt
