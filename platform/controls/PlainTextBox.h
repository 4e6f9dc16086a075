#pragma once

#include <QMimeData>
#include <QPlainTextEdit>

namespace ctl {

// A plain text box that pastes nothing from an empty clipboard. An empty
// clipboard hands out data of no format at all, and the text control under
// every Qt text box reads the first format of what it pastes unchecked, so a
// Ctrl+V, Shift+Insert or middle click there would end the program.
class PlainTextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (source && !source->formats().isEmpty())
            QPlainTextEdit::insertFromMimeData(source);
    }
};

} // namespace ctl
