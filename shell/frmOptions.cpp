#include "shell/frmOptions.h"

#include "editor/IntColorAll.h"
#include "frame/modSkin.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/ImageList.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Twips.h"
#include "shell/ShellIcons.h"
#include "shell/SideBarTools.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Client area and the side bar's width, in twips.
constexpr int kDesignWidth = 8250;
constexpr int kDesignHeight = 5880;
constexpr int kBarWidth = 2535;
constexpr int kGridTitles = 9;

const QString kSample = QStringLiteral("--This is a preview\r\nSelect Col1, Col2, Col3\r\nFrom Table1\r\nWhere Col1='123'");

} // namespace

frmOptions::frmOptions(ctl::ImageList *itemIcons, ctl::ImageList *titleIcons, QWidget *parent)
    : QDialog(parent), fraPreview(new QGroupBox(QStringLiteral("Preview"), this)), eb(new ctl::ExplorerBar(fraPreview)),
      rtf(new ctl::RichTextBox(fraPreview)), Command1(new QPushButton(QStringLiteral("Button"), fraPreview)),
      Text1(new QLineEdit(QStringLiteral("This is a test"), fraPreview)),
      Label1(new QLabel(QStringLiteral("This is a test"), fraPreview)), MSHFlexGrid1(new ctl::HFlexGrid(fraPreview)),
      tv(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    fraPreview->setObjectName(QStringLiteral("fraPreview"));
    eb->setObjectName(QStringLiteral("eb"));
    rtf->setObjectName(QStringLiteral("rtf"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);

    MSHFlexGrid1->SetCols(kGridTitles + 1);
    for (int col = 1; col <= kGridTitles; ++col)
        MSHFlexGrid1->SetTextMatrix(0, col, QStringLiteral("Col%1").arg(col));

    eb->setFixedWidth(rt::TwipsToPixelsX(kBarWidth));
    auto *controls = new QHBoxLayout;
    controls->addWidget(Command1);
    controls->addWidget(Text1, 1);
    controls->addWidget(Label1);
    auto *right = new QVBoxLayout;
    right->addWidget(rtf, 1);
    right->addWidget(MSHFlexGrid1, 1);
    right->addLayout(controls);
    auto *preview = new QHBoxLayout(fraPreview);
    preview->addWidget(eb);
    preview->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraPreview, 3);
    layout->addWidget(tv, 1);
    setFixedSize(rt::TwipsToPixels(QSize(kDesignWidth, kDesignHeight)));

    // As the window loads.
    buildPreviewBar(itemIcons, titleIcons);
    modSkin::ApplySkin(this);
    connect(rtf, &ctl::RichTextBox::Change, this, &frmOptions::rtf_Change);
    rtf->SetText(kSample);
    rt::CentreOnScreen(*this);
}

void frmOptions::buildPreviewBar(ctl::ImageList *itemIcons, ctl::ImageList *titleIcons)
{
    if (!itemIcons) {
        itemIcons = new ctl::ImageList(this);
        shellicons::FillItemIcons(*itemIcons);
    }
    if (!titleIcons) {
        titleIcons = new ctl::ImageList(this);
        shellicons::FillTitleIcons(*titleIcons);
    }
    eb->SetRedraw(false);
    rt::SkipErrors({
        [&] { eb->SetImageList(itemIcons); },
        [&] { eb->SetTitleImageList(titleIcons); },
        [&] {
            ctl::ExplorerBarGroup *connections = eb->AddGroup(QStringLiteral("CONN"), QStringLiteral("Connections"));
            connections->SetTitleIcon(0);
            for (int i = 1; i <= 3; ++i)
                connections->AddItem(QString(), QStringLiteral("Conn [%1]").arg(i), shellicons::ConnectionIdle);
        },
        [&] {
            ctl::ExplorerBarGroup *tools = eb->AddGroup(QStringLiteral("TB"), QStringLiteral("Tool Bar"));
            tools->SetTitleIcon(1);
            for (const sidebartools::ToolItem &item : sidebartools::kToolItems)
                tools->AddItem(QString::fromLatin1(item.key), QString::fromLatin1(item.caption), item.icon)
                    ->SetToolTipText(QString::fromLatin1(item.toolTip));
        },
    });
    eb->SetRedraw(true);
}

void frmOptions::rtf_Change()
{
    if (m_colouring)
        return;
    m_colouring = true;
    rt::SkipErrors({[this] {
        const long long start = rtf->SelStart();
        const long long length = rtf->SelLength();
        IntColorAll::ColorizeText(rtf, QString(), 0);
        rtf->SetSelStart(start);
        rtf->SetSelLength(length);
    }});
    m_colouring = false;
}
