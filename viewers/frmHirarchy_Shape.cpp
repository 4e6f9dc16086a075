// Shaped and fabricated data in the result window: a SHAPE command over the
// active database, a fabricated shape filled with dummy rows, and the
// registration of the shape provider the window relies on.

#include "viewers/frmHirarchy.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/shape/ShapeProvider.h"
#include "session_state/ConnectionString.h"
#include "session_state/modMain.h"

namespace {

constexpr int kShapeMessageTab = 1;
// The number of top-level rows MountShape fabricates; the j-th row of a
// level gets j rows in its chapter.
constexpr long kDummySeed = 3;
const QString kFabricatedShapeConnection = QStringLiteral("provider=msdatashape;data provider=none;");

void ensureShapeProvider()
{
    static const bool registered = [] {
        shape::RegisterShapeProvider();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

QString frmHirarchy::GetShapeConnString(const QString &ConnString)
{
    return shape::ShapeConnectionString(ConnString, QStringLiteral("MSDASQL"));
}

void frmHirarchy::SetDataSource(const QString &strShape)
{
    ensureShapeProvider();
    try {
        if (!modMain::gConn)
            throw rt::Error(ado::ErrorNumber::Fail, QStringLiteral("There is no open connection to shape data from."));
        auto conn = std::make_shared<ado::Connection>();
        conn->setConnectionString(GetShapeConnString(modMain::gConn->ConnectionString()));
        AppendMessage(connectionstring::MaskPassword(conn->ConnectionString()));
        // The shape connection logs in as the global connection did.
        conn->OpenWithCredentialsOf(conn->ConnectionString(), *modMain::gConn);
        auto rec = std::make_shared<ado::Recordset>();
        rec->Open(strShape, *conn, ado::adOpenStatic, ado::adLockOptimistic);
        AppendMessage(QStringLiteral("Mounting data shape:"));
        AppendMessage(strShape);
        setPanelText(1, strShape);
        bindRecordset(rec);
        mfg->SetFixedRows(0);
        SpanColumns(true);
    } catch (const rt::Error &e) {
        AppendMessage(QStringLiteral("Error: ") + e.Description());
        showTab(kShapeMessageTab);
    }
}

void frmHirarchy::MountShape(const QString &strShape)
{
    ensureShapeProvider();
    try {
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(kFabricatedShapeConnection);
        AppendMessage(conn->ConnectionString());
        AppendMessage(QStringLiteral("Mounting data shape:"));
        AppendMessage(strShape);
        // The new recordset takes the old one's place before it opens: a
        // shape that fails to open leaves nothing of the last one held.
        m_mounted = std::make_shared<ado::Recordset>();
        m_mounted->Open(strShape, *conn, ado::adOpenStatic, ado::adLockOptimistic);
        AppendMessage(QStringLiteral("Generating dumby data..."));
        GenerateDummyData(m_mounted, kDummySeed);
        m_mounted->MoveFirst();
        bindRecordset(m_mounted);
        AppendMessage(strShape);
        setPanelText(1, strShape);
        SpanColumns(true);
        mfg->SetFixedRows(0);
    } catch (const rt::Error &e) {
        rt::MsgBox(QStringLiteral("Error: ") + e.Description(), rt::vbExclamation, QStringLiteral("Error"));
        AppendMessage(strShape);
    }
}

// Each step may fail on its own (a field that takes no number, a chapter
// that is not there); the others still run.
void frmHirarchy::GenerateDummyData(const ado::RecordsetPtr &Rec, long Seed)
{
    if (!Rec)
        return;
    auto step = [](auto &&f) {
        try {
            f();
        } catch (const rt::Error &) {
        }
    };
    const long n = Seed;
    for (long i = 1; i <= n; ++i) {
        step([&] { Rec->AddNew(); });
        const int fields = Rec->Fields().Count();
        for (int f = 0; f < fields; ++f) {
            step([&] {
                if (Rec->Fields().Item(f).Type() != ado::adChapter)
                    Rec->Fields().Item(f).setValue(1);
            });
        }
        step([&] { Rec->Update(); });
        step([&] {
            ado::Field &last = Rec->Fields().Item(fields - 1);
            if (last.Type() == ado::adChapter)
                GenerateDummyData(last.Value().value<ado::RecordsetPtr>(), i);
        });
    }
}
