#include "viewers/ShowChildWindow.h"

#include "session_state/ShellEvents.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace viewers {

namespace {

QMdiArea *areaOf(QWidget *opener)
{
    for (QWidget *w = opener; w; w = w->parentWidget()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub->mdiArea();
    }
    if (QWidget *main = ShellEvents::instance().MainWindow())
        return main->findChild<QMdiArea *>();
    return nullptr;
}

} // namespace

void ShowChildWindow(QWidget *child, QWidget *opener)
{
    if (QMdiArea *area = areaOf(opener)) {
        QMdiSubWindow *sub = area->addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        area->setActiveSubWindow(sub);
    } else {
        child->show();
    }
}

} // namespace viewers
