#include "viewers/EscapeCloses.h"

#include "frame/MdiHost.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace viewers {
namespace {

class EscapeFilter : public QObject {
public:
    explicit EscapeFilter(QWidget *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            frame::UnloadWindow(m_window);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

void CloseOnEscape(QWidget *window, std::initializer_list<QWidget *> controls)
{
    auto *filter = new EscapeFilter(window);
    window->installEventFilter(filter);
    for (QWidget *control : controls)
        control->installEventFilter(filter);
}

} // namespace viewers
