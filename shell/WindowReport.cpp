#include "shell/WindowReport.h"

#include "shell/mdiMother.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>

namespace windowreport {

namespace {

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QRect onScreen(const QWidget *widget, const QRect &local)
{
    return local.isEmpty() ? QRect() : QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

void report(mdiMother &window)
{
    QTextStream out(stdout);
    out << "main\t" << window.windowTitle() << '\t' << rectText(window.geometry()) << '\n';
    for (QMdiSubWindow *child : window.mdiArea()->subWindowList()) {
        const QWidget *content = child->widget();
        out << "child\t" << (content ? content->metaObject()->className() : "") << '\t' << child->windowTitle()
            << '\t' << rectText(onScreen(child, child->isVisible() ? child->rect() : QRect())) << '\n';
        if (!content)
            continue;
        for (const QAbstractItemView *view : content->findChildren<QAbstractItemView *>()) {
            const QWidget *cells = view->viewport();
            const QRect seen = cells->isVisible() ? cells->visibleRegion().boundingRect() : QRect();
            const QAbstractItemModel *model = view->model();
            out << "grid\t" << view->metaObject()->className() << '\t' << child->windowTitle() << '\t'
                << rectText(onScreen(cells, seen)) << '\t' << (model ? model->rowCount() : 0) << '\t'
                << (model ? model->columnCount() : 0) << '\n';
        }
    }
    out.flush();
}

// Writes the report once, before the main window closes its children.
class Reporter : public QObject {
public:
    explicit Reporter(mdiMother &window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Close && !m_done) {
            m_done = true;
            report(m_window);
        }
        return false;
    }

private:
    mdiMother &m_window;
    bool m_done = false;
};

} // namespace

void InstallIfAsked(mdiMother &window)
{
    if (qEnvironmentVariableIsSet(kVariable))
        window.installEventFilter(new Reporter(window));
}

} // namespace windowreport
