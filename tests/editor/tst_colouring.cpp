// Syntax colouring, its re-rendering after edits and the undo ring, on the
// real rich text box and the real editor window, offscreen.

#include "editor/IntColorAll.h"
#include "editor/clsStringHistory.h"
#include "editor/frmSQL.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

class frmSQLTestAccess {
public:
    static void keyDown(frmSQL &w, int key, int shift = 0) { w.txtSQL_KeyDown(key, shift); }
};

namespace {

const QStringList kKeywords{QStringLiteral("ORDER BY"), QStringLiteral("SELECT"), QStringLiteral("FROM"),
                            QStringLiteral("WHERE"), QStringLiteral("BY")};

// The colour of the character at a CR LF position of the box.
QColor colourAt(ctl::RichTextBox &box, long long pos)
{
    const long long start = box.SelStart();
    const long long length = box.SelLength();
    box.SetSelStart(pos);
    box.SetSelLength(1);
    const QColor c = box.SelColor();
    box.SetSelStart(start);
    box.SetSelLength(length);
    return c;
}

QColor colourOf(ctl::RichTextBox &box, const QString &word, int occurrence = 0)
{
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = box.Text().indexOf(word, at + 1);
    return at < 0 ? QColor() : colourAt(box, at);
}

// Sets the editor's text without starting a colouring run.
void setQuietly(frmSQL &editor, const QString &text)
{
    editor.KillFix = true;
    editor.txtSQL->SetText(text);
    editor.KillFix = false;
}

} // namespace

class TestColouring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        syntaxcolours::fill();
        IntColorAll::gKeywords() = kKeywords;
    }

    void body_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("body");
        auto row = [](const char *name, const char *text, bool whole, const char *body) {
            QTest::newRow(name) << QString::fromUtf8(text) << whole << QString::fromUtf8(body);
        };
        row("keywords keep the typed case", "select * From t", false, "\\cf1 select\\cf0  * \\cf1 From\\cf0  t");
        row("keyword before a tab is not coloured", "SELECT\tx", false, "SELECT\\tab x");
        row("keyword after a tab is", "x\tSELECT", false, "x\\tab \\cf1 SELECT\\cf0 ");
        row("semicolon, dot, equals do not delimit", "FROM; FROM. FROM=", false, "FROM; FROM. FROM=");
        row("parenthesis and comma do", "(FROM) FROM,", false, "(\\cf1 FROM\\cf0 ) \\cf1 FROM\\cf0 ,");
        row("inside a word nothing", "xselect selectx", false, "xselect selectx");
        row("earlier keyword wins", "ORDER BY x", false, "\\cf1 ORDER BY\\cf0  x");
        row("keyword in a single-quoted string", "'a SELECT b'", false, "\\cf3 'a SELECT b'\\cf0 ");
        row("keyword in a double-quoted string", "\"FROM\"", false, "\\cf2 \"FROM\"\\cf0 ");
        row("double quote without partner on its line", "a \"b\r\nc", false, "a \"\\cf0 b\r\n\\par c");
        row("double quote without partner at the end", "a \"b c", false, "a \\cf2 \"b c");
        row("comment to the end of its line", "x -- SELECT y\r\nz", false,
            "x \\cf4 -- SELECT y\r\n\\cf0 \\par z");
        row("dashes at the end", "a --", false, "a \\cf4 --\\cf0 ");
        row("two dashes pairs without gap", "a ----", false, "a \\cf4 --\\cf0 \\cf4 --\\cf0 ");
        row("dashes in a single-quoted string", "'a -- b'", false, "\\cf3 'a -- b'\\cf0 ");
        row("dashes in a double-quoted string start a comment", "\"a -- b\"", false,
            "\\cf2 \"a \\cf4 -- b\"\\cf0 ");
        row("bracketed name keeps its blank", "[Order Details] WHERE x", false,
            "\\i[Order Details]\\i0  \\cf1 WHERE\\cf0  x");
        row("backslash and braces escaped", "a\\b{c}", false, "a\\\\b\\{c\\}");
        row("literal colour word is kept", "\\cf3 x", false, "\\\\cf3 x");
        row("literal colour word in a string is kept", "'\\cf1 a'", false, "\\cf3 '\\\\cf1 a'\\cf0 ");
        row("control characters escaped", "a\x01" "b\x0b" "c\x0c" "'d\x01'", false,
            "a\\u1?b\\u11?c\\u12?\\cf3 'd\\u1?'\\cf0 ");
        row("line breaks", "a\r\nb", false, "a\r\n\\par b");
        row("whole text ending in a break keeps the empty line", "a\r\n", true, "a\r\n\\par \r\n\\par ");
        row("selection ending in a break", "a\r\n", false, "a\r\n\\par ");
        row("non-ASCII", "SELECT 'Müller' FROM Straße", false,
            "\\cf1 SELECT\\cf0  \\cf3 'Müller'\\cf0  \\cf1 FROM\\cf0  Straße");
    }
    void body()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QString, body);
        QCOMPARE(IntColorAll::ColorizeBody(text, whole, kKeywords), body);
    }

    void keywordFiles()
    {
        QTemporaryDir dir;
        auto load = [&](const QByteArray *content) {
            const QString path = dir.filePath(QStringLiteral("Tokens.col"));
            QFile::remove(path);
            if (content) {
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(*content);
            }
            QStringList list;
            IntColorAll::LoadKeywordFile(path, list);
            return list;
        };
        QCOMPARE(load(nullptr), QStringList());
        const QByteArray empty;
        QCOMPARE(load(&empty), QStringList{QString()});
        const QByteArray lines("ORDER BY\r\n\r\nSelect\r\n");
        QCOMPARE(load(&lines), (QStringList{QStringLiteral("ORDER BY"), QString(), QStringLiteral("Select")}));
        // An empty keyword colours nothing.
        QCOMPARE(IntColorAll::ColorizeBody(QStringLiteral("select x"), false, {QString()}),
                 QStringLiteral("select x"));
        // The file shipped beside the program loads, multi-word keywords first.
        QStringList shipped;
        IntColorAll::LoadKeywords(QStringLiteral("VB"), shipped);
        QVERIFY(shipped.contains(QStringLiteral("SELECT")));
        QVERIFY(shipped.indexOf(QStringLiteral("ORDER BY")) < shipped.indexOf(QStringLiteral("BY")));
        QCOMPARE(IntColorAll::ColorizeBody(QStringLiteral("SELECT a FROM t ORDER BY a"), false, shipped),
                 QStringLiteral("\\cf1 SELECT\\cf0  a \\cf1 FROM\\cf0  t \\cf1 ORDER BY\\cf0  a"));
        QStringList other;
        IntColorAll::LoadKeywords(QStringLiteral("C"), other);
        QVERIFY(other.isEmpty());
    }

    // What the box shows after a render: the same text, the keyword colour
    // on keywords, the caret where asked.
    void renderKeepsText_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t : {"select a\\b{c} from t", "SELECT 'Müller'\r\nFROM [Order Details] WHERE x -- note\r\n",
                              "\r\n\r\nselect\r\n\r\n", "x\tSELECT \"a\r\nb\" 'c"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void renderKeepsText()
    {
        QFETCH(QString, text);
        ctl::RichTextBox box;
        box.SetText(text);
        IntColorAll::ColorizeText(&box, QString(), text.size() - 1);
        QCOMPARE(box.Text(), text);
        // A caret between CR and LF goes behind the break.
        QCOMPARE(box.SelStart(), text.size() - (text.endsWith(QStringLiteral("\r\n")) ? 0 : 1));
        QCOMPARE(colourAt(box, text.indexOf(QStringLiteral("SELECT"), 0, Qt::CaseInsensitive)), syntaxcolours::Keyword);
    }

    // Whatever the user typed comes back unchanged from every kind of
    // render the editor does: the whole text, the caret's line, the window
    // around the caret, a pasted piece.
    void everyRenderKeepsTheUsersText_data()
    {
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, const QString &text) { QTest::newRow(name) << text; };
        row("control characters", QStringLiteral("select '\x01', 'a\x0b" "b', 'c\x0c" "d' from t"));
        row("control characters outside strings", QStringLiteral("select \x0b" "1 \x01 from t\x0c"));
        row("colour words in strings", QStringLiteral("select '\\cf1 x', \"\\cf0 y\" from t"));
        row("colour words in a comment", QStringLiteral("select 1 -- \\cf4 \\cf0 \\i0 z"));
        row("colour words bare", QStringLiteral("\\cf1 select \\cf0 \\cf2 \\cf3 \\cf4 \\cf5 x"));
        row("rtf in a string", QStringLiteral("select '{\\rtf1 \\par \\b x}' from t"));
        row("stand-in look-alikes", QStringLiteral("select '\x02\x03\x04\x05\x06' from t"));
    }
    void everyRenderKeepsTheUsersText()
    {
        QFETCH(QString, text);
        frmSQL editor;
        editor.resize(800, 600);
        editor.show();
        const QString lines = text + QStringLiteral("\r\n") + text;
        setQuietly(editor, lines);
        editor.FixText(true, false, 2);
        QCOMPARE(editor.txtSQL->Text(), lines);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select")), syntaxcolours::Keyword);
        for (int mode : {0, 1, 2}) {
            setQuietly(editor, lines);
            editor.txtSQL->SetSelStart(text.size() + 4);
            editor.FixText(false, false, mode);
            QCOMPARE(editor.txtSQL->Text(), lines);
        }
        // A selection rendered on its own.
        editor.txtSQL->SetSelStart(2);
        editor.txtSQL->SetSelLength(text.size());
        editor.FixText(true, false, 2);
        QCOMPARE(editor.txtSQL->Text(), lines);
        // Pasted at the end.
        rt::ClipboardSetText(text);
        editor.txtSQL->SetSelStart(editor.txtSQL->TextLength());
        editor.mnuPaste();
        QCOMPARE(editor.txtSQL->Text(), lines + text);
    }

    void blankTextIsLeftAlone()
    {
        ctl::RichTextBox box;
        box.SetText(QStringLiteral("    "));
        box.SetSelStart(2);
        QSignalSpy changes(&box, &ctl::RichTextBox::Change);
        IntColorAll::ColorizeText(&box, QString(), 0);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(box.SelStart(), 2);
    }

    // The keystroke path reads only the RTF header and asks the document
    // which colours are used; both must say what the full RTF says.
    void headAndColoursMatchFullRtf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("render");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("plain line") << QStringLiteral("abc") << false;
        QTest::newRow("plain lines") << QStringLiteral("a\r\n\r\nb\r\n") << false;
        QTest::newRow("coloured lines") << QStringLiteral("select x\r\nfrom 'y' -- z\r\n\r\n") << true;
        QTest::newRow("coloured first line only") << QStringLiteral("select\r\nx") << true;
        QTest::newRow("no keyword") << QStringLiteral("'a'\r\n\"b\"") << true;
        QTest::newRow("new colour and font on a later line") << QStringLiteral("select x\r\nfrom t\r\nz") << true;
    }
    void headAndColoursMatchFullRtf()
    {
        QFETCH(QString, text);
        QFETCH(bool, render);
        ctl::RichTextBox box;
        box.SetText(text);
        if (render)
            IntColorAll::ColorizeText(&box, QString(), 0);
        if (QByteArray(QTest::currentDataTag()).startsWith("new colour")) {
            box.SetSelStart(box.TextLength() - 1);
            box.SetSelLength(1);
            box.SetSelColor(QColor(1, 2, 3));
            QTextCharFormat serif;
            serif.setFontFamilies({QStringLiteral("Serif")});
            box.textCursor().mergeCharFormat(serif);
        }
        const QString full = box.TextRTF();
        const QStringList lines = full.split(QStringLiteral("\r\n"));
        QCOMPARE(box.TextRTFHead(), lines.mid(0, 3).join(QStringLiteral("\r\n")));
        for (int n = 0; n < 8; ++n)
            QVERIFY2(box.UsesColorNumber([n](int used) { return used == n; }) == full.contains(QStringLiteral("\\cf%1 ").arg(n)),
                     qPrintable(QString::number(n)));
    }

    void typingIntoTheEditorColours()
    {
        frmSQL editor;
        editor.resize(800, 600);
        editor.show();
        // Typing into an empty editor once rendered itself without end.
        QTest::keyClicks(editor.txtSQL, QStringLiteral("x"));
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("x"));
        editor.txtSQL->SetText(QString());
        QTest::keyClicks(editor.txtSQL, QStringLiteral("select * from t where a = 'from'"));
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("select * from t where a = 'from'"));
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select")), syntaxcolours::Keyword);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("where")), syntaxcolours::Keyword);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from"), 1), syntaxcolours::SingleQuoted);
        QCOMPARE(editor.txtSQL->SelStart(), editor.txtSQL->TextLength());
        QVERIFY(!editor.KillFix);
        // Enter and Backspace keep the text and its colours.
        QTest::keyClick(editor.txtSQL, Qt::Key_Return);
        QTest::keyClicks(editor.txtSQL, QStringLiteral("from"));
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from"), 2), syntaxcolours::Keyword);
        QTest::keyClick(editor.txtSQL, Qt::Key_Backspace);
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("select * from t where a = 'from'\r\nfro"));
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("fro"), 2), syntaxcolours::Default);
        // A line typed after a comment leaves the comment's colour behind.
        QTest::keyClicks(editor.txtSQL, QStringLiteral("m -- note"));
        QTest::keyClick(editor.txtSQL, Qt::Key_Return);
        QTest::keyClicks(editor.txtSQL, QStringLiteral("from t"));
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("note")), syntaxcolours::Comment);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from"), 3), syntaxcolours::Keyword);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral(" t"), 1), syntaxcolours::Default);
    }

    void fixTextModes()
    {
        frmSQL editor;
        editor.resize(800, 600);
        const QString near = QStringLiteral("where");
        const QString text = QStringLiteral("select ") + QStringLiteral("x ").repeated(150) + near + QLatin1Char(' ')
                             + QStringLiteral("x ").repeated(150) + QStringLiteral("from t");
        // Around the caret: the keyword there, not those 300 characters off.
        setQuietly(editor, text);
        editor.txtSQL->SetSelStart(text.indexOf(near) + 2);
        editor.FixText(false, false, 2);
        QCOMPARE(colourOf(*editor.txtSQL, near), syntaxcolours::Keyword);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select")), syntaxcolours::Default);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from")), syntaxcolours::Default);
        QCOMPARE(editor.txtSQL->SelStart(), text.indexOf(near) + 2);
        // Caret at 128: the window starts at the text's start.
        editor.txtSQL->SetSelStart(128);
        editor.FixText(false, false, 2);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select")), syntaxcolours::Keyword);
        // The caret's line only.
        setQuietly(editor, QStringLiteral("select 1\r\nselect 2\r\nselect 3"));
        editor.txtSQL->SetSelStart(12);
        editor.FixText(false, false, 0);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select"), 1), syntaxcolours::Keyword);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select"), 0), syntaxcolours::Default);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select"), 2), syntaxcolours::Default);
        // Unforced calls do nothing while KillFix is set or the length is unchanged.
        setQuietly(editor, QStringLiteral("from a"));
        editor.KillFix = true;
        editor.FixText();
        editor.KillFix = false;
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from")), syntaxcolours::Default);
        editor.FixText();
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from")), syntaxcolours::Keyword);
        // A forced call with a selection renders just that and keeps it.
        setQuietly(editor, QStringLiteral("from a from"));
        editor.txtSQL->SetSelStart(7);
        editor.txtSQL->SetSelLength(4);
        editor.FixText(true, false, 2);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from"), 1), syntaxcolours::Keyword);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from"), 0), syntaxcolours::Default);
        QCOMPARE(editor.txtSQL->SelStart(), 7);
        QCOMPARE(editor.txtSQL->SelLength(), 4);
        // A Tab at the very start becomes a blank.
        setQuietly(editor, QStringLiteral("\tselect x"));
        editor.FixText(true, false, 2);
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral(" select x"));
    }

    void largePasteColoursTheCaretLineAndIsUndoable()
    {
        frmSQL editor;
        editor.resize(800, 600);
        editor.show();
        QTest::keyClicks(editor.txtSQL, QStringLiteral("select a"));
        editor.txtSQL->SetSelStart(editor.txtSQL->TextLength());
        editor.txtSQL->SetSelText(QStringLiteral("\r\nselect b\r\nselect c"));
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select"), 2), syntaxcolours::Keyword);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select"), 1), syntaxcolours::Default);
        // The colouring's snapshot holds the text after the change, which
        // differs only in colour: Undo passes it and takes the change back.
        editor.mnuUndo();
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("select"));
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select"), 0), syntaxcolours::Keyword);
        // A paste by the Edit menu: one Undo, the text before it.
        rt::ClipboardSetText(QStringLiteral("\r\nfrom b\r\nwhere c"));
        editor.txtSQL->SetSelStart(editor.txtSQL->TextLength());
        editor.mnuPaste();
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("select\r\nfrom b\r\nwhere c"));
        editor.mnuUndo();
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("select"));
    }

    // Text put in without colouring (as a window loads it) and then typed
    // into: the first Undo takes back the typing, not only the colours.
    void firstUndoTakesBackText()
    {
        frmSQL editor;
        editor.resize(800, 600);
        editor.show();
        setQuietly(editor, QStringLiteral("select a from t"));
        editor.txtSQL->SetSelStart(15);
        QTest::keyClick(editor.txtSQL, Qt::Key_Space);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from")), syntaxcolours::Keyword);
        editor.mnuUndo();
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("select a from t"));
        QCOMPARE(editor.txtSQL->SelStart(), 15);
        // Typing goes on: Undo takes back to the last blank.
        QTest::keyClick(editor.txtSQL, Qt::Key_Space);
        QTest::keyClicks(editor.txtSQL, QStringLiteral("where"));
        QTest::keyClick(editor.txtSQL, Qt::Key_Space);
        QTest::keyClicks(editor.txtSQL, QStringLiteral("x"));
        editor.mnuUndo();
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("select a from t where"));
        editor.mnuUndo();
        QCOMPARE(editor.txtSQL->Text(), QStringLiteral("select a from t"));
    }

    void lineKeysColourAtMostTwiceASecond()
    {
        frmSQL editor;
        editor.resize(800, 600);
        qint64 now = 86'399'800; // just before midnight, as a time of day would be
        editor.MonotonicMs = [&] { return now; };
        setQuietly(editor, QStringLiteral("from"));
        frmSQLTestAccess::keyDown(editor, ctl::KeyCodes::Return);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from")), syntaxcolours::Keyword);
        now += 300;
        setQuietly(editor, QStringLiteral("where"));
        frmSQLTestAccess::keyDown(editor, ctl::KeyCodes::Down);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("where")), syntaxcolours::Default);
        now += 300; // past midnight on a clock of the day
        frmSQLTestAccess::keyDown(editor, ctl::KeyCodes::Up);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("where")), syntaxcolours::Keyword);
        // Shift alone does not colour.
        now += 1000;
        setQuietly(editor, QStringLiteral("select"));
        frmSQLTestAccess::keyDown(editor, ctl::KeyCodes::Down, 1);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select")), syntaxcolours::Default);
    }

    void historyRing()
    {
        clsStringHistory h;
        QVERIFY(!h.CanUndo());
        QVERIFY(!h.GetUndo());
        for (int i = 0; i < 11; ++i)
            h.AddChange(QString::number(i), i, 1);
        for (int i = 10; i >= 1; --i) {
            const auto e = h.GetUndo();
            QVERIFY(e);
            QCOMPARE(e->Key, QString::number(i));
            QCOMPARE(e->Format, QString::number(i));
        }
        QVERIFY(!h.GetUndo());
        clsStringHistory g;
        for (int i = 0; i < 5; ++i)
            g.AddChange(QString::number(i), 0, 0);
        g.GetUndo();
        g.GetUndo();
        QVERIFY(g.CanRedo());
        g.AddChange(QStringLiteral("new"), 0, 0);
        QStringList undone;
        while (const auto e = g.GetUndo())
            undone << e->Key;
        QCOMPARE(undone, (QStringList{QStringLiteral("new"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
    }

    // Long texts that share most of their lines with the one before come
    // back exactly, whatever changed and wherever.
    void historyKeepsLongTextsExactly()
    {
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << QStringLiteral("\\cf1 select\\cf0  col%1 from t%2\\par\r\n").arg(i).arg(i % 7);
        const QString base = lines.join(QString());
        QStringList texts{base};
        auto edited = [&](auto edit) {
            QStringList copy = lines;
            edit(copy);
            texts << copy.join(QString());
        };
        edited([](QStringList &l) { l[1500] += QStringLiteral("x"); });
        edited([](QStringList &l) { l.insert(0, QStringLiteral("new first\\par\r\n")); });
        edited([](QStringList &l) { l.removeAt(2999); });
        edited([](QStringList &l) { l.last().chop(2); });
        edited([](QStringList &l) { l.fill(QStringLiteral("same\\par\r\n")); });
        edited([](QStringList &l) { l = QStringList{l.join(QString()).remove(QLatin1Char('\n'))}; });
        texts << QString() << QStringLiteral("one line, no break");
        clsStringHistory h;
        for (int i = 0; i < texts.size(); ++i)
            h.AddChange(texts.at(i), i, 0);
        for (int i = int(texts.size()) - 1; i >= 0; --i) {
            const auto e = h.GetUndo();
            QVERIFY(e);
            QCOMPARE(e->Format, QString::number(i));
            QVERIFY2(e->Key == texts.at(i), qPrintable(QStringLiteral("snapshot %1").arg(i)));
        }
    }

    void undoRestoresColoursSelectionAndScroll()
    {
        frmSQL editor;
        editor.resize(800, 400);
        editor.show();
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("select %1 from t").arg(i);
        setQuietly(editor, lines.join(QStringLiteral("\r\n")));
        editor.FixText(true, false, 2);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("from"), 399), syntaxcolours::Keyword);
        QScrollBar *bar = editor.txtSQL->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int top = bar->value();
        QVERIFY(top > 0);
        // A whole render keeps the view where it was.
        editor.FixText(true, false, 2);
        QCOMPARE(bar->value(), top);

        editor.txtSQL->SetSelStart(20);
        editor.txtSQL->SetSelLength(3);
        frmSQLTestAccess::keyDown(editor, ctl::KeyCodes::Delete);
        QCOMPARE(editor.txtSQL->TextLength(), lines.join(QStringLiteral("\r\n")).size() - 3);
        bar->setValue(top);
        editor.mnuUndo();
        QCOMPARE(editor.txtSQL->Text(), lines.join(QStringLiteral("\r\n")));
        QCOMPARE(editor.txtSQL->SelStart(), 20);
        QCOMPARE(editor.txtSQL->SelLength(), 3);
        QCOMPARE(bar->value(), top);
        QCOMPARE(colourOf(*editor.txtSQL, QStringLiteral("select"), 0), syntaxcolours::Keyword);
    }
};

QW_TEST_MAIN(TestColouring)
#include "tst_colouring.moc"
