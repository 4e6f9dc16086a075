#pragma once

// The panels of a result window's status bar, numbered from 1 as the
// windows name them.

#include <QList>
#include <QString>

class QLabel;
class QObject;
class QStatusBar;

namespace viewers {

// Fills a status bar without a size grip with `count` framed panels, the
// first three times as wide as the others; `watcher` filters each panel's
// events, to see its clicks.
QList<QLabel *> AddStatusPanels(QStatusBar *bar, int count, QObject *watcher);
// A panel's text; "" for a number that names no panel.
QString PanelText(const QList<QLabel *> &panels, int panel);
// Sets a panel's text; a number that names no panel changes nothing.
void SetPanelText(const QList<QLabel *> &panels, int panel, const QString &text);

} // namespace viewers
