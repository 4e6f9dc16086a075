#include "frame/MdiHost.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace frame {

namespace {

bool hasFixedSize(const QWidget *window)
{
    return !window->minimumSize().isEmpty() && window->minimumSize() == window->maximumSize();
}

// A window of one size has nothing to show in a maximised frame but an empty
// area around it: its frame offers no maximise button, and when the area
// maximises it anyway (it does so with a window activated while another is
// maximised) the frame goes back to the window's size.
void keepAtOwnSize(QMdiSubWindow *sub)
{
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [sub](Qt::WindowStates, Qt::WindowStates now) {
        if (now.testFlag(Qt::WindowMaximized))
            QMetaObject::invokeMethod(sub, &QMdiSubWindow::showNormal, Qt::QueuedConnection);
    });
}

} // namespace

QMdiArea *ProgramMdiArea()
{
    // The window that has the focus first: with several main windows (tests)
    // the one the user works in.
    if (QWidget *active = QApplication::activeWindow())
        if (QMdiArea *area = active->findChild<QMdiArea *>())
            return area;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (QMdiArea *area = top->findChild<QMdiArea *>())
                return area;
    return nullptr;
}

void ShowMdiChild(QWidget *child)
{
    QMdiArea *area = ProgramMdiArea();
    if (!area) {
        child->show();
        return;
    }
    QMdiSubWindow *sub = area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (hasFixedSize(child))
        keepAtOwnSize(sub);
    sub->resize(sub->sizeHint());
    sub->show();
    // The area cascades new windows; one that would reach past its edges
    // moves back in, so that its status bar and buttons can be seen.
    const QSize room = area->viewport()->size();
    const QSize outer = sub->size().boundedTo(room).expandedTo(sub->minimumSize());
    sub->setGeometry(qBound(0, sub->x(), qMax(0, room.width() - outer.width())),
                     qBound(0, sub->y(), qMax(0, room.height() - outer.height())), outer.width(), outer.height());
    area->setActiveSubWindow(sub);
}

QWidget *OuterWindow(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

void UnloadWindow(QWidget *window)
{
    OuterWindow(window)->close();
}

} // namespace frame
