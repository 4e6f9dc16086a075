#pragma once

// What a result window's log shows, for the tests of the result windows.

#include "platform/controls/HFlexGrid.h"
#include "viewers/frmHirarchy.h"

#include <QStringList>

// The message column of the log, from the row `from` on (row 0 holds the
// captions).
inline QStringList logMessages(const frmHirarchy &w, int from = 1)
{
    QStringList messages;
    for (int r = from; r < w.mfgMessge->Rows(); ++r)
        messages << w.mfgMessge->TextMatrix(r, 3);
    return messages;
}
