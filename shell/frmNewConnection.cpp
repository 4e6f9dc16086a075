#include "shell/frmNewConnection.h"

#include "frame/modSkin.h"
#include "platform/controls/ButtonRow.h"
#include "platform/controls/PlainTextBox.h"
#include "platform/runtime/Twips.h"
#include "session_state/ConnectionString.h"
#include "session_state/modMain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

frmNewConnection::frmNewConnection(QWidget *parent)
    : QDialog(parent), txtName(new QLineEdit(this)), cmdGetCS(new QPushButton(QStringLiteral("..."), this)),
      txtCS(new ctl::PlainTextBox(this)), cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmNewConnection"));
    setWindowTitle(QStringLiteral("New Connection"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(rt::TwipsToPixels(QSize(5640, 3780)));
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(kNameLength);
    txtCS->setObjectName(QStringLiteral("txtCS"));
    txtCS->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdGetCS->setObjectName(QStringLiteral("cmdGetCS"));
    cmdOK->setDefault(true);
    cmdOK->setEnabled(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Connection Name"), this), 0, 0, 1, 2);
    layout->addWidget(txtName, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Connection String"), this), 2, 0);
    layout->addWidget(cmdGetCS, 2, 1, Qt::AlignRight);
    layout->addWidget(txtCS, 3, 0, 1, 2);
    QHBoxLayout *buttons = ctl::ButtonRow({cmdOK, cmdCancel});
    layout->addLayout(buttons, 4, 0, 1, 2);
    setTabOrder(txtName, cmdGetCS);
    setTabOrder(cmdGetCS, txtCS);
    setTabOrder(txtCS, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(txtName, &QLineEdit::textChanged, this, &frmNewConnection::textChanged);
    connect(txtCS, &QPlainTextEdit::textChanged, this, &frmNewConnection::textChanged);
    connect(cmdGetCS, &QPushButton::clicked, this, &frmNewConnection::cmdGetCS_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmNewConnection::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    modSkin::ApplySkin(this);
}

void frmNewConnection::SetConnectionString(const QString &text)
{
    m_fullString = text;
    txtCS->setPlainText(connectionstring::MaskPassword(text));
}

void frmNewConnection::textChanged()
{
    cmdOK->setEnabled(!txtName->text().trimmed().isEmpty() && !txtCS->toPlainText().trimmed().isEmpty());
}

void frmNewConnection::cmdGetCS_Click()
{
    const QString composed = modMain::GetConnString();
    if (!composed.isEmpty())
        SetConnectionString(composed);
}

void frmNewConnection::cmdOK_Click()
{
    CName = txtName->text();
    CString = connectionstring::RestorePassword(txtCS->toPlainText(), m_fullString);
    Canceled = false;
    accept();
}
