#include "editor/frmCode.h"

#include "editor/modDataShape_CodeString.h"
#include "frame/MdiHost.h"
#include "frame/modSkin.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Settings.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Design client area, twips.
constexpr int kWidth = 8400;
constexpr int kHeight = 5400;

} // namespace

frmCode::frmCode(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Concat String"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_parts = CodeWindowParts::build(this, QStringLiteral("Concatenated String"),
                                     {QStringLiteral("Prefix"), QStringLiteral("Quote"), QStringLiteral("Postfix")},
                                     {QStringLiteral("cmbPre"), QStringLiteral("cmbQuote"), QStringLiteral("cmbPost")});
    txtCode = m_parts.txtCode;
    cmbPre = m_parts.choice(QStringLiteral("cmbPre"));
    cmbQuote = m_parts.choice(QStringLiteral("cmbQuote"));
    cmbPost = m_parts.choice(QStringLiteral("cmbPost"));
    cmdRun = m_parts.cmdRun;
    cmdClipBoard = m_parts.cmdClipBoard;
    cmdClose = m_parts.cmdClose;

    cmbPre->addItems({QStringLiteral("&"), QStringLiteral("+")});
    cmbPost->addItems({QStringLiteral(" _"), QStringLiteral(" ")});
    cmbQuote->addItems({QStringLiteral("\""), QStringLiteral("'")});
    cmbQuote->setCurrentText(rt::GetSetting(modDataShape::kQuoteKey, modDataShape::kDefaultQuote));
    cmbPre->setCurrentText(rt::GetSetting(modDataShape::kPrefixKey, modDataShape::kDefaultPrefix));
    cmbPost->setCurrentText(rt::GetSetting(modDataShape::kPostfixKey, modDataShape::kDefaultPostfix));
    modSkin::ApplySkin(this);
    CodeWindowParts::fixSize(this, kWidth, kHeight);

    connect(cmdRun, &QPushButton::clicked, this, &frmCode::cmdRun_Click);
    connect(cmdClipBoard, &QPushButton::clicked, this, [this] { m_parts.copyToClipboard(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { frame::UnloadWindow(this); });
}

void frmCode::MakeVBString(const QString &strSQL)
{
    m_sql = strSQL;
    txtCode->SetTextRTF(
        modDataShape::MakeCodeStringRTF(strSQL, cmbQuote->currentText(), cmbPre->currentText(), cmbPost->currentText()));
}

void frmCode::cmdRun_Click()
{
    rt::SaveSetting(modDataShape::kQuoteKey, cmbQuote->currentText());
    rt::SaveSetting(modDataShape::kPrefixKey, cmbPre->currentText());
    rt::SaveSetting(modDataShape::kPostfixKey, cmbPost->currentText());
    MakeVBString(m_sql);
}
