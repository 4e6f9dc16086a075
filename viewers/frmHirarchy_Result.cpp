#include "viewers/frmHirarchy.h"

#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "viewers/RecordsetGridSource.h"

#include <QTimer>

// The grid shows the field names in row 0 and one record per row from the
// recordset's current record on; the rows stay in the recordset's storage.
void frmHirarchy::bindRecordset(const ado::RecordsetPtr &Rec)
{
    m_rec = Rec;
    mfg->SetDataSource(std::make_shared<RecordsetGridSource>(Rec));
}

// The grid keeps its shape, emptied, until the next result is bound.
void frmHirarchy::releaseRecordset()
{
    endStream(false);
    mfg->Clear();
    m_rec.reset();
}

void frmHirarchy::whenComplete(std::function<void()> work)
{
    m_afterStream.whenComplete(m_streaming, std::move(work));
}

void frmHirarchy::growGrid()
{
    m_growTimer->stop();
    if (m_rec && mfg->DataSource())
        mfg->sourceRowsAppended();
}

void frmHirarchy::endStream(bool complete)
{
    m_growTimer->stop();
    m_streaming = false;
    m_afterStream.end(complete, this);
}

// The log is emptied once the recordset is bound: its header and the line
// just written included.
void frmHirarchy::SetDataSourceRec(const ado::RecordsetPtr &Rec)
{
    AppendMessage(QStringLiteral("Mounting data set"));
    try {
        if (!Rec)
            throw rt::Error(91, QStringLiteral("Object variable or With block variable not set"));
        if (!Rec->Eof()) {
            mfg->SetFixedCols(1);
            mfg->SetColumnHeaders(0, false);
        }
        bindRecordset(Rec);
        mfgMessge->Clear();
        SpanColumns(false);
    } catch (const rt::Error &e) {
        rt::MsgBox(QStringLiteral("Error: ") + e.Description(), rt::vbExclamation, QStringLiteral("Error"));
    }
}
