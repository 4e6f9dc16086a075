#pragma once

#include <QColor>
#include <QString>

namespace ctl { class CommandBar; }
namespace ctl { class ExplorerBar; }
namespace ctl { class ExplorerBarGroup; }
namespace ctl { class ExplorerBarItem; }
namespace ctl { class ExplorerBarLines; }
namespace ctl { class ImageList; }
class QTreeWidget;
class QWidget;
namespace ctl { class RichTextBox; }

// The program's look: one skin (0), a dark green palette of sixteen colours
// that windows apply to themselves and their controls while they load, and
// the RTF colours of syntax colouring. Also the definitions of the editor's
// and the diagram's buttons on the main window's command bar.
namespace modSkin {

constexpr int kPaletteSize = 16;

// A palette entry as RGB packed red + 256 x green + 65536 x blue; 0 until
// SetSkin has run or for an index outside the palette.
long SkinPalette(int index);
// The same entry as a colour.
QColor SkinColor(int index);

// Skin 0 sets the palette, fills the syntax colour table and stores its
// RTF group; any other number does nothing.
void SetSkin(long skin);

// Styles a window and its controls by control type (nothing before SetSkin). Controls whose name,
// followed by a comma, occurs in skipList followed by a comma (without
// regard to case) keep their colours.
void ApplySkin(QWidget *window, const QString &skipList = {});

// A text colour as the skin draws it on a background: moved just far enough
// towards white or black to read there (4.5:1), else unchanged.
QColor TextColorOn(long foreColor, long backColor);

// Colours a tree and its nodes (their text as TextColorOn gives it); a node already drawn in keepColor keeps
// its text colour (-1 recolours every node).
void SkinTreeView(QTreeWidget *tree, long backColor, long foreColor, long keepColor);
void SkinExplorerBar(ctl::ExplorerBar *bar);
void SkinBar(ctl::ExplorerBarGroup *group);
void SkinBarItem(ctl::ExplorerBarItem *item);
// The plain text lines of a group (the editor's log), coloured as its items.
void SkinBarItem(ctl::ExplorerBarLines *lines);
// Switches word wrap off in a rich text box.
void SetNoWordWrap(ctl::RichTextBox *box);

// The editor's ("SQL", ItemData 1) and the diagram's ("DTB", ItemData 2)
// buttons, appended to the command bar's tool bar "MainTB"; each button
// shows the image of the bar's image list that has the button's key.
void BuildSQLCommandBar(ctl::CommandBar *cb);
void BuildDiagramCommandBar(ctl::CommandBar *cb);
// The pictures of those buttons, keyed as the buttons are.
void FillCommandBarIcons(ctl::ImageList &icons);

} // namespace modSkin
