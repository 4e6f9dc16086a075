#include "textbox_control/ETextBox.h"

#include "platform/controls/RichTextBox.h"
#include "textbox_control/ControlErrors.h"
#include "platform/controls/PropertyBag.h"

#include <QApplication>
#include <QPalette>

// The control's design-time state in its host's property bag. Keys, order and
// defaults are what forms saved by earlier versions hold, so they stay as
// they are, including the keys written and read twice.

namespace {
constexpr int DefaultBorderStyle = 1;

// The system colours a new control starts with: window background and text.
QColor systemWindowColor()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor systemWindowTextColor()
{
    return QApplication::palette().color(QPalette::Text);
}

// A stored value of a type the property cannot take is the host's error.
template <typename T>
T read(const ctl::PropertyBag &bag, const QString &name, const T &defaultValue)
{
    QVariant value = bag.ReadProperty(name, QVariant::fromValue(defaultValue));
    if (!value.convert(QMetaType::fromType<T>()))
        kestrelpad::ControlErrors::RaiseInvalidPropertyValue(name);
    return value.value<T>();
}
} // namespace

QFont ETextBox::ambientFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void ETextBox::InitProperties()
{
    m_numericOnly = false;
    m_allowUserSearch = false;
}

void ETextBox::WriteProperties(ctl::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), txtBody->BackColor(), systemWindowColor());
    bag.WriteProperty(QStringLiteral("SelColor"), txtBody->SelColor(), systemWindowTextColor());
    bag.WriteProperty(QStringLiteral("Enabled"), txtBody->isEnabled(), true);
    bag.WriteProperty(QStringLiteral("Font"), txtBody->Font(), ambientFont());
    bag.WriteProperty(QStringLiteral("BorderStyle"), txtBody->BorderStyle(), DefaultBorderStyle);
    bag.WriteProperty(QStringLiteral("Text"), txtBody->Text(), QStringLiteral("Text1"));
    bag.WriteProperty(QStringLiteral("SelStart"), int(txtBody->SelStart()), 0);
    bag.WriteProperty(QStringLiteral("SelText"), txtBody->SelText(), QString());
    bag.WriteProperty(QStringLiteral("MaxLength"), int(txtBody->MaxLength()), 0);
    bag.WriteProperty(QStringLiteral("Locked"), txtBody->Locked(), false);
    bag.WriteProperty(QStringLiteral("ToolTipText"), txtBody->toolTip(), QString());
    bag.WriteProperty(QStringLiteral("SelLength"), int(txtBody->SelLength()), 0);
    bag.WriteProperty(QStringLiteral("NumericOnly"), m_numericOnly, false);
    bag.WriteProperty(QStringLiteral("SelStart"), int(txtBody->SelStart()), 1);
    bag.WriteProperty(QStringLiteral("SelText"), m_selText, QString());
    bag.WriteProperty(QStringLiteral("AllowUserSearch"), m_allowUserSearch, false);
    bag.WriteProperty(QStringLiteral("BackStyle"), m_backStyle, 0);
    bag.WriteProperty(QStringLiteral("ScrollBars"), txtBody->ScrollBars(), 0);
}

void ETextBox::ReadProperties(const ctl::PropertyBag &bag)
{
    txtBody->SetBackColor(read(bag, QStringLiteral("BackColor"), systemWindowColor()));
    txtBody->SetSelColor(read(bag, QStringLiteral("SelColor"), systemWindowTextColor()));
    txtBody->setEnabled(read(bag, QStringLiteral("Enabled"), true));
    txtBody->SetFont(read(bag, QStringLiteral("Font"), ambientFont()));
    txtBody->SetBorderStyle(read(bag, QStringLiteral("BorderStyle"), DefaultBorderStyle));
    txtBody->SetText(read(bag, QStringLiteral("Text"), QStringLiteral("Text1")));
    txtBody->SetSelStart(read(bag, QStringLiteral("SelStart"), 0));
    // The selected text saved beside the selection is already part of Text;
    // putting it into the text again would double it, so it is not read here.
    txtBody->SetMaxLength(read(bag, QStringLiteral("MaxLength"), 0));
    txtBody->SetLocked(read(bag, QStringLiteral("Locked"), false));
    txtBody->setToolTip(read(bag, QStringLiteral("ToolTipText"), QString()));
    txtBody->SetSelLength(read(bag, QStringLiteral("SelLength"), 0));
    txtBody->SetSelColor(read(bag, QStringLiteral("SelColor"), QColor(0, 0, 0)));
    m_numericOnly = read(bag, QStringLiteral("NumericOnly"), false);
    txtBody->SetSelStart(read(bag, QStringLiteral("SelStart"), 1));
    m_selText = read(bag, QStringLiteral("SelText"), QString());
    txtBody->SetSelLength(read(bag, QStringLiteral("SelLength"), 0));
    m_allowUserSearch = read(bag, QStringLiteral("AllowUserSearch"), false);
    applyBackStyle(read(bag, QStringLiteral("BackStyle"), 0));
}
