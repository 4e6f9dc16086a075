#pragma once

#include "frame/clsMenuSettings.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;

// The one place where the MDI children of an area learn that they gained or
// lost the active state, as the forms runtime tells them: Form_Deactivate on
// the child that loses it, then the new child's menu flags are handed over
// (HandedOver), then Form_Activate on the child that gains it. Activating
// the active child again, and the area's "no active child" while another
// top-level window has the focus, are no change. A child that closes while
// active gets its Form_Deactivate when the next one is activated, or when
// the last one has gone.
class ChildActivation : public QObject {
    Q_OBJECT
public:
    explicit ChildActivation(QMdiArea *area);
    ~ChildActivation() override;

    // The dispatcher of an area, or null.
    static ChildActivation *For(const QMdiArea *area);
    // The child that had the last Form_Activate, until its Form_Deactivate.
    QWidget *ActiveChild() const { return m_active; }

    // While one lives, the area's activations are not the user's (a window
    // showing another child that the area activates on its way): nothing
    // is dispatched, and the active child is settled when the last one ends.
    class Hold {
    public:
        explicit Hold(QMdiArea *area);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QPointer<ChildActivation> m_dispatcher;
    };

signals:
    // The flags of the child being activated (null: it hands over none),
    // after the previous child's Form_Deactivate, before its Form_Activate.
    void HandedOver(const MenuSettingsPtr &settings);

private:
    void subWindowActivated(QMdiSubWindow *window);

    QMdiArea *m_area;
    QPointer<QWidget> m_active;
    int m_holds = 0;
};
