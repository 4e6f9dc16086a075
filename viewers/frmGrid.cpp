#include "viewers/frmGrid.h"

#include "viewers/RecordsetGridSource.h"

#include "frame/MdiHost.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/controls/ListView.h"
#include "platform/ipc/clsHalyard.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"
#include "viewers/EscapeCloses.h"
#include "viewers/RecordsetGridSource.h"
#include "viewers/StatusPanels.h"
#include "viewers/basLV.h"
#include "viewers/frmTextOutput.h"

#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int kGridStatusPanels = 4;
constexpr int kGridDesignWidthTwips = 9600;
constexpr int kGridDesignHeightTwips = 5400;
// The server-side cursor the list-grid asks the server for.
constexpr int kServerCursor = 2;
// Room the list keeps beside its columns, and the narrowest spread column.
constexpr double kSpanMarginTwips = 300;
constexpr double kSpanMinimumTwips = 700;
// Characters of the statement the caption shows while it runs.
constexpr int kCaptionStatementChars = 30;
// The longest the list takes rows that arrived in one go, in seconds.
constexpr double kSliceSeconds = 0.025;

} // namespace

frmGrid::frmGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGrid"));
    setWindowTitle(QStringLiteral("Results"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Takes part in the main window's reconnection refresh.
    setProperty("Tag", QStringLiteral("1"));

    lvResults = new ctl::ListView(this);
    lvResults->setObjectName(QStringLiteral("lvResults"));
    lvResults->SetMultiSelect(true);
    // Key preview: Esc closes the window wherever the focus is in it.
    viewers::CloseOnEscape(this, {lvResults});
    connect(lvResults, &ctl::ListView::ColumnClick, this, &frmGrid::lvResults_ColumnClick);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    m_panels = viewers::AddStatusPanels(SB, kGridStatusPanels, this);

    m_menuSettings = std::make_shared<clsMenuSettings>();
    m_menuSettings->blnCopy = true;
    m_menuSettings->blnCanSave = true;
    Halyd = new halyard::clsHalyard(this);
    connect(Halyd, &halyard::clsHalyard::RowsArrived, this, &frmGrid::Halyd_RowsArrived);
    connect(Halyd, &halyard::clsHalyard::RecordsetOpened, this, &frmGrid::Halyd_RecordsetOpened);
    connect(Halyd, &halyard::clsHalyard::ErrorOccured, this, &frmGrid::Halyd_ErrorOccured);
    KillOnError = true;
    resize(sizeHint());
    layoutControls();
    modSkin::ApplySkin(this);
}

frmGrid::~frmGrid() = default;

QSize frmGrid::sizeHint() const
{
    return {rt::TwipsToPixelsX(kGridDesignWidthTwips), rt::TwipsToPixelsY(kGridDesignHeightTwips)};
}

QString frmGrid::panelText(int panel) const
{
    return viewers::PanelText(m_panels, panel);
}

void frmGrid::setPanelText(int panel, const QString &text)
{
    viewers::SetPanelText(m_panels, panel, text);
}

void frmGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

// The list fills the window above the status bar. Laid out at once, not
// only when the window is shown: the columns are spread over the list's
// width before the window first shows.
void frmGrid::layoutControls()
{
    const int barHeight = SB->sizeHint().height();
    SB->setGeometry(0, height() - barHeight, width(), barHeight);
    lvResults->setGeometry(0, 0, width(), qMax(0, height() - barHeight));
}

void frmGrid::Form_Activate()
{
    rt::SetMousePointer(rt::MousePointer::Default);
    unsetCursor();
}

void frmGrid::closeWindow()
{
    frame::UnloadWindow(this);
}

void frmGrid::RefreshForm(const QString &NewConnName)
{
    Q_UNUSED(NewConnName);
    closeWindow();
}

bool frmGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int panel = int(m_panels.indexOf(qobject_cast<QLabel *>(watched)));
        if (panel >= 0)
            SB_PanelDblClick(panel + 1);
    }
    return QWidget::eventFilter(watched, event);
}

void frmGrid::SB_PanelDblClick(int panel)
{
    auto *text = new frmTextOutput;
    text->setAttribute(Qt::WA_DeleteOnClose);
    text->SetText(frmTextOutput::EscapeRTF(panelText(panel)));
    QMdiArea *area = nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        area = sub->mdiArea();
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(text);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    } else {
        text->show();
    }
}

void frmGrid::ShowRec(const QString &strSQL, const std::shared_ptr<ado::Connection> &Conn, const QString &strTitle)
{
    setCursor(Qt::WaitCursor);
    setWindowTitle(strTitle);
    QString oneLine = strSQL;
    setPanelText(1, oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    setWindowTitle(strTitle + QLatin1Char('[') + panelText(1).left(kCaptionStatementChars) + QStringLiteral("...]"));
    m_started.start();
    Halyd->OpenRec(strSQL, Conn, kServerCursor);
}

void frmGrid::appendRecords(const ado::RecordsetPtr &Rec, bool clear, bool pumpEvents, double timeLimit)
{
    const int before = clear ? 0 : lvResults->ListItemCount();
    basLV::LoadListView(lvResults, Rec, QString(), QString(), QString(), timeLimit, QString(), QString(), 0,
                        QString(), QString(), clear, pumpEvents, 0, nullptr);
    // A load starts at the result's first record.
    if (clear || !m_shown) {
        m_shown = Rec;
        m_firstItemId = lvResults->ListItemCount() > before ? lvResults->ItemId(before + 1) : 0;
    }
}

QStringList frmGrid::itemCells(int item, const ado::RecordsetPtr &reader) const
{
    QStringList cells;
    const int columns = lvResults->ColumnHeaderCount();
    const qint64 position = qint64(lvResults->ItemId(item)) - m_firstItemId + 1;
    const bool whole = reader && m_firstItemId > 0 && position >= 1 && position <= reader->RecordCount()
                       && reader->Fields().Count() == columns;
    if (whole)
        reader->setAbsolutePosition(position);
    for (int c = 1; c <= columns; ++c) {
        if (whole)
            cells << RecordsetGridSource::wholeValueText(reader->Fields().Item(c - 1).Value());
        else
            cells << (c == 1 ? lvResults->ItemText(item) : lvResults->SubItem(item, c - 1));
    }
    return cells;
}

// The first block of rows joins the list at once, sets up the columns and
// shows the window, under the "Loading Results..." caption that stays until
// the result is complete; later blocks join it a slice at a time. Nothing
// here pumps events or calls the server: blocks can arrive while the
// program waits for a call.
void frmGrid::Halyd_RowsArrived(const ado::RecordsetPtr &Rec)
{
    if (m_streamed && Rec == m_streamed) {
        loadArrivedSoon();
        return;
    }
    m_streamed = Rec;
    m_streamComplete = false;
    rt::SkipErrors({
        [&] {
            m_streamCaption = windowTitle();
            setWindowTitle(QStringLiteral("Loading Results..."));
        },
        [&] { basLV::SetColumnHeaders(Rec, lvResults); },
        [&] { Rec->MoveFirst(); },
        [&] { appendRecords(Rec, true, false); },
        [&] {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
                sub->showNormal();
        },
        [&] { SpanColomns(false); },
        [&] { lvResults->Flush(); },
        [&] {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
                sub->show();
            show();
        },
    });
}

void frmGrid::loadArrivedSoon()
{
    if (std::exchange(m_loadQueued, true))
        return;
    QTimer::singleShot(0, this, [this] { loadArrived(); });
}

// Rows come from the server faster than the list takes them: each slice is
// kept short, so that the window answers between slices.
void frmGrid::loadArrived()
{
    m_loadQueued = false;
    const ado::RecordsetPtr rec = m_streamed;
    if (!rec)
        return;
    // A slice that failed is not tried again at once: the list keeps what
    // it took, as a load that fails does.
    bool took = false;
    bool more = false;
    rt::SkipErrors({
        [&] {
            appendRecords(rec, false, false, kSliceSeconds);
            took = true;
        },
        [&] { more = took && !rec->Eof(); },
    });
    if (more)
        loadArrivedSoon();
    else if (m_streamComplete)
        showComplete(m_streamCaption, false);
}

void frmGrid::Halyd_RecordsetOpened(const ado::RecordsetPtr &Rec)
{
    if (m_streamed && Rec == m_streamed) {
        // The query time is the result's, whatever the list still has to take.
        rt::SkipErrors({[&] {
            setPanelText(4, QStringLiteral("QueryTime= ") + modMain::FormatElapsed(m_started.elapsed() / 1000.0));
        }});
        m_streamComplete = true;
        loadArrived();
        return;
    }
    QString caption;
    // Events run while the list fills: the user may close the window.
    QPointer<frmGrid> alive(this);
    rt::SkipErrors({
        [&] { setPanelText(4, QStringLiteral("QueryTime= ") + modMain::FormatElapsed(m_started.elapsed() / 1000.0)); },
        [&] {
            caption = windowTitle();
            setWindowTitle(QStringLiteral("Loading Results..."));
        },
        [&] { setUpdatesEnabled(false); },
        [&] { Rec->MoveLast(); },
        [&] { basLV::SetColumnHeaders(Rec, lvResults); },
        [&] { Rec->MoveFirst(); },
        [&] { appendRecords(Rec, true, true); },
    });
    if (!alive)
        return;
    showComplete(caption, true);
}

// Rows shown while they arrived stay where the user scrolled them, in
// columns as wide as they were made: only a result shown whole is spread.
void frmGrid::showComplete(const QString &caption, bool spread)
{
    rt::SkipErrors({
        [&] {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
                sub->showNormal();
        },
        [&] {
            if (spread)
                SpanColomns(false);
        },
        [&] {
            unsetCursor();
            setWindowTitle(caption);
            lvResults->Flush();
            setUpdatesEnabled(true);
        },
        [&] { setPanelText(3, QStringLiteral("RecordCount= ") + QString::number(lvResults->ListItemCount())); },
        [&] {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
                sub->show();
            show();
        },
    });
    endStream(true);
}

void frmGrid::Halyd_ErrorOccured(long ErrorNumber, const QString &ErrorDescription)
{
    Q_UNUSED(ErrorNumber);
    // Rows shown before a failure were never a whole result: they go, with
    // the work that waited for the result.
    if (m_streamed)
        rt::SkipErrors({[&] {
            endStream(false);
            lvResults->ClearItems();
            lvResults->ClearColumnHeaders();
            setWindowTitle(m_streamCaption);
        }});
    unsetCursor();
    rt::MsgBox(QStringLiteral("Error: ") + ErrorDescription, rt::vbOKOnly | rt::vbExclamation, QStringLiteral("Error"));
    if (KillOnError)
        closeWindow();
    else
        setPanelText(1, QStringLiteral("Error: ") + ErrorDescription);
}

void frmGrid::whenComplete(std::function<void()> work)
{
    m_afterStream.whenComplete(bool(m_streamed), std::move(work));
}

void frmGrid::endStream(bool complete)
{
    m_streamed.reset();
    m_afterStream.end(complete, this);
}

void frmGrid::SpanColomns(bool blnForce)
{
    const int columns = lvResults->ColumnHeaderCount();
    if (columns == 0)
        return;
    const double each = (rt::PixelsToTwipsX(lvResults->width()) - kSpanMarginTwips) / columns;
    if (!blnForce && each < kSpanMinimumTwips)
        return;
    for (int c = 1; c <= columns; ++c)
        lvResults->SetColumnHeaderWidth(c, each);
}

// Every click flips the order, whichever column it is on.
// A click while rows arrive sorts once all of them are in.
void frmGrid::lvResults_ColumnClick(int column)
{
    whenComplete([this, column] {
        lvResults->SortBy(column - 1, lvResults->SortOrder() == ctl::ListView::lvwAscending
                                          ? ctl::ListView::lvwDescending
                                          : ctl::ListView::lvwAscending);
    });
}

void frmGrid::mnuCopy()
{
    rt::ClipboardClear();
    QStringList captions;
    for (int c = 1; c <= lvResults->ColumnHeaderCount(); ++c)
        captions.append(lvResults->ColumnHeaderText(c));
    QString text = captions.join(QStringLiteral(", "));
    const ado::RecordsetPtr reader = m_shown ? m_shown->Clone() : nullptr;
    for (int i : lvResults->SelectedItems())
        text += QStringLiteral("\r\n") + itemCells(i, reader).join(QStringLiteral(", "));
    rt::ClipboardSetText(text);
}

void frmGrid::mnuSave()
{
    if (m_streamed)
        return whenComplete([this] { mnuSave(); });
    rt::FileDialogOptions options;
    options.title = QStringLiteral("Save CSV File");
    options.defaultExt = QStringLiteral("CSV");
    options.filter = QStringLiteral("Comma Seperated File [*.csv]|*.csv|Text File [*.txt]|*.txt");
    try {
        const QString chosen = rt::ShowSaveAskingOverwrite(options);
        if (!chosen.isEmpty())
            SaveFile(chosen);
    } catch (const rt::Error &) {
        // A failed save ends silently.
    }
}

void frmGrid::SaveFile(const QString &FileName)
{
    rt::HourglassGuard hourglass;
    auto value = [](QString text) { return text.replace(QLatin1Char(','), QLatin1Char(' ')) + QLatin1Char(','); };
    QString out;
    for (int c = 1; c <= lvResults->ColumnHeaderCount(); ++c)
        out += value(lvResults->ColumnHeaderText(c));
    out += QStringLiteral("\r\n");
    const ado::RecordsetPtr reader = m_shown ? m_shown->Clone() : nullptr;
    for (int i = 1; i <= lvResults->ListItemCount(); ++i) {
        for (const QString &cell : itemCells(i, reader))
            out += value(cell);
        out += QStringLiteral("\r\n");
    }
    try {
        rt::WriteTextFile(FileName, out);
    } catch (const rt::Error &) {
        // A file that cannot be written is left as it was, without a message.
    }
}
