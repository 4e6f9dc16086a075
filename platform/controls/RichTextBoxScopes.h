#pragma once

#include "platform/controls/RichTextBox.h"

namespace ctl {

// A write by the program: the document's own change notices are not Change
// events; one Change is raised when the outermost write ends.
class ProgrammaticWrite {
public:
    explicit ProgrammaticWrite(RichTextBox &box, bool raiseChange = true)
        : m_box(box), m_raise(raiseChange)
    {
        ++m_box.m_silent;
    }
    ~ProgrammaticWrite()
    {
        --m_box.m_silent;
        if (m_raise)
            emit m_box.Change();
    }
    ProgrammaticWrite(const ProgrammaticWrite &) = delete;
    ProgrammaticWrite &operator=(const ProgrammaticWrite &) = delete;

private:
    RichTextBox &m_box;
    bool m_raise;
};

// An edit by the user (a key, a paste, a drop): however many document
// changes it makes, it raises one Change when it ends.
class UserEdit {
public:
    explicit UserEdit(RichTextBox &box) : m_box(box) { ++m_box.m_userEdit; }
    ~UserEdit()
    {
        if (--m_box.m_userEdit == 0 && m_box.m_pendingChange) {
            m_box.m_pendingChange = false;
            emit m_box.Change();
        }
    }
    UserEdit(const UserEdit &) = delete;
    UserEdit &operator=(const UserEdit &) = delete;

private:
    RichTextBox &m_box;
};

} // namespace ctl
