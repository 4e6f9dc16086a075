#include "textbox_control/PropertyPage.h"


namespace kestrelpad {

PropertyPage::PropertyPage(QWidget *parent) : QWidget(parent) {}

QList<QObject *> PropertyPage::SelectedControls() const
{
    QList<QObject *> controls;
    for (const auto &control : m_selected) {
        if (control)
            controls << control;
    }
    return controls;
}

void PropertyPage::SetSelectedControls(const QList<QObject *> &controls)
{
    m_selected.clear();
    for (QObject *control : controls)
        m_selected << control;
}

void PropertyPage::SetChanged(bool changed)
{
    if (m_changed == changed)
        return;
    m_changed = changed;
    emit ChangedFlag(changed);
}

QObject *PropertyPage::FirstSelected() const
{
    const QList<QObject *> controls = SelectedControls();
    return controls.isEmpty() ? nullptr : controls.first();
}

} // namespace kestrelpad
