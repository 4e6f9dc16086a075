#pragma once

#include <functional>

class frmFind;
class QWidget;
namespace ctl { class RichTextBox; }

// Find and replace over the text of a rich text box with the find dialog:
// each match is selected and the dialog asked again (find next, replace,
// replace all or cancel); three passes without a match end the search with
// "No match has been found." and the caret back where it started.
namespace boxfind {

// What the window that owns the box adds around a replace-all run.
struct Hooks {
    // Before a replace-all run starts at the top (the caret is at 0 already).
    std::function<void()> replaceAllStarts;
    // After the run, once no further match is left; without it the
    // selection is emptied.
    std::function<void()> replaceAllEnds;
    // After a run-time error ended the search.
    std::function<void()> failed;
};

// allowReplace offers the dialog's replace buttons.
void FindInBox(ctl::RichTextBox *box, frmFind &dialog, bool allowReplace, const Hooks &hooks = {});

// Find and replace in a box of a window other than the editor, with a find
// dialog of its own: replacing is offered unless the box is locked.
void FindInTextBox(ctl::RichTextBox *box);

} // namespace boxfind
