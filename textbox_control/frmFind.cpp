#include "textbox_control/frmFind.h"

#include "textbox_control/ETextBox.h"
#include "platform/runtime/Screen.h"
#include "platform/runtime/Twips.h"
#include "textbox_control/Placement.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrelpad {

namespace {
constexpr int DialogWidth = 6435;
constexpr int DialogHeight = 2040;
constexpr int FieldLeft = 1320;
constexpr int FieldWidth = 3015;
constexpr int LabelGap = 90; // twips between a label and its field
constexpr int ButtonLeft = 4920;
constexpr int ButtonWidth = 1335;
} // namespace

frmFind::frmFind(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(true);
    setFixedSize(rt::TwipsToPixels(QSize(DialogWidth, DialogHeight)));

    Label1[0] = new QLabel(QStringLiteral("Find what:"), this);
    PlaceInTwips(Label1[0], 240, 240);
    txtCriteria = new QLineEdit(this);
    PlaceInTwips(txtCriteria, FieldLeft, 240, FieldWidth);
    Label1[1] = new QLabel(QStringLiteral("Replace with:"), this);
    PlaceInTwips(Label1[1], 240, 720);
    txtChange = new QLineEdit(this);
    PlaceInTwips(txtChange, FieldLeft, 720, FieldWidth);
    chkCaseSensitive = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    PlaceInTwips(chkCaseSensitive, FieldLeft, 1200);
    // A label wider than the design allows for ("Replace with:" in most
    // fonts) moves the fields right, keeping their right edge, so that no
    // field covers its label.
    const int fieldLeft = qMax(txtCriteria->x(), qMax(Label1[0]->geometry().right(), Label1[1]->geometry().right())
                                                     + rt::TwipsToPixelsX(LabelGap));
    const int fieldRight = txtCriteria->geometry().right();
    for (QWidget *field : {static_cast<QWidget *>(txtCriteria), static_cast<QWidget *>(txtChange),
                           static_cast<QWidget *>(chkCaseSensitive)}) {
        const int right = field == chkCaseSensitive ? fieldLeft + field->width() - 1 : fieldRight;
        field->setGeometry(fieldLeft, field->y(), right - fieldLeft + 1, field->height());
    }

    cmdFind = addButton(QStringLiteral("Find Next"), 120);
    cmdReplace = addButton(QStringLiteral("Replace"), 600);
    cmdReplaceAll = addButton(QStringLiteral("Replace All"), 960);
    cmdExit = addButton(QStringLiteral("Close"), 1560);
    cmdFind->setDefault(true);

    connect(cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    connect(cmdReplace, &QPushButton::clicked, this, &frmFind::cmdReplace_Click);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &frmFind::cmdReplaceAll_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmFind::cmdExit_Click);
}

QPushButton *frmFind::addButton(const QString &caption, int top)
{
    auto *button = new QPushButton(caption, this);
    button->setAutoDefault(false);
    PlaceInTwips(button, ButtonLeft, top, ButtonWidth);
    return button;
}

void frmFind::showEvent(QShowEvent *event)
{
    rt::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void frmFind::cmdFind_Click()
{
    if (TB)
        TB->FindNext(txtCriteria->text(), chkCaseSensitive->isChecked());
}

void frmFind::cmdReplace_Click()
{
    if (TB)
        TB->ReplaceSelected(txtChange->text());
}

void frmFind::cmdReplaceAll_Click()
{
    if (TB)
        TB->ReplaceString(TB->Text(), txtCriteria->text(), txtChange->text(), chkCaseSensitive->isChecked());
}

void frmFind::cmdExit_Click()
{
    reject();
}

} // namespace kestrelpad
