#include "editor/frmScriptMask.h"

#include "editor/IntColorAll.h"
#include "editor/modDataShape_CodeString.h"
#include "sql_text/modSQLMaipulation.h"
#include "frame/MdiHost.h"
#include "frame/WindowMakers.h"
#include "frame/clsColorTable.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Settings.h"
#include "session_state/modMain.h"
#include "viewers/frmTextOutput.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Design client area, twips.
constexpr int kScriptMaskWidth = 8400;
constexpr int kScriptMaskHeight = 5400;
const QString kMaskKey = QStringLiteral("Mask");
const QString kDefaultMask = QStringLiteral("\"");
const QString kTitle = QStringLiteral("Masked Script");

} // namespace

frmScriptMask::frmScriptMask(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    // The window takes part in the refresh after another connection opens.
    setProperty("Tag", QStringLiteral("1"));
    m_parts = CodeWindowParts::build(this, QStringLiteral("Script"), {QStringLiteral("Mask")}, {QStringLiteral("cmbMask")});
    txtCode = m_parts.txtCode;
    cmbMask = m_parts.choice(QStringLiteral("cmbMask"));
    cmdRun = m_parts.cmdRun;
    cmdClipBoard = m_parts.cmdClipBoard;
    cmdClose = m_parts.cmdClose;

    cmbMask->addItems({QStringLiteral("rsData.Fields(\"@\").Value = txt@"), QStringLiteral("rsData(\"@\") = txt@"),
                       QStringLiteral("rsData!@ = txt@"), QStringLiteral("txt@.Text = rsData!@"),
                       QStringLiteral("rsDestination!@ = rsSource!@")});
    cmbMask->setCurrentText(rt::GetSetting(kMaskKey, kDefaultMask));
    txtCode->SetTextRTF(modDataShape::GetCodeHeaderRTF() +
                        QStringLiteral("\\cf1* the [@] sign is used as a wild card that will be replaced by the field name") +
                        modDataShape::GetCodeFooterRTF());
    modSkin::ApplySkin(this);
    CodeWindowParts::fixSize(this, kScriptMaskWidth, kScriptMaskHeight);

    connect(cmdRun, &QPushButton::clicked, this, &frmScriptMask::cmdRun_Click);
    connect(cmdClipBoard, &QPushButton::clicked, this, [this] { m_parts.copyToClipboard(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { frame::UnloadWindow(this); });
}

void frmScriptMask::RegisterMaker()
{
    frame::windowMakers().scriptMask = [](const QString &tableName) {
        auto *window = new frmScriptMask;
        window->TableName = tableName;
        frame::ShowMdiChild(window);
    };
}

QString frmScriptMask::MaskedLines(const QString &mask, const QStringList &columns)
{
    const QString keyword = IntColorAll::SymbolOf(QStringLiteral("KW"));
    const QString name = IntColorAll::SymbolOf(QStringLiteral("SQ"));
    const QStringList pieces = mask.split(QLatin1Char('@'));
    QString lines;
    for (const QString &column : columns) {
        lines += keyword;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                lines += name + frmTextOutput::EscapeRTF(column) + keyword;
            lines += frmTextOutput::EscapeRTF(pieces.at(i));
        }
        lines += QStringLiteral("\\par");
    }
    return lines;
}

void frmScriptMask::cmdRun_Click()
{
    if (!modMain::IsConnected(false))
        return;
    QStringList columns;
    try {
        ado::RecordsetPtr probe = modMain::gConn->Execute(QStringLiteral("Select * FROM ") +
                                                          modSQLMaipulation::QuoteObject(TableName) +
                                                          QStringLiteral(" WHERE 1=0"),
                                                          nullptr, ado::adExecuteNoScan);
        for (ado::Field &field : probe->Fields())
            columns.append(field.Name());
    } catch (const rt::Error &e) {
        rt::MsgBox(e.Description(), rt::vbExclamation | rt::vbOKOnly, kTitle);
        return;
    }
    const QString mask = cmbMask->currentText();
    txtCode->SetTextRTF(modDataShape::GetCodeHeaderRTF() + MaskedLines(mask, columns) + modDataShape::GetCodeFooterRTF());
    rt::SaveSetting(kMaskKey, mask);
}

void frmScriptMask::RefreshForm(const QString &NewConnName)
{
    Q_UNUSED(NewConnName);
    frame::UnloadWindow(this);
}
