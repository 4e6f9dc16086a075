#pragma once

// A child window of a design client size whose one control fills it: an MDI
// area opens it at the design size, and the control is stretched over the
// client area whenever the window is resized.

#include <QPointer>
#include <QSize>
#include <QWidget>

class FilledWindow : public QWidget {
    Q_OBJECT
public:
    // The design client size: an MDI area opens the window at it.
    QSize sizeHint() const override;

protected:
    // The design client size in twips.
    FilledWindow(int designWidthTwips, int designHeightTwips, QWidget *parent);
    // The control that fills the window from now on, laid over it at once.
    void setFill(QWidget *control);
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_designWidthTwips;
    int m_designHeightTwips;
    QPointer<QWidget> m_fill;
};
