// The result's document commands: save as comma-separated text or HTML,
// copy the visible tab's selection, find a text in the result grid, open
// the statement for editing, chart the grid.

#include "viewers/frmHirarchy.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "session_state/ShellEvents.h"
#include "viewers/FindRequest.h"
#include "viewers/GridExport.h"
#include "viewers/ReportPrinting.h"
#include "platform/controls/Chart.h"
#include "viewers/ChartFromResult.h"
#include "viewers/ShowChildWindow.h"
#include "viewers/frmChart.h"
#include "viewers/frmChartSetup.h"
#include "viewers/frmInline.h"
#include "viewers/modMFG_PnF.h"

#include <QPlainTextEdit>
#include <QTabBar>

namespace {

constexpr int kGridTab = 0;
constexpr int kLogTab = 1;

bool namesHtml(const QString &fileName)
{
    const QString name = fileName.trimmed().toUpper();
    return name.endsWith(QLatin1String("HTM")) || name.endsWith(QLatin1String("ASP"))
           || name.endsWith(QLatin1String("HTML"));
}

} // namespace

void frmHirarchy::mnuSave()
{
    if (isStreaming())
        return whenComplete([this] { mnuSave(); });
    try {
        // Asked again while its export runs (Ctrl+S in the main window), the
        // window says so before it asks for a file.
        GridExport::RefuseWhileExporting(*this);
        rt::FileDialogOptions options;
        options.title = QStringLiteral("Save CSV File");
        options.defaultExt = QStringLiteral("CSV");
        options.filter = QStringLiteral(
            "Comma Seperated File [*.csv]|*.csv|HTML File [*.htm]|*.htm|Text File [*.txt]|*.txt");
        const QString fileName = rt::ShowSaveAskingOverwrite(options);
        if (fileName.isEmpty())
            return;
        rt::HourglassGuard hourglass;
        if (namesHtml(fileName))
            SaveHTMLFile(fileName);
        else
            SaveFile(fileName);
    } catch (const rt::Error &e) {
        // A file that cannot be written is left as it was, and the user is
        // told; an export the window's close stopped needs no word.
        if (e.Number() != GridExport::kExportStopped)
            rt::MsgBox(QStringLiteral("The file could not be saved.\n%1").arg(e.Description()),
                       rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Save"));
    }
}

void frmHirarchy::SaveFile(const QString &FileName)
{
    rt::HourglassGuard hourglass;
    GridExport::ExportFile(*this, FileName, [this](QIODevice &out, const GridExport::Progress &progress) {
        GridExport::WriteCsv(*mfg, out, progress);
    });
}

void frmHirarchy::SaveHTMLFile(const QString &FileName)
{
    rt::HourglassGuard hourglass;
    GridExport::ExportFile(*this, FileName, [this](QIODevice &out, const GridExport::Progress &progress) {
        GridExport::WriteHtml(*mfg, windowTitle(), m_statement, out, progress);
    });
}

void frmHirarchy::mnuCopy()
{
    rt::ClipboardClear();
    switch (ts->currentIndex()) {
    case kGridTab:
        rt::ClipboardSetText(modMFG_PnF::GridSelectionToText(*mfg));
        break;
    case kLogTab:
        rt::ClipboardSetText(modMFG_PnF::GridSelectionToText(*mfgMessge));
        break;
    default: {
        QString selected = txtData->textCursor().selectedText();
        rt::ClipboardSetText(selected.isEmpty() ? m_drillText
                                                : selected.replace(QChar::ParagraphSeparator, QLatin1String("\r\n")));
        break;
    }
    }
}

// Every cell below the captions, the fixed column and the last column
// included; each hit is marked while the dialog is shown again, and a change
// made in that dialog applies to the rest of the search.
void frmHirarchy::mnuFind()
{
    showTab(kGridTab);
    mfg_RowColChange();
    viewers::FindRequest request = viewers::AskFind(false);
    if (request.Canceled)
        return;
    for (int r = 1; r < mfg->Rows(); ++r) {
        for (int c = 0; c < mfg->Cols(); ++c) {
            if (!viewers::MatchesFind(request, mfg->TextMatrix(r, c)))
                continue;
            HighlightCell(mfg, GridCellValue{r, c, QString()});
            request = viewers::AskFind(false);
            mfg_RowColChange();
            if (request.Canceled)
                return;
        }
    }
}

// The statement as it was run, line breaks and comments kept, opened for
// editing; one that changes data is not run again.
void frmHirarchy::mnuEditData()
{
    rt::HourglassGuard hourglass;
    if (m_statement.isEmpty())
        return;
    if (!canRunAgain(QStringLiteral("Only a query can be edited: this statement is not run again to edit its data."),
                     QStringLiteral("Edit Data")))
        return;
    try {
        ShellEvents::ShowStatus(QStringLiteral("Loading..."));
        auto *editor = new frmInline;
        viewers::ShowChildWindow(editor, this);
        editor->SetSource(QString(), m_statement);
    } catch (const rt::Error &) {
    }
    ShellEvents::ShowStatus(QString());
}

bool frmHirarchy::canRunAgain(const QString &why, const QString &title) const
{
    if (viewers::IsQueryText(m_statement))
        return true;
    rt::MsgBox(why, rt::vbInformation, title);
    return false;
}

// Every data column is offered, the last one too.
void frmHirarchy::mnuChart()
{
    if (isStreaming())
        return whenComplete([this] { mnuChart(); });
    QList<viewers::ChartColumn> columns;
    for (int c = 1; c < mfg->Cols(); ++c)
        columns.append({mfg->TextMatrix(0, c), c});
    frmChartSetup setup(window());
    if (!viewers::AskChartSetup(setup, columns, true))
        return;
    frmChart *chart = viewers::NewChartWindow(setup);
    chart->Chart->SetFootnoteText(setup.ShowSQL ? m_statement : QString());
    chart->LoadChartData(mfg, setup.SeriesList, setup.DataList);
    viewers::ShowChildWindow(chart, this);
}
