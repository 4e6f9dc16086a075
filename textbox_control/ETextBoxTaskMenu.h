#pragma once

#include <QPointer>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionFactory>

class ETextBox;
class QAction;

namespace kestrelpad {

// The control's entry in Designer's context menu: its property pages, whose
// changes go through the form window so that Designer records them.
class ETextBoxTaskMenu : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)
public:
    ETextBoxTaskMenu(ETextBox *control, QObject *parent);

    QAction *preferredEditAction() const override;
    QList<QAction *> taskActions() const override;

private:
    void showPropertyPages();

    QPointer<ETextBox> m_control;
    QAction *m_pagesAction;
};

class ETextBoxTaskMenuFactory : public QExtensionFactory {
    Q_OBJECT
public:
    explicit ETextBoxTaskMenuFactory(QExtensionManager *parent = nullptr);

protected:
    QObject *createExtension(QObject *object, const QString &iid, QObject *parent) const override;
};

} // namespace kestrelpad
