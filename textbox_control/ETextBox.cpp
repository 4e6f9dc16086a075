#include "textbox_control/ETextBox.h"

#include "platform/controls/KeyCodes.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "textbox_control/ControlErrors.h"
#include "textbox_control/NumericKeys.h"
#include "textbox_control/TextSearch.h"
#include "textbox_control/frmFind.h"

namespace {
constexpr int CtrlA = 1;
constexpr int KeyF3 = ctl::KeyCodes::F1 + 2;
const QColor HighlightColor(0, 0, 255);
const QColor PlainColor(0, 0, 0);

// Scroll-bar settings of the rich text box that the Boolean property maps to.
constexpr int NoScrollBars = 0;
constexpr int BothScrollBars = 3;
} // namespace

ETextBox::ETextBox(QWidget *parent) : QWidget(parent), txtBody(new ctl::RichTextBox(this))
{
    setFocusProxy(txtBody);
    txtBody->SetText(QStringLiteral("ETextBox"));
    connect(txtBody, &ctl::RichTextBox::Click, this, &ETextBox::Click);
    connect(txtBody, &ctl::RichTextBox::DblClick, this, &ETextBox::DblClick);
    connect(txtBody, &ctl::RichTextBox::Change, this, &ETextBox::Change);
    connect(txtBody, &ctl::RichTextBox::KeyDown, this, &ETextBox::txtBody_KeyDown);
    connect(txtBody, &ctl::RichTextBox::KeyPress, this, &ETextBox::txtBody_KeyPress);
    connect(txtBody, &ctl::RichTextBox::KeyUp, this, &ETextBox::txtBody_KeyUp);
}

ETextBox::~ETextBox() = default;

void ETextBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    txtBody->setGeometry(contentsRect());
    txtBody->setVisible(true);
}

// Search, replace and highlighting

int ETextBox::searchText(const QString &criteria, bool restart, bool caseSensitive, bool clear)
{
    if (clear)
        ResetDefaults();
    if (restart)
        m_lastHit = 0;
    if (criteria.isEmpty()) {
        m_lastHit = 0;
        return 0;
    }
    m_lastHit = kestrelpad::TextSearch::Find(txtBody->Text(), criteria, m_lastHit + 1, caseSensitive);
    if (m_lastHit == 0) {
        txtBody->SetSelLength(0);
    } else {
        txtBody->SetSelStart(m_lastHit - 1);
        txtBody->SetSelLength(criteria.size());
        txtBody->SetSelColor(HighlightColor);
        txtBody->SetSelBold(true);
    }
    txtBody->setFocus();
    return m_lastHit;
}

int ETextBox::FindFirst(const QString &strCriteria, bool blnCaseSencitive)
{
    return searchText(strCriteria, true, blnCaseSencitive, true);
}

int ETextBox::FindNext(const QString &strCriteria, bool blnCaseSencitive)
{
    return searchText(strCriteria, false, blnCaseSencitive, true);
}

void ETextBox::ResetDefaults()
{
    const long long start = txtBody->SelStart();
    txtBody->SetSelStart(0);
    txtBody->SetSelLength(txtBody->TextLength());
    txtBody->SetSelColor(PlainColor);
    txtBody->SetSelBold(false);
    txtBody->SetSelStart(start);
}

void ETextBox::ReplaceSelected(const QString &strChange)
{
    const long long length = txtBody->SelLength();
    if (length <= 0)
        return;
    txtBody->SetText(
        kestrelpad::TextSearch::ReplaceRange(txtBody->Text(), int(txtBody->SelStart()), int(length), strChange));
}

void ETextBox::ReplaceString(const QString &strExpression, const QString &strFind, const QString &strChange,
                             bool blnCaseSencitive)
{
    txtBody->SetText(kestrelpad::TextSearch::ReplaceAll(strExpression, strFind, strChange, blnCaseSencitive));
}

void ETextBox::ShowFind()
{
    kestrelpad::frmFind dialog(window());
    dialog.TB = this;
    rt::ShowModal(dialog);
    ResetDefaults();
}

void ETextBox::SetSelColor(const QVariant &vColor, bool blnBold)
{
    QColor color;
    if (vColor.typeId() == QMetaType::QColor) {
        color = vColor.value<QColor>();
    } else {
        bool ok = false;
        const qlonglong bgr = vColor.toLongLong(&ok);
        if (!ok || bgr < 0 || bgr > 0xFFFFFF)
            kestrelpad::ControlErrors::RaiseInvalidPropertyValue(QStringLiteral("vColor"));
        color = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }
    txtBody->SetSelColor(color);
    txtBody->SetSelBold(blnBold);
}

void ETextBox::Refresh()
{
    txtBody->Refresh();
}

// Key handling: the host sees copies of the codes, so what it writes back
// never changes what the text box does with the key.

void ETextBox::txtBody_KeyDown(int &KeyCode, int Shift)
{
    emit KeyDown(KeyCode, Shift);
}

void ETextBox::txtBody_KeyPress(int &KeyAscii)
{
    if (KeyAscii == CtrlA) {
        txtBody->SetSelStart(0);
        txtBody->SetSelLength(txtBody->TextLength());
    }
    if (m_numericOnly && !kestrelpad::NumericKeys::IsClipboardShortcut(KeyAscii))
        KeyAscii = kestrelpad::NumericKeys::Filter(KeyAscii);
    emit KeyPress(KeyAscii);
}

void ETextBox::txtBody_KeyUp(int &KeyCode, int Shift)
{
    if (KeyCode == KeyF3 && m_allowUserSearch)
        ShowFind();
    emit KeyUp(KeyCode, Shift);
}

// Properties

QColor ETextBox::BackColor() const
{
    return txtBody->BackColor();
}

void ETextBox::SetBackColor(const QColor &color)
{
    txtBody->SetBackColor(color);
    emit PropertyChanged(QStringLiteral("BackColor"));
}

bool ETextBox::Enabled() const
{
    return txtBody->isEnabled();
}

void ETextBox::SetEnabled(bool enabled)
{
    txtBody->setEnabled(enabled);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

QFont ETextBox::Font() const
{
    return txtBody->Font();
}

void ETextBox::SetFont(const QFont &font)
{
    txtBody->SetFont(font);
    emit PropertyChanged(QStringLiteral("Font"));
}

int ETextBox::BorderStyle() const
{
    return txtBody->BorderStyle();
}

void ETextBox::SetBorderStyle(int style)
{
    txtBody->SetBorderStyle(style);
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

QString ETextBox::Text() const
{
    return txtBody->Text();
}

void ETextBox::SetText(const QString &text)
{
    txtBody->SetText(text);
    emit PropertyChanged(QStringLiteral("Text"));
}

bool ETextBox::MultiLine() const
{
    return txtBody->MultiLine();
}

int ETextBox::MaxLength() const
{
    return int(txtBody->MaxLength());
}

void ETextBox::SetMaxLength(int length)
{
    txtBody->SetMaxLength(length);
    emit PropertyChanged(QStringLiteral("MaxLength"));
}

bool ETextBox::Locked() const
{
    return txtBody->Locked();
}

void ETextBox::SetLocked(bool locked)
{
    txtBody->SetLocked(locked);
    emit PropertyChanged(QStringLiteral("Locked"));
}

QString ETextBox::ToolTipText() const
{
    return txtBody->toolTip();
}

void ETextBox::SetToolTipText(const QString &text)
{
    txtBody->setToolTip(text);
    emit PropertyChanged(QStringLiteral("ToolTipText"));
}

void ETextBox::SetNumericOnly(bool on)
{
    m_numericOnly = on;
    emit PropertyChanged(QStringLiteral("NumericOnly"));
}

int ETextBox::SelStart() const
{
    return int(txtBody->SelStart());
}

void ETextBox::SetSelStart(int start)
{
    txtBody->SetSelStart(start);
    emit PropertyChanged(QStringLiteral("SelStart"));
}

void ETextBox::SetSelText(const QString &text)
{
    m_selText = text;
    emit PropertyChanged(QStringLiteral("SelText"));
}

void ETextBox::SetAllowUserSearch(bool allow)
{
    m_allowUserSearch = allow;
    emit PropertyChanged(QStringLiteral("AllowUserSearch"));
}

void ETextBox::applyBackStyle(int style)
{
    if (style != 0 && style != 1)
        kestrelpad::ControlErrors::RaiseInvalidPropertyValue(QStringLiteral("BackStyle"));
    m_backStyle = style;
    setAutoFillBackground(style == 1);
}

void ETextBox::SetBackStyle(int style)
{
    applyBackStyle(style);
    emit PropertyChanged(QStringLiteral("BackStyle"));
}

bool ETextBox::ScrollBars() const
{
    if (m_userMode)
        throw rt::Error(kestrelpad::ControlErrors::ReadAtRunTime,
                        QStringLiteral("Property cannot be read at run time"), QStringLiteral("ETextBox"));
    return txtBody->ScrollBars() != NoScrollBars;
}

void ETextBox::SetScrollBars(bool bars)
{
    if (m_userMode)
        throw rt::Error(kestrelpad::ControlErrors::SetAtRunTime,
                        QStringLiteral("Property cannot be set at run time"), QStringLiteral("ETextBox"));
    txtBody->SetScrollBars(bars ? BothScrollBars : NoScrollBars);
    emit PropertyChanged(QStringLiteral("ScrollBars"));
}

int ETextBox::SelLength() const
{
    return int(txtBody->SelLength());
}

void ETextBox::SetSelLength(int length)
{
    txtBody->SetSelLength(length);
    emit PropertyChanged(QStringLiteral("SelLength"));
}
