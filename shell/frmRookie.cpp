#include "shell/frmRookie.h"

#include "platform/runtime/Twips.h"
#include "shell/ShellIcons.h"
#include "platform/controls/ImageList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kRookieDesignWidth = 5520; // twips, client area
constexpr int kRookieDesignHeight = 2790;
} // namespace

frmRookie::frmRookie(QWidget *parent) : QDialog(parent), cmdOK(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("frmRookie"));
    setWindowTitle(QStringLiteral("Add Connection"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);

    ctl::ImageList icons;
    shellicons::FillItemIcons(icons);
    auto *picture = new QLabel(this);
    picture->setPixmap(icons.Image(shellicons::NewConnection).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);

    auto *text = new QLabel(
        QStringLiteral("Welcome to Quarrywell your comprehensive database management utility. In order to begin, you "
                       "must first create a connection to at least one database. You can do this by click on the <New "
                       "Connection> button located on the mid left side bar under the Tools section. A window will "
                       "appear follow the instructions to setup your first connection. Once this is done your "
                       "connection should appear in the top left of the sidebar under the Connections section. Click "
                       "on it to connect and begin."),
        this);
    text->setObjectName(QStringLiteral("lblText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);

    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);

    // The design width, and as much height as the wrapped text needs with
    // the fonts in use (never less than the design height).
    const QSize design = rt::TwipsToPixels(QSize(kRookieDesignWidth, kRookieDesignHeight));
    setFixedSize(design.width(), qMax(design.height(), layout->heightForWidth(design.width())));
}
