#include "frame/FilledWindow.h"

#include "platform/runtime/Twips.h"

FilledWindow::FilledWindow(int designWidthTwips, int designHeightTwips, QWidget *parent)
    : QWidget(parent), m_designWidthTwips(designWidthTwips), m_designHeightTwips(designHeightTwips)
{
}

QSize FilledWindow::sizeHint() const
{
    return {rt::TwipsToPixelsX(m_designWidthTwips), rt::TwipsToPixelsY(m_designHeightTwips)};
}

void FilledWindow::setFill(QWidget *control)
{
    m_fill = control;
    control->setGeometry(rect());
}

void FilledWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fill)
        m_fill->setGeometry(rect());
}
