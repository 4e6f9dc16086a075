// Find and replace over the editor's text.
#include "editor/frmSQL.h"

#include "editor/BoxFind.h"
#include "editor/clsStringHistory.h"
#include "editor/frmFind.h"
#include "platform/controls/RichTextBox.h"

frmFind &frmSQL::findDialog()
{
    if (!m_findDialog)
        m_findDialog = std::make_unique<frmFind>(this);
    return *m_findDialog;
}

void frmSQL::mnuFind()
{
    if (TreeHasFocus)
        FindInTree();
    else
        FindInText();
}

void frmSQL::mnuReplace()
{
    mnuFind();
}

void frmSQL::FindInText()
{
    boxfind::Hooks hooks;
    // A replace-all run is one undo step and is coloured once, at its end.
    hooks.replaceAllStarts = [this] {
        history().AddChange(txtSQL->TextRTF(), 0, 0);
        KillFix = true;
    };
    hooks.replaceAllEnds = [this] {
        KillFix = false;
        txtSQL->SetSelLength(0);
        // The run's snapshot was taken before it: none after.
        m_fixedLength = txtSQL->TextLength();
        FixText(true, false, 2);
    };
    hooks.failed = [this] { KillFix = false; };
    boxfind::FindInBox(txtSQL, findDialog(), true, hooks);
}
