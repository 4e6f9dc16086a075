#include "transfer/RunControl.h"

#include "platform/ipc/ServerLink.h"
#include "platform/runtime/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace transfer {

RunControl::RunControl(QDialog &dialog, QWidget *keep, QString title)
    : m_dialog(dialog), m_keep(keep), m_title(std::move(title))
{
}

bool RunControl::holdsClose()
{
    if (!m_running)
        return false;
    if (m_ending || m_cancel) {
        m_close = true;
        return true;
    }
    const int answer = rt::MsgBox(QStringLiteral("The ") + m_title.toLower()
                                      + QStringLiteral(" is still running. Do you want to cancel it?"),
                                  rt::vbYesNo | rt::vbQuestion, m_title);
    if (answer != rt::vbYes)
        return true;
    m_cancel = true;
    m_close = true;
    // The statement the run waits for fails at once; a run between two
    // statements sees the request before its next one.
    if (ipc::ServerLink::instance().isWaiting())
        ipc::ServerLink::instance().cancelCalls();
    return true;
}

RunControl::Run::Run(RunControl &control) : m_control(control)
{
    m_control.m_running = true;
    m_control.m_ending = false;
    m_control.m_cancel = false;
    m_control.m_close = false;
    QWidget *focus = QApplication::focusWidget();
    if (focus && m_control.m_dialog.isAncestorOf(focus))
        m_focus = focus;
    for (QWidget *child : m_control.m_dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child == m_control.m_keep || !child->isEnabled() || child->isWindow())
            continue;
        child->setEnabled(false);
        m_disabled.append(child);
    }
}

RunControl::Run::~Run()
{
    // What the user did while the run went on reaches the disabled
    // controls now, so that none of it starts anything afterwards.
    m_control.m_ending = true;
    QCoreApplication::processEvents();
    for (const QPointer<QWidget> &child : std::as_const(m_disabled)) {
        if (child)
            child->setEnabled(true);
    }
    if (m_focus && m_focus->isEnabled() && m_control.m_dialog.isVisible())
        m_focus->setFocus();
    m_control.m_running = false;
    m_control.m_ending = false;
}

} // namespace transfer
