#include "transfer/TransferWindows.h"

#include "frame/WindowMakers.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Twips.h"
#include "session_state/ShellEvents.h"
#include "transfer/frmDTS.h"
#include "transfer/frmImportFlatFile.h"
#include "viewers/frmTextOutput.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace transfer {

namespace {

StatusWindowMaker &statusMaker()
{
    static StatusWindowMaker maker;
    return maker;
}

// Columns are sized from their first rows only.
constexpr int kSizedRows = 50;
// Room added to the measured text, in twips.
constexpr int kPaddingTwips = 60;

} // namespace

void RegisterWindows(StatusWindowMaker statusWindow)
{
    statusMaker() = std::move(statusWindow);
    frame::windowMakers().importFlatFile = [] {
        frmImportFlatFile dialog(ShellEvents::instance().MainWindow());
        rt::ShowModal(dialog);
    };
    frame::windowMakers().tableTransfer = [](bool importMode) {
        frmDTS dialog(ShellEvents::instance().MainWindow());
        dialog.SetMode(importMode);
        rt::ShowModal(dialog);
    };
}

QWidget *MakeStatusWindow(QWidget *parent, const QString &caption, const QString &text)
{
    QWidget *status = nullptr;
    if (statusMaker()) {
        status = statusMaker()(parent);
    } else {
        status = new QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto *layout = new QHBoxLayout(status);
        auto *label = new QLabel(status);
        label->setObjectName(QString::fromLatin1(kStatusLabel));
        layout->addWidget(label);
    }
    status->setWindowTitle(caption);
    SetStatusText(status, text);
    return status;
}

void SetStatusText(QWidget *status, const QString &text)
{
    // By its name: the window's clip may hold a label of its own.
    if (QLabel *label = status ? status->findChild<QLabel *>(QString::fromLatin1(kStatusLabel)) : nullptr)
        label->setText(text);
}

void ShowLog(const QString &log)
{
    auto *window = new frmTextOutput;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetText(frmTextOutput::EscapeRTF(log));
    QWidget *main = ShellEvents::instance().MainWindow();
    if (QMdiArea *area = main ? main->findChild<QMdiArea *>() : nullptr) {
        area->addSubWindow(window)->show();
        return;
    }
    window->show();
}

void AutoSizeGrid(ctl::HFlexGrid *grid)
{
    const QFontMetrics metrics(grid->font());
    const int lastRow = qMin(kSizedRows, grid->Rows() - 1);
    for (int c = 0; c < grid->Cols(); ++c) {
        int widest = 0;
        for (int r = 0; r <= lastRow; ++r)
            widest = qMax(widest, metrics.horizontalAdvance(grid->TextMatrix(r, c) + QLatin1Char(' ')));
        grid->SetColWidth(c, rt::PixelsToTwipsX(widest) + kPaddingTwips + grid->CellPaddingTwips());
    }
}

} // namespace transfer
