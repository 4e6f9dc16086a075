#pragma once

#include <QAbstractItemView>
#include <QEvent>

// Watches a view's viewport for a paint that shows rows: the viewport has an
// area and the first row lies inside it. The paint has finished once control
// is back in the waiting loop.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QAbstractItemView *view) : m_view(view) { view->viewport()->installEventFilter(this); }
    bool rowsPainted() const { return m_rowsPainted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == m_view->viewport() && firstRowVisible())
            m_rowsPainted = true;
        return false;
    }

private:
    bool firstRowVisible() const
    {
        const QWidget *viewport = m_view->viewport();
        if (viewport->size().isEmpty() || !viewport->isVisible() || !m_view->model()
            || m_view->model()->rowCount() == 0)
            return false;
        const QRect cell = m_view->visualRect(m_view->model()->index(0, 0));
        return !cell.isEmpty() && viewport->rect().intersects(cell);
    }

    QAbstractItemView *m_view;
    bool m_rowsPainted = false;
};
