#pragma once

// The chart windows open now, newest last.

#include "viewers/frmChart.h"

#include <QApplication>
#include <QList>

inline QList<frmChart *> openCharts()
{
    QList<frmChart *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<frmChart *>(w); c && c->isVisible())
            found << c;
    return found;
}
