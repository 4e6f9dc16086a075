#pragma once

#include "platform/controls/RichTextBox.h"

#include <QScrollBar>
#include <QTextDocument>

// The scroll position of a rich text box, put back after the program
// rewrites its whole text (which would otherwise show the top).
class ScrollKeeper {
public:
    explicit ScrollKeeper(ctl::RichTextBox *box)
        : m_box(box), m_top(box->verticalScrollBar()->value()), m_left(box->horizontalScrollBar()->value())
    {
    }
    void restore() const
    {
        // The new document is laid out before the old position is put back.
        m_box->document()->size();
        m_box->verticalScrollBar()->setValue(m_top);
        m_box->horizontalScrollBar()->setValue(m_left);
    }

private:
    ctl::RichTextBox *m_box;
    int m_top;
    int m_left;
};
