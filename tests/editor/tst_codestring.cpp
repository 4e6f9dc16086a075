// Text to code: SQL text as string-building program code, on the clipboard
// (F6) and coloured in the "Concat String" window.

#include "editor/frmCode.h"
#include "editor/frmSQL.h"
#include "editor/modDataShape_CodeString.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"
#include "platform/runtime/Settings.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"

#include <QComboBox>
#include <QPushButton>

using namespace modDataShape;

class TestCodeString : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        syntaxcolours::fill();
        for (const QString &key : {kQuoteKey, kPrefixKey, kPostfixKey})
            rt::DeleteSetting(key);
    }

    void plain_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("postfix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two lines, defaults") << "SELECT *\r\nFROM t" << QString()
                                             << "\" SELECT *\"  _\r\n& \"FROM t\"  ";
        QTest::newRow("one line") << "SELECT 1" << QString() << "\" SELECT 1\"  ";
        QTest::newRow("blank lines left out, indentation kept")
            << "  SELECT a\r\n\r\n   \r\n    FROM t  " << QString() << "\" SELECT a\"  _\r\n& \"    FROM t\"  ";
        QTest::newRow("quotes copied unchanged") << "WHERE a = \"x\"" << QString() << "\" WHERE a = \"x\"\"  ";
        QTest::newRow("a blank postfix") << "a\r\nb" << " " << "\" a\"  \r\n& \"b\" ";
    }

    void plain()
    {
        QFETCH(QString, sql);
        QFETCH(QString, postfix);
        QFETCH(QString, expected);
        if (!postfix.isNull())
            rt::SaveSetting(kPostfixKey, postfix);
        QCOMPARE(MakeCodeString(sql), expected);
    }

    // Nothing to wrap is the runtime's invalid-argument error; F6 then
    // leaves an empty clipboard and no beep, and the editor carries on.
    void blankTextFails()
    {
        try {
            MakeCodeString(QStringLiteral("  \r\n "));
            QFAIL("no error");
        } catch (const rt::Error &e) {
            QCOMPARE(e.Number(), rt::ErrorNumber::InvalidProcedureCall);
        }
        frmSQL editor;
        editor.Form_Load();
        editor.show();
        rt::ClipboardSetText(QStringLiteral("before"));
        const int beeps = rt::BeepCount();
        QTest::keyClick(editor.txtSQL, Qt::Key_F6);
        QCOMPARE(rt::ClipboardGetText(), QString());
        QCOMPARE(rt::BeepCount(), beeps);
        editor.txtSQL->SetText(QStringLiteral("SELECT 1"));
        QTest::keyClick(editor.txtSQL, Qt::Key_F6);
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("\" SELECT 1\"  "));
        QCOMPARE(rt::BeepCount(), beeps + 1);
    }

    // The coloured form: parts in their colours, RTF specials escaped, so a
    // backslash or a brace shows as typed.
    void colouredDocument()
    {
        const QString rtf = MakeCodeStringRTF(QStringLiteral("a {b}\r\nc\\d"), QStringLiteral("\""),
                                              QStringLiteral("&"), QStringLiteral(" _"));
        QVERIFY(rtf.startsWith(GetCodeHeaderRTF()));
        QVERIFY(rtf.endsWith(QStringLiteral(" } ")));
        const QString body = rtf.mid(GetCodeHeaderRTF().size()).chopped(3);
        QCOMPARE(body, QStringLiteral("\\cf2 \"\\cf4 a \\{b\\}\\cf2 \"\\cf1  _\\par\\cf3 &\\cf2 \"\\cf4 c\\\\d\\cf2 \"\\cf1  "));
        ctl::RichTextBox box;
        box.SetTextRTF(rtf);
        // The footer's blank shows after the last postfix.
        QCOMPARE(box.Text(), QStringLiteral("\"a {b}\" _\r\n&\"c\\d\"  "));
        QCOMPARE(MakeCodeStringRTF(QString(), QStringLiteral("\""), QStringLiteral("&"), QStringLiteral(" _")),
                 GetCodeHeaderRTF() + GetCodeFooterRTF());
    }

    // The window shows the code with the parts in its boxes; Run saves them
    // and builds again from the text it was given.
    void windowRunSavesTheParts()
    {
        rt::SaveSetting(kPrefixKey, QStringLiteral("+"));
        frmCode window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Concat String"));
        QCOMPARE(window.cmbPre->currentText(), QStringLiteral("+"));
        QCOMPARE(window.cmbQuote->currentText(), QStringLiteral("\""));
        window.show();
        window.MakeVBString(QStringLiteral("SELECT a\r\nFROM t"));
        QCOMPARE(window.txtCode->Text(), QStringLiteral("\"SELECT a\" _\r\n+\"FROM t\"  "));
        window.cmbQuote->setCurrentText(QStringLiteral("'"));
        QCOMPARE(window.txtCode->Text(), QStringLiteral("\"SELECT a\" _\r\n+\"FROM t\"  "));
        QCOMPARE(rt::GetSetting(kQuoteKey, QStringLiteral("unset")), QStringLiteral("unset"));
        window.cmdRun->click();
        QCOMPARE(rt::GetSetting(kQuoteKey), QStringLiteral("'"));
        QCOMPARE(window.txtCode->Text(), QStringLiteral("'SELECT a' _\r\n+'FROM t'  "));
        window.cmdClipBoard->click();
        QCOMPARE(rt::ClipboardGetText(), window.txtCode->Text());
        QVERIFY(!window.MenuSettings()->blnCopy);
    }
};

QW_TEST_MAIN(TestCodeString)
#include "tst_codestring.moc"
