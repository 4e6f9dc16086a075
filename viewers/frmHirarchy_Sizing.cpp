#include "viewers/frmHirarchy.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Twips.h"

#include <QFontMetricsF>

namespace {

// Columns are sized from their first rows only, whatever the result's size.
constexpr int kAutoSizeLastRow = 50;
// Room added to a measured column, in twips.
constexpr long kAutoSizePaddingTwips = 60;


} // namespace

long frmHirarchy::PixelsToTwipsX(long Pixels)
{
    return rt::PixelsToTwipsX(int(Pixels));
}

// Measures with the window's own font, which keeps the settings afterwards.
float frmHirarchy::MeasureTextWidth(const QString &Text, float FontSize, const QString &FontName, bool FontBold)
{
    QFont f = font();
    f.setBold(FontBold);
    f.setPointSizeF(FontSize);
    f.setFamily(FontName);
    setFont(f);
    return float(QFontMetricsF(font()).horizontalAdvance(Text));
}

void frmHirarchy::AutoSize(ctl::HFlexGrid *MSFGrid)
{
    if (!MSFGrid)
        return;
    const QFont gridFont = MSFGrid->font();
    const int lastRow = qMin(kAutoSizeLastRow, MSFGrid->Rows() - 1);
    for (int c = 0; c < MSFGrid->Cols(); ++c) {
        QString longest;
        for (int r = 0; r <= lastRow; ++r) {
            const QString t = MSFGrid->TextMatrix(r, c);
            if (t.size() > longest.size())
                longest = t;
        }
        const float w = MeasureTextWidth(longest + QLatin1Char(' '), float(gridFont.pointSizeF()), gridFont.family(),
                                         gridFont.bold());
        // The grid's own room around a cell's text comes on top, so that
        // the measured text shows whole.
        MSFGrid->SetColWidth(c, int(PixelsToTwipsX(rt::CLng(w)) + kAutoSizePaddingTwips) + MSFGrid->CellPaddingTwips());
    }
}

void frmHirarchy::SpanColumns(bool ForceHeader)
{
    if (ForceHeader) {
        mfg->SetColumnHeaders(0, true);
    } else {
        mfg->SetFixedRows(1);
        mfg->SetColumnHeaders(0, false);
    }
    for (int b = 1; b < mfg->Bands(); ++b) {
        if (ForceHeader)
            mfg->SetColumnHeaders(b, true);
        mfg->SetBandIndent(b, b + 1);
    }
    AutoSize(mfg);
}
