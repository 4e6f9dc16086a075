// The editor's text commands on the real window: comments, indent, Tab,
// clipboard, query files and printing.

#include "editor/frmSQL.h"
#include "sql_text/modSQLMaipulation.h"
#include "frame/modSkin.h"
#include "platform/controls/KeyCodes.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/TextFile.h"
#include "tests/editor/QuietEditor.h"
#include "tests/editor/SyntaxColours.h"
#include "tests/support/QwTest.h"

#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStringEncoder>
#include <QTemporaryDir>

class TestEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<frmSQL> editor;

    ctl::RichTextBox &open(const QString &text, long long start = 0, long long length = 0)
    {
        editor = quietEditor(text, start);
        editor->txtSQL->SetSelLength(length);
        return *editor->txtSQL;
    }

private slots:
    void initTestCase()
    {
        syntaxcolours::fill();
        IntColorAll::gKeywords() = {QStringLiteral("SELECT")};
    }

    void comments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("commented");
        // The selection afterwards: from the line break before the first
        // commented line (1 on the first line) to the former end, an edge
        // that falls between CR and LF on the line's start (the text box
        // keeps a line break whole); the caret behind the "--" without a
        // selection.
        QTest::addColumn<int>("newStart");
        QTest::addColumn<int>("newLength");
        QTest::newRow("caret line") << "a\r\nbc\r\nd" << 4 << 0 << "a\r\n--bc\r\nd" << 5 << 0;
        QTest::newRow("from the middle of the first line") << "select a\r\nfrom t\r\nwhere" << 3 << 10
                                                           << "--select a\r\n--from t\r\nwhere" << 1 << 12;
        QTest::newRow("blank line inside") << "a\r\n\r\nb" << 0 << 6 << "--a\r\n--\r\n--b" << 1 << 6;
        QTest::newRow("ending with a line break") << "a\r\nb" << 0 << 3 << "--a\r\nb" << 1 << 4;
        QTest::newRow("single character line") << "x\r\n)\r\ny" << 3 << 1 << "x\r\n--)\r\ny" << 3 << 2;
    }
    void comments()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, commented);
        QFETCH(int, newStart);
        QFETCH(int, newLength);
        ctl::RichTextBox &box = open(text, start, length);
        editor->CommentIn();
        QCOMPARE(box.Text(), commented);
        QCOMPARE(box.SelStart(), newStart);
        QCOMPARE(box.SelLength(), newLength);
        QVERIFY(!editor->KillFix);
        // Removing the comments from the same lines gives the text back.
        if (length > 0) {
            box.SetSelStart(0);
            box.SetSelLength(box.TextLength());
        } else {
            box.SetSelStart(start);
        }
        editor->RemoveComment();
        QCOMPARE(box.Text(), text);
    }

    void removeCommentRules()
    {
        ctl::RichTextBox &box = open(QStringLiteral("  -- a -- b\r\nx -- y\r\n--c"));
        editor->mnuSelectAll();
        editor->RemoveComment();
        // Blanks stay, only the first "--" goes, a "--" after text stays, and
        // the last line without a break after it is treated too.
        QCOMPARE(box.Text(), QStringLiteral("   a -- b\r\nx -- y\r\nc"));
    }

    // Clearing a coloured text leaves the skin's text colour for typing, not
    // the colour of the keyword that stood there.
    void typingColourAfterClearing()
    {
        modSkin::SetSkin(0);
        ctl::RichTextBox &box = open(QStringLiteral("SELECT"));
        box.SetSelLength(box.TextLength());
        box.SetSelColor(Qt::red);
        QTest::keyClick(&box, Qt::Key_Delete);
        QCOMPARE(box.Text(), QString());
        QCOMPARE(box.SelColor(), modSkin::SkinColor(8));
    }

    // Dragging files or text over the text keeps the offered effect; any other
    // data is offered as a move.
    void dragOverEffect_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("action");
        QTest::newRow("text") << QStringLiteral("text/plain") << int(Qt::CopyAction);
        QTest::newRow("files") << QStringLiteral("text/uri-list") << int(Qt::CopyAction);
        QTest::newRow("other data") << QStringLiteral("application/x-tree-item") << int(Qt::MoveAction);
    }

    void dragOverEffect()
    {
        QFETCH(QString, format);
        QFETCH(int, action);
        ctl::RichTextBox &box = open(QStringLiteral("select 1"));
        QMimeData data;
        data.setData(format, format == QLatin1String("text/uri-list") ? QByteArray("file:///tmp/q.sql\r\n")
                                                                       : QByteArray("x"));
        const QPoint at = box.viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box.viewport(), &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(int(move.dropAction()), action);
    }

    void breakAtKeyword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after a blank, upper-cased") << "select a from t" << "FROM" << "select a \r\nFROM t";
        QTest::newRow("after a comma, not inside a word") << "a,from bfrom b.from" << "from" << "a,\r\nfrom bfrom b.from";
        QTest::newRow("a punctuation token after a letter") << "a,b" << "," << "a\r\n,b";
        QTest::newRow("not inside a literal") << "a, 'x,y'" << "," << "a\r\n, 'x,y'";
        QTest::newRow("opening parenthesis stays") << "(select x)" << "select" << "(select x)";
        QTest::newRow("after a hash") << "a#from" << "FROM" << "a#FROM";
        QTest::newRow("at the start") << "from t" << "FROM" << "\r\nFROM t";
        QTest::newRow("bracket leaves the text") << "a [from t" << "from" << "a [from t";
        QTest::newRow("no occurrence") << "select 1" << "where" << "select 1";
    }

    void breakAtKeyword()
    {
        QFETCH(QString, text);
        QFETCH(QString, keyword);
        QFETCH(QString, expected);
        QCOMPARE(modSQLMaipulation::BreakAtKeyword(text, keyword), expected);
    }

    // Pause asks for a token and breaks the whole text before it; an empty
    // answer changes nothing.
    void pauseBreaksBeforeAToken()
    {
        ctl::RichTextBox &box = open(QStringLiteral("select a from t"), 3);
        rt::DialogScript script;
        script.cancelInputBox().answerInputBox(QStringLiteral("FROM"));
        QTest::keyClick(&box, Qt::Key_Pause);
        QCOMPARE(box.Text(), QStringLiteral("select a from t"));
        QTest::keyClick(&box, Qt::Key_Pause);
        QCOMPARE(box.Text(), QStringLiteral("select a \r\nFROM t"));
        QCOMPARE(box.SelStart(), 0);
        QCOMPARE(box.SelLength(), box.TextLength());
        QCOMPARE(script.prompts()[0].text, QStringLiteral("Enter the token you wish to break on."));
        QCOMPARE(script.prompts()[0].title, QStringLiteral("Line feed break"));
    }

    void indent()
    {
        // A selection from position 0 leaves an empty first line.
        ctl::RichTextBox &box = open(QStringLiteral("a\r\nb"), 0, 4);
        int tab = ctl::KeyCodes::Tab;
        emit box.KeyDown(tab, 0);
        QCOMPARE(box.Text(), QStringLiteral("\r\n\ta\r\n\tb"));
        QCOMPARE(tab, 0);
        // Shift+Tab outdents the selected lines again.
        box.SetSelStart(2);
        box.SetSelLength(box.TextLength() - 2);
        tab = ctl::KeyCodes::Tab;
        emit box.KeyDown(tab, 1);
        QCOMPARE(box.Text(), QStringLiteral("\r\na\r\nb"));
        // Tab with nothing selected puts a Tab at the caret.
        box.SetSelStart(3);
        QTest::keyClick(&box, Qt::Key_Tab);
        QCOMPARE(box.Text(), QStringLiteral("\r\na\t\r\nb"));
        // Afterwards the selection runs from the first line's start to the
        // former end and two further.
        open(QStringLiteral("a\r\nb\r\nc\r\nd"), 3, 7);
        tab = ctl::KeyCodes::Tab;
        emit editor->txtSQL->KeyDown(tab, 0);
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("a\r\n\tb\r\n\tc\r\n\td"));
        QCOMPARE(editor->txtSQL->SelStart(), 3);
        QCOMPARE(editor->txtSQL->SelLength(), 9);
    }

    void clipboard()
    {
        ctl::RichTextBox &box = open(QStringLiteral("abcdef"), 2, 2);
        editor->mnuCut();
        QCOMPARE(box.Text(), QStringLiteral("abef"));
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("cd"));
        // Nothing selected: the whole text is cut.
        box.SetSelStart(1);
        editor->mnuCut();
        QCOMPARE(box.Text(), QString());
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("abef"));
        // Pasting at 0 puts the text on a line of its own, selected.
        open(QStringLiteral("from t"));
        rt::ClipboardSetText(QStringLiteral("select 1"));
        editor->mnuPaste();
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select 1\r\nfrom t"));
        QCOMPARE(editor->txtSQL->SelStart(), 0);
        QCOMPARE(editor->txtSQL->SelLength(), 8);
        editor->InsertString(QStringLiteral("x"));
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("select 1\r\nfrom t\r\n\r\nx"));
    }

    void queryFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.sql"));
        const QString text = QStringLiteral("SELECT 'Müller', 'Ελλάδα'\r\nFROM t");
        open(text);
        {
            rt::DialogScript script;
            script.answerSave(path);
            editor->mnuSave();
            QCOMPARE(rt::ReadTextFile(path), text);
            // The second save writes to the same file without asking.
            editor->txtSQL->SetText(text + QStringLiteral(" x"));
            editor->mnuSave();
            QCOMPARE(rt::ReadTextFile(path), text + QStringLiteral(" x"));
            QCOMPARE(script.prompts().size(), 1);
        }
        {
            // A file that cannot be written is reported, never taken for saved.
            rt::DialogScript script;
            open(text);
            script.answerSave(dir.filePath(QStringLiteral("missing/q.sql")));
            script.answerMsgBox(rt::vbOK);
            editor->mnuSave();
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 1);
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).first().title, QStringLiteral("Save"));
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing/q.sql"))));
        }
        open(QString());
        {
            rt::DialogScript script;
            script.answerOpen(path);
            editor->mnuOpen();
            QCOMPARE(editor->txtSQL->Text(), text + QStringLiteral(" x"));
            script.answerOpen(dir.filePath(QStringLiteral("missing.sql")));
            script.answerMsgBox(rt::vbOK);
            editor->mnuOpen();
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).first().text,
                     QStringLiteral("This file name noes not exists. "));
            QCOMPARE(editor->txtSQL->Text(), text + QStringLiteral(" x"));
            // The name stays the one opened last.
            editor->txtSQL->SetText(QStringLiteral("y"));
            editor->mnuSave();
            QCOMPARE(rt::ReadTextFile(path), QStringLiteral("y"));
        }
    }

    // A query file opened and saved comes back byte for byte; a line the
    // user adds is written with the file's own line break, mark and code page.
    void queryFileKeepsItsForm_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed"); // after Enter at the end of the text
        QTest::addColumn<QByteArray>("added");
        QTest::newRow("CR LF") << QByteArray("SELECT 1\r\nFROM t\r\n") << QStringLiteral("-- é")
                               << QByteArray("\r\n-- \xC3\xA9");
        QTest::newRow("LF") << QByteArray("SELECT 1\nFROM t\n") << QStringLiteral("-- é") << QByteArray("\n-- \xC3\xA9");
        QTest::newRow("CR") << QByteArray("SELECT 1\rFROM t\r") << QStringLiteral("-- é") << QByteArray("\r-- \xC3\xA9");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFSELECT '\xC3\xA9'\r\nFROM t")
                                         << QStringLiteral("x") << QByteArray("\r\nx");
        QTest::newRow("mark and LF") << QByteArray("\xEF\xBB\xBFSELECT 1\nFROM t") << QStringLiteral("x")
                                     << QByteArray("\nx");
        QTest::newRow("Windows-1252") << QByteArray("SELECT 'caf\xE9 \x80 \x9C'\nFROM t") << QStringLiteral("-- é€")
                                      << QByteArray("\n-- \xE9\x80");
        QTest::newRow("control characters") << QByteArray("SELECT 'a\x0c" "b\x01\x1f\x7f' -- \x0b\r\n\tFROM\tt")
                                            << QStringLiteral("x") << QByteArray("\r\nx");
        QTest::newRow("NUL byte") << QByteArray("SELECT 'a\0b'\r\nFROM t", 20) << QStringLiteral("x") << QByteArray("\r\nx");
        QTest::newRow("no line break") << QByteArray("SELECT 1") << QStringLiteral("x") << QByteArray("\r\nx");
        QTest::newRow("blank lines") << QByteArray("\n\nSELECT 1\n\n") << QStringLiteral("x") << QByteArray("\nx");
        // UTF-16 in either byte order, with its mark or without, read as
        // what it is and written back so.
        const auto utf16 = [](const char *text, bool little, bool mark) {
            QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
            return (mark ? QByteArray(little ? "\xFF\xFE" : "\xFE\xFF") : QByteArray())
                   + QByteArray(encoder.encode(QString::fromUtf8(text)));
        };
        QTest::newRow("UTF-16 LE") << utf16("SELECT 'é'\r\nFROM t\r\n", true, true) << QStringLiteral("x")
                                   << utf16("\r\nx", true, false);
        QTest::newRow("UTF-16 BE") << utf16("SELECT 'é'\r\nFROM t\r\n", false, true) << QStringLiteral("x")
                                   << utf16("\r\nx", false, false);
        QTest::newRow("UTF-16 LE, unmarked") << utf16("SELECT 1\r\nFROM t", true, false) << QStringLiteral("x")
                                             << utf16("\r\nx", true, false);
        // Each line keeps its own break.
        QTest::newRow("mixed breaks") << QByteArray("1\n2\r\n3\n") << QStringLiteral("x") << QByteArray("\nx");
        QTest::newRow("CR before CR LF") << QByteArray("SELECT 1\r\r\nSELECT 2\r\n") << QStringLiteral("x")
                                         << QByteArray("\r\nx");
        // A line separator inside a literal stays the literal's own.
        QTest::newRow("line separator") << QByteArray("SELECT 'a\xE2\x80\xA8" "b'\nFROM t\n") << QStringLiteral("x")
                                        << QByteArray("\nx");
    }
    void queryFileKeepsItsForm()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(QByteArray, added);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.sql"));
        auto write = [&](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        auto read = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        write(file);
        open(QString());
        rt::DialogScript script;
        script.answerOpen(path);
        editor->mnuOpen();
        editor->mnuSave();
        QCOMPARE(read(), file);

        editor->txtSQL->setFocus();
        editor->txtSQL->SetSelStart(editor->txtSQL->TextLength());
        QTest::keyClick(editor->txtSQL, Qt::Key_Return);
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, editor->txtSQL, Qt::Key_unknown, QString(c), Qt::NoModifier);
        editor->mnuSave();
        QCOMPARE(read(), file + added);
        QCOMPARE(script.prompts().size(), 1); // the open dialog alone
    }

    // A file the editor cannot read whole is refused with its reason, and
    // the editor keeps its text and its file; one holding characters the
    // editor cannot keep is saved only when the user says so.
    void filesTheEditorCannotHold()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept.sql"));
        const QString bad = dir.filePath(QStringLiteral("bad.sql"));
        const QString odd = dir.filePath(QStringLiteral("odd.sql"));
        const QByteArray oddBytes("SELECT '\xEF\xB7\x90'\n");
        for (const auto &[path, bytes] : {std::pair{bad, QByteArray("\xFF\xFE\x00\xD8" "a\0", 6)}, std::pair{odd, oddBytes}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        open(QStringLiteral("SELECT 1"));
        rt::DialogScript script;
        script.answerSave(kept);
        editor->mnuSave();
        script.answerOpen(bad);
        script.answerMsgBox(rt::vbOK);
        editor->mnuOpen();
        const QList<rt::Prompt> refusals = script.prompts(rt::PromptKind::MessageBox);
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.first().title, QStringLiteral("Open"));
        QVERIFY2(refusals.first().text.contains(QLatin1String("UTF-16")), qPrintable(refusals.first().text));
        QCOMPARE(editor->txtSQL->Text(), QStringLiteral("SELECT 1"));
        editor->txtSQL->SetText(QStringLiteral("SELECT 2"));
        editor->mnuSave();
        QCOMPARE(rt::ReadTextFile(kept), QStringLiteral("SELECT 2"));

        // U+FDD0, a character the editor's document keeps for itself.
        script.answerOpen(odd);
        editor->mnuOpen();
        script.answerMsgBox(rt::vbNo);
        editor->mnuSave();
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 2);
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).last().title, QStringLiteral("Save"));
        QFile f(odd);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), oddBytes);
        f.close();
        script.answerMsgBox(rt::vbYes);
        editor->mnuSave();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() != oddBytes);
        f.close();
        // Saved as shown, the file holds what the editor holds: no more questions.
        editor->mnuSave();
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 3);
    }

    // A line the code page cannot hold turns the file into UTF-8 as a
    // whole, rather than lose a character.
    void windows1252FileTakesUtf8ForWhatItCannotHold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.sql"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SELECT 'caf\xE9'\r\n");
        f.close();
        open(QString());
        rt::DialogScript script;
        script.answerOpen(path);
        editor->mnuOpen();
        editor->txtSQL->SetSelStart(editor->txtSQL->TextLength());
        editor->txtSQL->SetSelText(QStringLiteral("-- → Ω"));
        editor->mnuSave();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("SELECT 'caf\xC3\xA9'\r\n-- \xE2\x86\x92 \xCE\xA9"));
    }

    void printToPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        ctl::RichTextBox &box = open(QStringLiteral("select 1\r\nfrom t"), 3, 2);
        rt::DialogScript script;
        script.answerPrint(pdf);
        editor->mnuPrint();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(box.SelStart(), 3);
        QCOMPARE(box.SelLength(), 2);
    }
};

QW_TEST_MAIN(TestEditing)
#include "tst_editing.moc"
