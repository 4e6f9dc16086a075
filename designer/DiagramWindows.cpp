#include "designer/DiagramWindows.h"

#include "designer/frmDiagram.h"
#include "designer/frmLink.h"
#include "frame/WindowMakers.h"
#include "session_state/ShellEvents.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace diagrams {

void RegisterWindows()
{
    frame::windowMakers().databaseDiagram = [] { frmDiagram::OpenNew(ShellEvents::instance().MainWindow()); };
    frame::windowMakers().tableLinks = [](const QString &table) {
        QWidget *main = ShellEvents::instance().MainWindow();
        QMdiArea *area = main ? main->findChild<QMdiArea *>() : nullptr;
        if (!area)
            return;
        auto *links = new frmLink;
        QMdiSubWindow *sub = area->addSubWindow(links);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        area->setActiveSubWindow(sub);
        links->LoadTable(table);
        links->DrawLinks();
    };
}

} // namespace diagrams
