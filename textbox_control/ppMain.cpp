#include "textbox_control/ppMain.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "textbox_control/Placement.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace kestrelpad {

namespace {
constexpr int TextBoxWidth = 3615;
constexpr long TypeMismatch = rt::ErrorNumber::TypeMismatch;

// A Boolean property shown in a check box: True (any odd value) checks it.
Qt::CheckState checkState(const QVariant &value)
{
    return (value.toInt() & 1) ? Qt::Checked : Qt::Unchecked;
}

// MaxLength is a 32-bit whole number; text that is not one cannot be stored.
int toMaxLength(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw rt::Error(TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("ppMain"));
    return value;
}

void writeProperty(QObject *control, const char *name, const QVariant &value)
{
    if (!control->setProperty(name, value))
        throw rt::Error(TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("ppMain"));
}
} // namespace

ppMain::ppMain(QWidget *parent) : PropertyPage(parent)
{
    setWindowTitle(QStringLiteral("Main"));
    setFixedSize(rt::TwipsToPixels(QSize(PageWidth, PageHeight)));

    chkEnabled = addCheckBox(QStringLiteral("Enabled"), 90, 120);
    chkNumericOnly = addCheckBox(QStringLiteral("NumericOnly"), 3000, 120);
    chkLocked = addCheckBox(QStringLiteral("Locked"), 120, 720);
    chkAllowUserSearch = addCheckBox(QStringLiteral("AllowUserSearch"), 3000, 720);
    txtText = addTextBox(lblText, QStringLiteral("Text:"), 1365, 1620);
    txtMaxLength = addTextBox(lblMaxLength, QStringLiteral("MaxLength:"), 2025, 2265);
    txtToolTipText = addTextBox(lblToolTipText, QStringLiteral("ToolTipText:"), 2715, 2970);

    Image1 = new QLabel(this);
    const int picture = rt::TwipsToPixelsX(PictureSize);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(picture, picture));
    PlaceInTwips(Image1, 3960, 1800, PictureSize, PictureSize);
}

QCheckBox *ppMain::addCheckBox(const QString &caption, int left, int top)
{
    auto *box = new QCheckBox(caption, this);
    PlaceInTwips(box, left, top);
    connect(box, &QCheckBox::clicked, this, [this] { SetChanged(true); });
    return box;
}

QLineEdit *ppMain::addTextBox(QLabel *&label, const QString &caption, int labelTop, int boxTop)
{
    label = new QLabel(caption, this);
    PlaceInTwips(label, 90, labelTop);
    auto *box = new QLineEdit(this);
    PlaceInTwips(box, 90, boxTop, TextBoxWidth);
    connect(box, &QLineEdit::textEdited, this, [this] { SetChanged(true); });
    return box;
}

void ppMain::SelectionChanged()
{
    QObject *control = FirstSelected();
    if (!control)
        return;
    chkAllowUserSearch->setCheckState(checkState(control->property("AllowUserSearch")));
    chkNumericOnly->setCheckState(checkState(control->property("NumericOnly")));
    txtToolTipText->setText(control->property("ToolTipText").toString());
    chkLocked->setCheckState(checkState(control->property("Locked")));
    txtMaxLength->setText(control->property("MaxLength").toString());
    txtText->setText(control->property("Text").toString());
    chkEnabled->setCheckState(checkState(control->property("Enabled")));
}

void ppMain::ApplyChanges()
{
    QObject *control = FirstSelected();
    if (!control)
        return;
    writeProperty(control, "AllowUserSearch", chkAllowUserSearch->isChecked());
    writeProperty(control, "NumericOnly", chkNumericOnly->isChecked());
    writeProperty(control, "ToolTipText", txtToolTipText->text());
    writeProperty(control, "Locked", chkLocked->isChecked());
    writeProperty(control, "MaxLength", toMaxLength(txtMaxLength->text()));
    writeProperty(control, "Text", txtText->text());
    writeProperty(control, "Enabled", chkEnabled->isChecked());
}

} // namespace kestrelpad
