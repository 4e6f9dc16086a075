#pragma once

#include <QString>

// The user's list of preferred programs per file type (mimeapps.list), edited
// line by line: comments, other groups, other keys and the order of
// everything else stay as the user or the desktop wrote them.
namespace mimeappslist {

// The text with desktopId made the first entry of mimeType in the groups
// "Default Applications" and "Added Associations"; the other programs
// listed there stay behind it. Groups and keys that are missing are added.
// Applying it twice gives the same text as applying it once.
QString Associate(const QString &text, const QString &mimeType, const QString &desktopId);

// The user's file ($XDG_CONFIG_HOME/mimeapps.list).
QString UserFile();

// Rewrites the user's file with Associate, replacing it in one step so a
// failed write never leaves half a file; false when it cannot be written.
bool AssociateInUserFile(const QString &mimeType, const QString &desktopId);

} // namespace mimeappslist
