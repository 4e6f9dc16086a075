// Brace matching over the editor's RTF text, on the real editor window.

#include "editor/IntColorAll.h"
#include "editor/clsBraceStacker.h"
#include "editor/frmSQL.h"
#include "platform/controls/ListView.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/TextFile.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>

class frmSQLTestAccess {
public:
    static void step(frmSQL &w) { w.tmrParseBrackets_Timer(); }
    static void fillQuickList(frmSQL &w) { w.FillQuickList(); }
    static bool running(frmSQL &w) { return w.tmrParseBrackets.isActive(); }
    static int interval(frmSQL &w) { return w.tmrParseBrackets.interval(); }
    static void indent(frmSQL &w) { w.IndentLines(0); }
};

class TestBraces : public QObject {
    Q_OBJECT

private slots:
    void groups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("balanced");
        QTest::addColumn<QList<bool>>("broken"); // groups 1..n, then the empty row n + 1
        QTest::newRow("one pair") << "f(a)" << "(" << ")" << 1 << true << QList<bool>{false, true};
        QTest::newRow("nested") << "((a) b)" << "(" << ")" << 2 << true << QList<bool>{false, false, true};
        QTest::newRow(")(") << ")(" << "(" << ")" << 2 << true << QList<bool>{true, true, true};
        QTest::newRow("))((") << "))((" << "(" << ")" << 4 << true << QList<bool>{true, true, true, true, true};
        QTest::newRow("unbalanced") << "((a)" << "(" << ")" << 2 << false << QList<bool>{true, false, true};
        QTest::newRow("none") << "abc" << "(" << ")" << 0 << true << QList<bool>{true};
        QTest::newRow("'''") << "'''" << "'" << "'" << 2 << false << QList<bool>{false, true, true};
        QTest::newRow("no quote") << "abc" << "'" << "'" << 0 << true << QList<bool>{true};
        QTest::newRow("square") << "[a] [b" << "[" << "]" << 2 << false << QList<bool>{false, true, true};
        // A backslash is doubled in RTF: the quote after it is no hex escape.
        QTest::newRow("backslash before a quote") << "select '\\' || 'a'" << "'" << "'" << 2 << true
                                                  << QList<bool>{false, false, true};
        QTest::newRow("two backslashes before a quote") << "'\\\\' || 'b'" << "'" << "'" << 2 << true
                                                        << QList<bool>{false, false, true};
        QTest::newRow("backslash and quote before a bracket") << "f('\\')" << "(" << ")" << 1 << true
                                                              << QList<bool>{false, true};
    }
    void groups()
    {
        QFETCH(QString, text);
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(int, length);
        QFETCH(bool, balanced);
        QFETCH(QList<bool>, broken);
        ctl::RichTextBox box;
        box.SetText(text);
        clsBraceStacker stacker;
        stacker.SetTextBody(&box, open, close);
        QCOMPARE(stacker.GetLength(), length);
        QCOMPARE(stacker.IsBalanced(), balanced);
        for (int k = 1; k <= broken.size(); ++k)
            QCOMPARE(stacker.IsBroken(k), broken.at(k - 1));
        QVERIFY(!stacker.IsBroken(-1));
        QVERIFY(!stacker.IsBroken(length + 2));
        // Every group's view shows the same text; outside the range, the original.
        for (int k = 0; k <= length + 1; ++k) {
            ctl::RichTextBox shown;
            shown.SetTextRTF(stacker.FocusOnGroup(k));
            QCOMPARE(shown.Text(), text);
        }
        QCOMPARE(stacker.FocusOnGroup(length + 1), stacker.GetOriginal());
    }

    void highlight()
    {
        ctl::RichTextBox box;
        box.SetText(QStringLiteral("x (a) ) y"));
        clsBraceStacker stacker;
        stacker.SetTextBody(&box, QStringLiteral("("), QStringLiteral(")"));
        ctl::RichTextBox shown;
        auto boldAt = [&](int pos) {
            shown.SetSelStart(pos);
            shown.SetSelLength(1);
            return shown.SelBold();
        };
        auto italicAt = [&](int pos) {
            shown.SetSelStart(pos);
            shown.SetSelLength(1);
            return shown.SelItalic();
        };
        shown.SetTextRTF(stacker.FocusOnGroup(1));
        QVERIFY(!boldAt(0));
        QVERIFY(boldAt(2) && boldAt(3) && boldAt(4));
        QVERIFY(!boldAt(6));
        shown.SetTextRTF(stacker.FocusOnGroup(2));
        QVERIFY(!italicAt(4));
        QVERIFY(italicAt(6) && italicAt(8));
    }

    // A run shows each group, then the text as it was; the caret and the
    // view stay where the user had them.
    void runOnTheEditor()
    {
        syntaxcolours::fill();
        frmSQL editor;
        editor.resize(800, 300);
        editor.show();
        // Measure the view as the user sees it: shown, at its final size,
        // with every pending layout and resize done.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        qwtest::settle(&editor);
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("select f(%1) from t").arg(i);
        const QString text = lines.join(QStringLiteral("\r\n"));
        editor.KillFix = true;
        editor.txtSQL->SetText(text);
        editor.KillFix = false;
        const QString original = editor.txtSQL->TextRTF();
        QScrollBar *bar = editor.txtSQL->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int top = bar->value();
        editor.txtSQL->SetSelStart(2000);

        int parentheses = 0;
        editor.Parse(parentheses);
        QVERIFY(frmSQLTestAccess::running(editor));
        QVERIFY(editor.txtSQL->Locked());
        frmSQLTestAccess::step(editor);
        QCOMPARE(frmSQLTestAccess::interval(editor), 500);
        QCOMPARE(editor.txtSQL->Text(), text);
        QCOMPARE(editor.txtSQL->SelStart(), 2000);
        QCOMPARE(bar->value(), top);
        for (int i = 0; i < 200; ++i)
            frmSQLTestAccess::step(editor);
        QCOMPARE(frmSQLTestAccess::interval(editor), 1500);
        frmSQLTestAccess::step(editor);
        QVERIFY(!frmSQLTestAccess::running(editor));
        QCOMPARE(editor.txtSQL->TextRTF(), original);
        QVERIFY(!editor.txtSQL->Locked());
        QCOMPARE(bar->value(), top);
        QTest::keyClicks(editor.txtSQL, QStringLiteral("z"));
        QCOMPARE(editor.txtSQL->TextLength(), text.size() + 1);

        // Esc ends a long run at once: the text as it was, editable again.
        editor.Parse(parentheses);
        frmSQLTestAccess::step(editor);
        const QString typed = editor.txtSQL->Text();
        QTest::keyClick(editor.txtSQL, Qt::Key_Escape);
        QVERIFY(!frmSQLTestAccess::running(editor));
        QVERIFY(!editor.txtSQL->Locked());
        QCOMPARE(editor.txtSQL->Text(), typed);
        QVERIFY(!editor.txtSQL->TextRTF().contains(QStringLiteral("\\b ")));
        // Shift alone is no reason to end it.
        editor.Parse(parentheses);
        frmSQLTestAccess::step(editor);
        QTest::keyClick(editor.txtSQL, Qt::Key_Shift);
        QVERIFY(frmSQLTestAccess::running(editor));
    }

    // A run of any kind over any text shows that same text at every step and
    // gives it back as it was: RTF's own escapes (control characters, braces,
    // backslashes, characters beyond ASCII) are never taken for delimiters.
    void everyRunGivesTheTextBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("form feed in a literal") << QStringLiteral("select 'a\fb' from t");
        QTest::newRow("control characters") << QStringLiteral("x = '\x01\x1f\x7f' -- \x0b(\x1b)");
        QTest::newRow("backslashes") << QStringLiteral("select '\\' || '\\\\' || \"\\'0c\" from t");
        QTest::newRow("braces in the text") << QStringLiteral("select '{' || \"}\" where f(a) = [b] {x {y}}");
        QTest::newRow("beyond ASCII") << QStringLiteral("select 'straße €' from \"tä(b)le\" -- 日本");
        QTest::newRow("RTF's own words") << QStringLiteral("\\par {\\rtf1 \\b bold} \\'41 \\u8364? '\\i'");
        QTest::newRow("tabs and lines") << QStringLiteral("select\t'a'\r\n\r\nfrom (t)\r\n");
    }
    void everyRunGivesTheTextBack()
    {
        QFETCH(QString, text);
        syntaxcolours::fill();
        IntColorAll::gKeywords() = {QStringLiteral("SELECT"), QStringLiteral("FROM")};
        frmSQL editor;
        editor.resize(800, 300);
        editor.show();
        editor.KillFix = true;
        editor.txtSQL->SetText(text);
        editor.KillFix = false;
        editor.FixText(true, false, 2);
        QCOMPARE(editor.txtSQL->Text(), text);
        const QString original = editor.txtSQL->TextRTF();
        for (int kind = 0; kind < 5; ++kind) {
            editor.Parse(kind);
            int steps = 0;
            while (frmSQLTestAccess::running(editor) && steps++ < 100) {
                frmSQLTestAccess::step(editor);
                QVERIFY2(editor.txtSQL->Text() == text,
                         qPrintable(QStringLiteral("kind %1, step %2").arg(kind).arg(steps)));
            }
            QVERIFY(!frmSQLTestAccess::running(editor));
            QCOMPARE(editor.txtSQL->TextRTF(), original);
        }
    }

    // The literal that holds a control character is one group, drawn bold
    // from quote to quote.
    void quoteAroundAControlCharacterIsOneGroup()
    {
        ctl::RichTextBox box;
        box.SetText(QStringLiteral("x 'a\fb' y"));
        clsBraceStacker stacker;
        stacker.SetTextBody(&box, QStringLiteral("'"), QStringLiteral("'"));
        QCOMPARE(stacker.GetLength(), 1);
        QVERIFY(stacker.IsBalanced());
        ctl::RichTextBox shown;
        shown.SetTextRTF(stacker.FocusOnGroup(1));
        QCOMPARE(shown.Text(), box.Text());
        for (int pos = 0; pos < 9; ++pos) {
            shown.SetSelStart(pos);
            shown.SetSelLength(1);
            QCOMPARE(shown.SelBold(), pos >= 2 && pos <= 6);
        }
    }

    // Whatever writes the text during a run ends the run first: what the
    // command wrote stays, no highlight is left behind, and no later step
    // puts the old text back over it.
    void writesDuringARunEndIt_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"open", "paste", "cut", "undo", "comment", "indent", "completion", "insertString",
                              "typing", "document"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void writesDuringARunEndIt()
    {
        QFETCH(QString, command);
        syntaxcolours::fill();
        IntColorAll::gKeywords() = {QStringLiteral("SELECT")};
        QTemporaryDir dir;
        const QString otherFile = dir.filePath(QStringLiteral("other.sql"));
        rt::WriteTextFile(otherFile, QStringLiteral("select 'the other file'"));
        const QString text = QStringLiteral("sel f(1) from t\r\nselect g((2)) from u");

        // The command's work on an editor without a run, and with one.
        auto prepare = [&](frmSQL &editor) {
            editor.resize(800, 300);
            editor.show();
            editor.KillFix = true;
            editor.txtSQL->SetText(text);
            editor.KillFix = false;
            editor.txtSQL->SetSelStart(3);
            if (command == QLatin1String("undo"))
                QTest::keyClick(editor.txtSQL, Qt::Key_Backspace);
            if (command == QLatin1String("completion")) {
                // The window fills its list as it loads.
                frmSQLTestAccess::fillQuickList(editor);
                QTest::keyClick(editor.txtSQL, Qt::Key_F1);
                QVERIFY(editor.lvQuickList->isVisible());
            }
        };
        auto apply = [&](frmSQL &editor) {
            rt::DialogScript script;
            if (command == QLatin1String("open")) {
                script.answerOpen(otherFile);
                editor.mnuOpen();
            } else if (command == QLatin1String("paste")) {
                rt::ClipboardSetText(QStringLiteral("pasted"));
                editor.mnuPaste();
            } else if (command == QLatin1String("cut")) {
                editor.txtSQL->SetSelStart(4);
                editor.txtSQL->SetSelLength(4);
                editor.mnuCut();
            } else if (command == QLatin1String("undo")) {
                editor.mnuUndo();
            } else if (command == QLatin1String("comment")) {
                editor.CommentIn();
            } else if (command == QLatin1String("indent")) {
                editor.txtSQL->SetSelStart(20);
                editor.txtSQL->SetSelLength(3);
                frmSQLTestAccess::indent(editor);
            } else if (command == QLatin1String("completion")) {
                QTest::keyClick(editor.lvQuickList, Qt::Key_Return);
            } else if (command == QLatin1String("insertString")) {
                editor.InsertString(QStringLiteral("select 3"));
            } else if (command == QLatin1String("typing")) {
                QTest::keyClicks(editor.txtSQL, QStringLiteral("z"));
            } else if (command == QLatin1String("document")) {
                // Past every command: the next step finds another text.
                editor.KillFix = true;
                QTextCursor(editor.txtSQL->document()).insertText(QStringLiteral("q"));
                editor.KillFix = false;
                if (frmSQLTestAccess::running(editor))
                    frmSQLTestAccess::step(editor);
            }
        };

        frmSQL without;
        prepare(without);
        const QString before = without.txtSQL->Text();
        apply(without);
        const QString expected = without.txtSQL->Text();
        QVERIFY(expected != before);

        frmSQL editor;
        prepare(editor);
        int parentheses = 0;
        editor.Parse(parentheses);
        frmSQLTestAccess::step(editor);
        frmSQLTestAccess::step(editor);
        QVERIFY(editor.txtSQL->TextRTF().contains(QStringLiteral("\\b ")));
        apply(editor);
        QVERIFY(!frmSQLTestAccess::running(editor));
        QVERIFY(!editor.txtSQL->Locked());
        QCOMPARE(editor.txtSQL->Text(), expected);
        // (A text changed behind the run's back is left as it stands.)
        if (command != QLatin1String("document"))
            QVERIFY(!editor.txtSQL->TextRTF().contains(QStringLiteral("\\b ")));
        // Saved as it stands (a file opened is saved over itself).
        const QString saved =
            command == QLatin1String("open") ? otherFile : dir.filePath(QStringLiteral("saved.sql"));
        rt::DialogScript script;
        script.answerSave(saved);
        editor.mnuSave();
        QCOMPARE(rt::ReadTextFile(saved), expected);
    }
};

QW_TEST_MAIN(TestBraces)
#include "tst_braces.moc"
