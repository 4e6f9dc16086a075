#pragma once

// An SQL editor shown offscreen with a text put in without colouring it.

#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"

#include <memory>

inline std::unique_ptr<frmSQL> quietEditor(const QString &text, long long caret = 0)
{
    auto editor = std::make_unique<frmSQL>();
    editor->resize(800, 600);
    editor->show();
    editor->KillFix = true;
    editor->txtSQL->SetText(text);
    editor->KillFix = false;
    editor->txtSQL->SetSelStart(caret);
    return editor;
}
