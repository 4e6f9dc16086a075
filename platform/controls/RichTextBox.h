#pragma once

#include "platform/controls/RtfDocument.h"

#include <QColor>
#include <QFont>
#include <QTextEdit>
#include <QTextFormat>

#include <functional>
#include <memory>

class QMimeData;
class QPrinter;
class QTextCursor;

namespace ctl {

// The rich text box: a QTextEdit with the members the program's windows use.
//
// Positions (SelStart, SelLength, GetLineFromChar) count characters of Text()
// from 0, a line break being the two characters CR LF. A position that falls
// between CR and LF is moved behind the break when it starts a selection and
// in front of it when it ends one, so a selection never holds half a break.
//
// TextRTF and SelRTF are read and written through the program's own RTF
// reader and writer; reading back what was written gives the same text,
// colours and bold/italic/underline runs. Writing TextRTF replaces the
// QTextDocument behind the box: hold on to the box, not to document().
//
// Change is raised once per write of Text, TextRTF, SelRTF or SelText, and
// once per edit by the user; formatting (SelColor, SelBold, ...) raises none.
//
// Key events carry the runtime's codes: KeyCode is the virtual-key number
// (see KeyCodes.h), Shift the mask 1 Shift, 2 Ctrl, 4 Alt, KeyAscii the
// character (Ctrl+letter 1 to 26, Enter 13, Tab 9, Esc 27, Backspace 8).
// Handlers receive the codes by reference: KeyCode 0 in KeyDown or KeyUp
// cancels the key's own action, KeyAscii 0 in KeyPress drops the character,
// another KeyAscii replaces it.
//
// Mouse and drag coordinates are twips relative to the box. Drop effects:
// 0 none, 1 copy, 2 move. Drag-over states: 0 enter, 1 leave, 2 over; on
// leave, Data is null.
// When OLEDragDrop has a receiver, the receiver handles the drop itself (the
// caret is first moved to the drop point); otherwise the box inserts text.
class RichTextBox : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString TextRTF READ TextRTF WRITE SetTextRTF)
    Q_PROPERTY(QString SelRTF READ SelRTF WRITE SetSelRTF)
    Q_PROPERTY(QString SelText READ SelText WRITE SetSelText)
    Q_PROPERTY(qlonglong SelStart READ SelStart WRITE SetSelStart)
    Q_PROPERTY(qlonglong SelLength READ SelLength WRITE SetSelLength)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)

public:
    // Drop effects and drag-over states as the handlers see them.
    enum DropEffect { EffectNone = 0, EffectCopy = 1, EffectMove = 2 };
    enum DragState { StateEnter = 0, StateLeave = 1, StateOver = 2 };
    // Mouse buttons as the handlers see them.
    enum MouseButton { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

    explicit RichTextBox(QWidget *parent = nullptr);
    ~RichTextBox() override;

    // The plain text with CR LF line ends. Writing it drops all formatting;
    // CR LF, a lone CR and a lone LF each make one line break.
    QString Text() const;
    void SetText(const QString &text);
    long long TextLength() const; // Text().length(), without building it

    // The whole content as RTF (see RtfWriter.h for the layout). Writing
    // text that does not start with "{\rtf" puts it in as plain text.
    QString TextRTF() const;
    void SetTextRTF(const QString &rtf);
    // Lines 0 to 2 of TextRTF (header, colour table, prefix and first
    // paragraph), joined by CR LF as there, without serialising the rest:
    // keystroke paths that only need the header read this instead.
    QString TextRTFHead() const;
    // Whether TextRTF writes \cfN for a colour number N that wanted accepts,
    // read from the document's runs without serialising it; stops at the
    // first such run.
    bool UsesColorNumber(const std::function<bool(int)> &wanted) const;

    // The selection as an RTF document; writing replaces the selection with
    // the document's content and adds no paragraph of its own: a \par at the
    // end of the document is a line break, as everywhere else in it.
    QString SelRTF() const;
    void SetSelRTF(const QString &rtf);

    // Selection in CR LF positions. Setting SelStart collapses the selection
    // there; setting SelLength extends it from SelStart. Values past the end
    // are limited to the end; a negative value raises run-time error 380.
    long long SelStart() const;
    void SetSelStart(long long start);
    long long SelLength() const;
    void SetSelLength(long long length);
    QString SelText() const;
    void SetSelText(const QString &text); // replaces the selection, caret behind it

    // Formatting of the selection, or of what is typed next when nothing is
    // selected. Reading gives the format at the start of the selection.
    QColor SelColor() const;
    void SetSelColor(const QColor &color);
    bool SelBold() const;
    void SetSelBold(bool on);
    bool SelItalic() const;
    void SetSelItalic(bool on);
    bool SelUnderline() const;
    void SetSelUnderline(bool on);

    // Zero-based line holding CR LF position pos (past the end: the last line).
    long long GetLineFromChar(long long pos) const;
    // Zero-based index of the first line shown at the top of the box.
    long long GetFirstVisibleLine() const;

    // Locked: the user can select and copy but not change the text.
    bool Locked() const;
    void SetLocked(bool locked);
    // The box's own undo stack (on by default). A window with an undo
    // history of its own switches it off; Ctrl+Z then does nothing in the box.
    void SetOwnUndo(bool on);
    bool OwnUndo() const { return m_ownUndo; }

    QColor BackColor() const;
    void SetBackColor(const QColor &color);
    // Colour of text that carries no colour of its own.
    QColor ForeColor() const;
    void SetForeColor(const QColor &color);
    QFont Font() const;
    void SetFont(const QFont &font);

    // Maximum number of characters the user may enter; 0 means no limit.
    long long MaxLength() const;
    void SetMaxLength(long long length);
    // 0 no border, 1 fixed single.
    int BorderStyle() const;
    void SetBorderStyle(int style);
    // 0 none, 1 horizontal, 2 vertical, 3 both (shown as needed).
    int ScrollBars() const;
    void SetScrollBars(int bars);
    bool MultiLine() const { return true; }

    // Prints the selection with its formatting, or all of the text when
    // nothing is selected.
    void SelPrint(QPrinter &printer) const;
    void Refresh();

signals:
    void Change();
    // Raised before the program writes the text or its formatting (not
    // before the user's own edits, nor again for writes made while it runs).
    void ProgramWrite();
    // Raised before the box puts in pasted data of its own accord (Ctrl+V,
    // Shift+Insert, the middle button, a drop no handler takes).
    void Pasting();
    void Click();
    void DblClick();
    void GotFocus();
    void LostFocus();
    // Raised when the focus is about to leave the box; Cancel keeps it there.
    void Validate(bool &Cancel);
    void KeyDown(int &KeyCode, int Shift);
    void KeyPress(int &KeyAscii);
    void KeyUp(int &KeyCode, int Shift);
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void OLEDragOver(const QMimeData *Data, int &Effect, int Button, int Shift, double X, double Y,
                     int State);
    void OLEDragDrop(const QMimeData *Data, int &Effect, int Button, int Shift, double X, double Y);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Qt's own text setters read HTML or Markdown and bypass Change; the box
    // is written only through Text, TextRTF, SelRTF and SelText.
    using QTextEdit::append;
    using QTextEdit::insertHtml;
    using QTextEdit::insertPlainText;
    using QTextEdit::setHtml;
    using QTextEdit::setMarkdown;
    using QTextEdit::setPlainText;
    using QTextEdit::setText;

    // A write by the program: the document's own change notices inside it
    // are not Change events; one Change follows when raiseChange is set.
    void writeByProgram(const std::function<void()> &write, bool raiseChange = true);
    // An edit by the user (a key, a paste, a drop): however many document
    // changes it makes, one Change follows it.
    void editByUser(const std::function<void()> &edit);

    // Position conversions between CR LF positions and the document's.
    long long crlfFromDoc(int docPos) const;
    int docFromCrlf(long long pos, bool startOfSelection) const;

    // RTF <-> document, the colour table kept between them.
    // Runs from the block starting at runsTo on are not collected (their
    // fonts and colours still enter the tables; "to" must then be the end);
    // onColor sees each run's colour number and ends the scan by returning true.
    // scanTail false skips the formats past runsTo (when they add nothing).
    // The selection shows doc's text in doc's formats already.
    bool selectionLooksLike(const RtfDocument &doc) const;
    // The box's colour table as a write starts from.
    QList<QColor> knownColors() const;
    friend class RichTextBoxTestAccess;
    // An empty document in the box's font, options and layout, not shown yet.
    QTextDocument *newDocument();
    // Keeps the paragraphs' RTF of TextRTF up to date with their changes.
    void watchDocument();
    // The last TextRTF, paragraph by paragraph, and the paragraphs changed
    // since: the next one copies the rest from it.
    struct RtfSnapshot;
    std::shared_ptr<RtfSnapshot> m_rtfSnapshot;
    RtfDocument documentRange(int from, int to, int runsTo = -1,
                              const std::function<bool(int)> &onColor = {}, bool scanTail = true) const;
    void insertDocument(QTextCursor &cursor, const RtfDocument &doc, bool wholeDocument);
    QString writeRange(int from, int to, bool wholeDocument) const;

    // The colour number a run had in the RTF it was read from.
    static constexpr int ColorIndexProperty = QTextFormat::UserProperty + 1;

    void mergeSelectionFormat(const QTextCharFormat &format);
    int defaultHalfPoints() const;
    void onContentsChanged();
    bool keyAllowedByMaxLength(const QKeyEvent *event) const;
    void emitDrag(QDropEvent *event, int state, bool drop);

    // Colours in the order the last RTF read gave them, so that writing keeps
    // the numbers a reader of TextRTF expects (\cf1 stays the second colour).
    QList<QColor> m_colorTable;
    QColor m_foreColor;
    int m_silent = 0;      // depth of programmatic writes: no Change inside
    int m_userEdit = 0;    // depth of user edits: one Change at the end
    bool m_pendingChange = false;
    // Inside a ProgramWrite handler: its own writes announce nothing.
    int m_announcing = 0;
    bool m_ownUndo = true;
    long long m_maxLength = 0;
    int m_borderStyle = 1;
    int m_scrollBars = 3;
};

} // namespace ctl
