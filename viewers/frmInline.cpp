#include "viewers/frmInline.h"

#include "sql_text/modSQLMaipulation.h"
#include "frame/modSkin.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Twips.h"
#include "session_state/ShellEvents.h"
#include "session_state/modMain.h"
#include "viewers/DataGrid.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {

// Design size of the window's client area, in twips.
constexpr int kInlineDesignWidthTwips = 9000;
constexpr int kInlineDesignHeightTwips = 5400;

} // namespace

frmInline::frmInline(QWidget *parent) : FilledWindow(kInlineDesignWidthTwips, kInlineDesignHeightTwips, parent)
{
    setWindowTitle(QStringLiteral("Inline Data Manipulation"));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("Tag", QStringLiteral("1"));
    resize(sizeHint());
    dg = new DataGrid(this);
    dg->setObjectName(QStringLiteral("dg"));
    setFill(dg);

    m_menuSettings = std::make_shared<clsMenuSettings>();
    for (bool clsMenuSettings::*flag :
         {&clsMenuSettings::blnCanCreateChart, &clsMenuSettings::blnCanPrint, &clsMenuSettings::blnCanSave,
          &clsMenuSettings::blnCopy, &clsMenuSettings::blnEdit, &clsMenuSettings::blnCut, &clsMenuSettings::blnFind,
          &clsMenuSettings::blnPaste, &clsMenuSettings::blnReplace})
        (*m_menuSettings).*flag = true;
    m_menuSettings->blnSelectAll = false;
    m_menuSettings->blnUndo = false;
    modSkin::ApplySkin(this);

    RecordsetTableModel *model = dg->tableModel();
    connect(dg, &DataGrid::EditStarted, this, &frmInline::markChanged);
    connect(dg, &DataGrid::EditEnded, this, &frmInline::markChanged);
    connect(model, &RecordsetTableModel::ColumnWritten, this, &frmInline::markChanged);
    connect(model, &RecordsetTableModel::RowInserted, this, &frmInline::markChanged);
    connect(model, &RecordsetTableModel::RowDeleted, this, &frmInline::markChanged);
    connect(model, &RecordsetTableModel::RowUpdated, this, &frmInline::markChanged);
    connect(model, &RecordsetTableModel::DataError, this, &frmInline::dg_Error);
}

frmInline::~frmInline() = default;

void frmInline::Form_Deactivate()
{
    ShellEvents::ShowStatus(QString());
}

void frmInline::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        m_stop = true;
    QWidget::keyReleaseEvent(event);
}

void frmInline::dg_Error(const QString &description)
{
    Q_UNUSED(description);
    ShellEvents::ShowStatus(QStringLiteral("Error in data integrity"));
    rt::Beep();
}

void frmInline::SetSource(const QString &strTableName, const QString &SQLSource)
{
    rt::HourglassGuard hourglass;
    // The window works on the connection that is global now for as long as
    // it lives, whatever the program opens later.
    m_conn = modMain::gConn;
    const QString quoted = modSQLMaipulation::QuoteObject(strTableName);
    const QString source = SQLSource.isEmpty() ? quoted : SQLSource;
    // A statement built from the name is read as written; the caller's own
    // statement keeps the driver's reading.
    const long options = SQLSource.isEmpty() ? long(ado::adExecuteNoScan) : long(ado::adOptionUnspecified);
    try {
        openSource(source, options);
    } catch (const rt::Error &) {
        try {
            openSource(QStringLiteral("SELECT * FROM ") + quoted, ado::adExecuteNoScan);
        } catch (const rt::Error &) {
            // The window stays open with an empty grid.
            m_rs = std::make_shared<ado::Recordset>();
            dg->SetDataSource(nullptr);
        }
    }
    dg->SetCaption(strTableName);
    setWindowTitle(strTableName + QStringLiteral(" Table"));
}

void frmInline::openSource(const QString &source, long options)
{
    if (!m_conn)
        throw rt::Error(ado::ErrorNumber::NotAllowedClosed, QStringLiteral("There is no open connection."));
    const ado::CursorLocationEnum remembered = m_conn->CursorLocation();
    m_conn->setCursorLocation(ado::adUseClient);
    try {
        m_rs = std::make_shared<ado::Recordset>();
        m_rs->Open(source, *m_conn, ado::adOpenDynamic, ado::adLockBatchOptimistic, options);
        dg->SetDataSource(m_rs);
    } catch (...) {
        m_conn->setCursorLocation(remembered);
        throw;
    }
    m_conn->setCursorLocation(remembered);
}

void frmInline::RefreshForm(const QString &NewConnName)
{
    Q_UNUSED(NewConnName);
    if (auto *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->close();
    else
        close();
}

void frmInline::mnuCopy()
{
    rt::ClipboardClear();
    rt::ClipboardSetText(dg->Text());
}

void frmInline::mnuCut()
{
    mnuCopy();
    dg->SetText(QString());
}

void frmInline::mnuPaste()
{
    const QString text = rt::ClipboardGetText();
    if (!text.isEmpty())
        dg->SetText(text);
}
