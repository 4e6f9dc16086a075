#include "session_state/frmLogin.h"

#include "frame/modSkin.h"
#include "platform/controls/ButtonRow.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kDesignWidth = 3750; // twips, client area of the fixed dialog
constexpr int kDesignHeight = 1545;
} // namespace

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent), txtUserName(new QLineEdit(this)), txtPassword(new QLineEdit(this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)), cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(rt::TwipsToPixels(QSize(kDesignWidth, kDesignHeight)));
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK->setDefault(true);

    auto *form = new QFormLayout;
    auto *userLabel = new QLabel(QStringLiteral("&User Name:"), this);
    userLabel->setBuddy(txtUserName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(txtPassword);
    form->addRow(userLabel, txtUserName);
    form->addRow(passwordLabel, txtPassword);
    QHBoxLayout *buttons = ctl::ButtonRow({cmdOK, cmdCancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    modSkin::ApplySkin(this);
    modMain::MakeTopMost(this);
}

void frmLogin::cmdOK_Click()
{
    UN = txtUserName->text();
    PW = txtPassword->text();
    Canceled = false;
    accept();
}
