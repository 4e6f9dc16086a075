#include "textbox_control/ETextBoxTaskMenu.h"

#include "platform/runtime/Dialogs.h"
#include "textbox_control/ETextBox.h"
#include "textbox_control/PropertyPageDialog.h"

#include <QAction>
#include <QScopedValueRollback>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>

namespace kestrelpad {

ETextBoxTaskMenu::ETextBoxTaskMenu(ETextBox *control, QObject *parent)
    : QObject(parent), m_control(control),
      m_pagesAction(new QAction(QStringLiteral("Property Pages..."), this))
{
    connect(m_pagesAction, &QAction::triggered, this, &ETextBoxTaskMenu::showPropertyPages);
}

QAction *ETextBoxTaskMenu::preferredEditAction() const
{
    return m_pagesAction;
}

QList<QAction *> ETextBoxTaskMenu::taskActions() const
{
    return {m_pagesAction};
}

void ETextBoxTaskMenu::showPropertyPages()
{
    if (!m_control)
        return;
    QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(m_control);
    ETextBox *control = m_control;
    // The control reports each property a page writes; Designer must set it
    // through its cursor to mark the form changed and to keep it in the form.
    // Designer's write sets the property on the control again, which reports
    // it once more: that report is Designer's own and is not passed back.
    bool relaying = false;
    const QMetaObject::Connection relay =
        connect(control, &ETextBox::PropertyChanged, this, [form, control, &relaying](const QString &name) {
            if (!form || relaying)
                return;
            const QScopedValueRollback<bool> guard(relaying, true);
            form->cursor()->setWidgetProperty(control, name, control->property(name.toLatin1()));
        });
    QScopedPointer<PropertyPageDialog> dialog(PropertyPageDialog::ForTextBox({control}, form));
    rt::ShowModal(*dialog);
    disconnect(relay);
}

ETextBoxTaskMenuFactory::ETextBoxTaskMenuFactory(QExtensionManager *parent) : QExtensionFactory(parent) {}

QObject *ETextBoxTaskMenuFactory::createExtension(QObject *object, const QString &iid, QObject *parent) const
{
    if (iid != Q_TYPEID(QDesignerTaskMenuExtension))
        return nullptr;
    if (auto *control = qobject_cast<ETextBox *>(object))
        return new ETextBoxTaskMenu(control, parent);
    return nullptr;
}

} // namespace kestrelpad
