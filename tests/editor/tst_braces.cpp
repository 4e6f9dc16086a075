// Brace matching over the editor's RTF text, on the real editor window.

#include "editor/clsBraceStacker.h"
#include "editor/frmSQL.h"
#include "platform/controls/RichTextBox.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"

#include <QScrollBar>

class frmSQLTestAccess {
public:
    static void step(frmSQL &w) { w.tmrParseBrackets_Timer(); }
    static bool running(frmSQL &w) { return w.tmrParseBrackets.isActive(); }
    static int interval(frmSQL &w) { return w.tmrParseBrackets.interval(); }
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

    // A run shows each group, then the text as it was; keys typed meanwhile
    // are refused instead of being thrown away by the last step, and the
    // caret and the view stay where the user had them.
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
        frmSQLTestAccess::step(editor);
        QCOMPARE(frmSQLTestAccess::interval(editor), 500);
        QTest::keyClicks(editor.txtSQL, QStringLiteral("zz"));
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
    }
};

QW_TEST_MAIN(TestBraces)
#include "tst_braces.moc"
