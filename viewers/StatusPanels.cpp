#include "viewers/StatusPanels.h"

#include <QLabel>
#include <QStatusBar>

namespace viewers {

QList<QLabel *> AddStatusPanels(QStatusBar *bar, int count, QObject *watcher)
{
    bar->setSizeGripEnabled(false);
    QList<QLabel *> panels;
    for (int i = 0; i < count; ++i) {
        auto *panel = new QLabel(bar);
        panel->setFrameShape(QFrame::StyledPanel);
        // Panels show statements and data: plain text, never markup.
        panel->setTextFormat(Qt::PlainText);
        panel->installEventFilter(watcher);
        bar->addWidget(panel, i == 0 ? 3 : 1);
        panels.append(panel);
    }
    return panels;
}

QString PanelText(const QList<QLabel *> &panels, int panel)
{
    return panel >= 1 && panel <= panels.size() ? panels.at(panel - 1)->text() : QString();
}

void SetPanelText(const QList<QLabel *> &panels, int panel, const QString &text)
{
    if (panel >= 1 && panel <= panels.size())
        panels.at(panel - 1)->setText(text);
}

} // namespace viewers
