#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace ctl {
class PropertyBag;
class RichTextBox;
}

// A rich-text-based text box for other programs' forms: it searches its text
// and highlights each hit, replaces the selection or every occurrence, offers
// a find and replace dialog (also on F3 when user search is allowed), can
// accept only the characters of numbers, and keeps its design-time state in
// its host's property bag. Hosts reach every member by name: properties are
// Qt properties, methods are invokable, events are signals.
class ETextBox : public QWidget {
    Q_OBJECT
    // What a host's object browser shows for the members, read through the
    // meta-object under "Description." and the member's name.
    Q_CLASSINFO("Description.BackColor",
                "Returns/sets the background color used to display text and graphics in an object.")
    Q_CLASSINFO("Description.Enabled",
                "Returns/sets a value that determines whether an object can respond to user-generated events.")
    Q_CLASSINFO("Description.Font", "Returns a Font object.")
    Q_CLASSINFO("Description.BorderStyle", "Returns/sets the border style for an object.")
    Q_CLASSINFO("Description.Text", "Returns/sets the text contained in the control.")
    Q_CLASSINFO("Description.MultiLine",
                "Returns/sets a value that determines whether a control can accept multiple lines of text.")
    Q_CLASSINFO("Description.MaxLength",
                "Returns/sets the maximum number of characters that can be entered in a control.")
    Q_CLASSINFO("Description.Locked", "Determines whether a control can be edited.")
    Q_CLASSINFO("Description.ToolTipText",
                "Returns/sets the text displayed when the mouse is paused over the control.")
    Q_CLASSINFO("Description.SelStart", "Returns/sets the starting point of text selected.")
    Q_CLASSINFO("Description.SelText", "Returns/sets the string containing the currently selected text.")
    Q_CLASSINFO("Description.BackStyle",
                "Indicates whether a Label or the background of a Shape is transparent or opaque.")
    Q_CLASSINFO("Description.Refresh", "Forces a complete repaint of a control.")
    Q_CLASSINFO("Description.ScrollBars",
                "Returns/sets a value indicating whether an object has vertical or horizontal scroll bars.")
    Q_CLASSINFO("Description.SelLength", "Returns/sets the number of characters selected.")
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool MultiLine READ MultiLine)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)
    Q_PROPERTY(bool NumericOnly READ NumericOnly WRITE SetNumericOnly)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart)
    Q_PROPERTY(QString SelText READ SelText WRITE SetSelText)
    Q_PROPERTY(bool AllowUserSearch READ AllowUserSearch WRITE SetAllowUserSearch)
    Q_PROPERTY(int BackStyle READ BackStyle WRITE SetBackStyle)
    // Only meaningful while a form is designed; at run time reading and
    // writing it raise run-time errors, so forms never store it.
    Q_PROPERTY(bool ScrollBars READ ScrollBars WRITE SetScrollBars STORED false)
    Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength)

public:
    explicit ETextBox(QWidget *parent = nullptr);
    ~ETextBox() override;

    // Opens the modal find and replace dialog for this control and removes
    // the highlighting once it has closed.
    Q_INVOKABLE void ShowFind();
    // Replaces the selected characters with strChange; nothing without a selection.
    Q_INVOKABLE void ReplaceSelected(const QString &strChange);
    // Sets the text to strExpression with every strFind replaced by strChange.
    Q_INVOKABLE void ReplaceString(const QString &strExpression, const QString &strFind,
                                   const QString &strChange, bool blnCaseSencitive = false);
    // Searches from the start of the text, or on from the last hit; selects
    // and highlights the hit and returns its 1-based position, or 0.
    Q_INVOKABLE int FindFirst(const QString &strCriteria, bool blnCaseSencitive = false);
    Q_INVOKABLE int FindNext(const QString &strCriteria, bool blnCaseSencitive = false);
    // Removes every colouring and boldness from the text, keeping the caret.
    Q_INVOKABLE void ResetDefaults();
    Q_INVOKABLE void Refresh();
    // Colours the selection (a QColor or a &HBBGGRR number) and sets its boldness.
    Q_INVOKABLE void SetSelColor(const QVariant &vColor, bool blnBold = false);

    QColor BackColor() const;
    void SetBackColor(const QColor &color);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    QFont Font() const;
    void SetFont(const QFont &font);
    int BorderStyle() const;
    void SetBorderStyle(int style);
    QString Text() const;
    void SetText(const QString &text);
    bool MultiLine() const;
    int MaxLength() const;
    void SetMaxLength(int length);
    bool Locked() const;
    void SetLocked(bool locked);
    QString ToolTipText() const;
    void SetToolTipText(const QString &text);
    bool NumericOnly() const { return m_numericOnly; }
    void SetNumericOnly(bool on);
    int SelStart() const;
    void SetSelStart(int start);
    // The string a host stored here; it is not the selected text.
    QString SelText() const { return m_selText; }
    void SetSelText(const QString &text);
    bool AllowUserSearch() const { return m_allowUserSearch; }
    void SetAllowUserSearch(bool allow);
    int BackStyle() const { return m_backStyle; }
    void SetBackStyle(int style);
    bool ScrollBars() const;
    void SetScrollBars(bool bars);
    int SelLength() const;
    void SetSelLength(int length);

    // The host's ambient user mode: true when its form runs, false while it
    // is designed. Designer sets it through the plug-in.
    bool UserMode() const { return m_userMode; }
    void SetUserMode(bool userMode) { m_userMode = userMode; }

    // The state of a control newly placed on a form.
    void InitProperties();
    // Saving and loading the design-time state through the host's bag.
    void WriteProperties(ctl::PropertyBag &bag) const;
    void ReadProperties(const ctl::PropertyBag &bag);

    ctl::RichTextBox *txtBody;

signals:
    void Click();
    void DblClick();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    // Part of the control's interface for hosts that bind to them; the
    // control itself raises none of them.
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseMove(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void Change();
    // Reports a property set through its member, so that a designing host
    // marks its form as changed.
    void PropertyChanged(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int searchText(const QString &criteria, bool restart, bool caseSensitive, bool clear);
    void txtBody_KeyDown(int &KeyCode, int Shift);
    void txtBody_KeyPress(int &KeyAscii);
    void txtBody_KeyUp(int &KeyCode, int Shift);
    QFont ambientFont() const;
    // 0 transparent, 1 opaque; any other value is refused.
    void applyBackStyle(int style);

    bool m_numericOnly = false;
    bool m_allowUserSearch = false;
    QString m_selText;
    int m_lastHit = 0;
    int m_backStyle = 0;
    bool m_userMode = true;
};
