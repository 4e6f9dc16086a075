#include "shell/frmAbout.h"

#include "frame/modSkin.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Settings.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Client area and the picture box, in twips.
constexpr int kAboutDesignWidth = 5865;
constexpr int kAboutDesignHeight = 2925;
constexpr int kIconWidth = 1110;
constexpr int kIconHeight = 2655;
constexpr int kProductPicturePixels = 64;

const char *const kLicense =
    "Quarrywell licence agreement\n\n"
    "This program is provided \"as is\", without warranty of any kind, express or implied, including but not "
    "limited to the warranties of merchantability, fitness for a particular purpose and non-infringement. In no "
    "event shall the authors or copyright holders be liable for any claim, damages or other liability arising "
    "from, out of or in connection with the program or its use.\n\n"
    "You may use and copy the program for your own work with databases. Keep the connection strings and "
    "passwords you store with it safe: they are stored in your own data folder.";

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent), picIcon(new QFrame(this)), lblTitle(new QLabel(this)), lblVersion(new QLabel(this)),
      txtLicense(new QPlainTextEdit(this)), lblCredits(new QLabel(this)), cmdOK(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Quarrywell"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setFixedSize(rt::TwipsToPixels(QSize(kIconWidth, kIconHeight)));
    auto *picture = new QLabel(picIcon);
    picture->setObjectName(QStringLiteral("imgProduct"));
    picture->setPixmap(QIcon(modMain::ProgramFile(QStringLiteral("FileIcon.svg"))).pixmap(kProductPicturePixels));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *pictureLayout = new QVBoxLayout(picIcon);
    pictureLayout->addWidget(picture);
    pictureLayout->addStretch(1);

    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    lblTitle->setFont(titleFont);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    txtLicense->setObjectName(QStringLiteral("txtLicense"));
    txtLicense->setReadOnly(true);
    txtLicense->setPlainText(QString::fromUtf8(kLicense));
    txtLicense->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lblCredits->setObjectName(QStringLiteral("lblCredits"));
    lblCredits->setWordWrap(true);
    lblCredits->setText(QStringLiteral("Built with Qt %1, running on Qt %2.").arg(QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion())));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->addWidget(picIcon, 0, 0, 5, 1, Qt::AlignTop);
    layout->addWidget(lblTitle, 0, 1);
    layout->addWidget(lblVersion, 1, 1);
    layout->addWidget(txtLicense, 2, 1);
    layout->addWidget(lblCredits, 3, 1);
    layout->addWidget(cmdOK, 4, 1, Qt::AlignRight);
    layout->setRowStretch(2, 1);
    layout->setContentsMargins(0, 0, 8, 8);

    setFixedSize(rt::TwipsToPixels(QSize(kAboutDesignWidth, kAboutDesignHeight)));

    // As the box loads.
    modSkin::ApplySkin(this);
    picIcon->setAutoFillBackground(true);
    QPalette pictureBack = picIcon->palette();
    pictureBack.setColor(QPalette::Window, Qt::white);
    picIcon->setPalette(pictureBack);
    lblVersion->setText(VersionText(QW_VERSION_MAJOR, QW_VERSION_MINOR, QW_VERSION_PATCH));
    lblTitle->setText(rt::AppTitle());
    rt::CentreOnScreen(*this);
    cmdOK->setFocus();
}

QString frmAbout::VersionText(int major, int minor, int revision)
{
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}
