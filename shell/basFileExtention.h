#pragma once

#include <QString>
#include <QStringList>

// One file type as the desktop learns it.
struct FileTypeInfo {
    // The actions offered for the type ("Open" first: what a double click
    // does) and the command line of each, in the same order; a command line
    // is written as a desktop entry's Exec value (see ExecArgument).
    QStringList Verbs;
    QStringList Commands;
    // The file extension, with or without its leading ".".
    QString Extension;
    // The name of the program's desktop entry (ProgID + ".desktop").
    QString ProgID;
    QString Description;
    // The MIME type of the files; empty for the one the desktop already
    // knows for the extension.
    QString ContentType;
    // An absolute icon file (PNG or SVG); empty for none. An icon file
    // holds one picture, so IconIndex is kept only as the record's field.
    QString IconPath;
    int IconIndex = 0;
};

// Query files (.sql) opened by the program from the desktop: a desktop entry
// in the user's data folder, with the MIME type's default and added
// associations in the user's mimeapps.list.
namespace basFileExtention {

// The record for query files of the program at programPath.
FileTypeInfo SQLFileType(const QString &programPath, const QString &iconPath);
// Registers query files for the running program.
void RegisterSQLFileType();

// Writes one file type for the user: the desktop entry
// ($XDG_DATA_HOME/applications/<ProgID>.desktop), a MIME package declaring
// the extension when the desktop's MIME database does not map it to the type
// yet, and the associations in mimeapps.list. The record's Extension gets
// its leading "." in place. Running it twice leaves the same files as once.
// False when a file could not be written (nothing is shown to the user).
bool CreateFileAssociation(FileTypeInfo &rec);

// One argument as a desktop entry's Exec value writes it: quoted when it
// holds a blank or another reserved character, "%" doubled.
QString ExecArgument(const QString &argument);
// The text of the desktop entry for a record.
QString DesktopEntryText(const FileTypeInfo &rec, const QString &mimeType);
// Where the user's desktop entry and MIME package of a record go.
QString DesktopEntryPath(const QString &progId);
QString MimePackagePath(const QString &progId);

} // namespace basFileExtention
