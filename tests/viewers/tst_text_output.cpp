// The text window offscreen: what SetText puts in the box, text holding
// backslashes, the save dialog, its menu flags and the size it opens at.

#include "frame/clsColorTable.h"
#include "frame/modSkin.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/Twips.h"
#include "tests/support/QwTest.h"
#include "viewers/frmTextOutput.h"

#include <QMdiArea>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>

namespace {

// The window holding `text` with the given selection.
void selectIn(frmTextOutput &w, const QString &text, int start, int length)
{
    w.SetText(text);
    w.txtResult->SetSelStart(start);
    w.txtResult->SetSelLength(length);
}

// Pastes `clip` from the clipboard into the window.
void paste(frmTextOutput &w, const QString &clip)
{
    rt::ClipboardClear();
    rt::ClipboardSetText(clip);
    w.mnuPaste();
}

} // namespace

class TestTextOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { modSkin::SetSkin(0); }

    void header_is_the_documented_text()
    {
        QCOMPARE(frmTextOutput::GetHeader(),
                 QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 MS "
                                "Sans Serif;}} \\viewkind4\\uc1\\pard\\f0\\fs17 "));
    }

    void set_text_turns_line_ends_and_tabs_into_rtf_in_the_plain_colour()
    {
        frmTextOutput w;
        w.SetText(QStringLiteral("one\r\n\ttwo\r\n\r\nthree"));
        QCOMPARE(w.txtResult->Text(), QStringLiteral("one\r\n\ttwo\r\n\r\nthree"));
        QCOMPARE(w.txtResult->document()->blockCount(), 4);
        const clsColorCell *plain = IntColorAll::gColorTable().Item(QStringLiteral("D"));
        QVERIFY(plain);
        w.txtResult->SetSelStart(1);
        const QString rtf = w.txtResult->TextRTF();
        QVERIFY2(rtf.contains(plain->Symbol.trimmed()), qPrintable(rtf));
        QVERIFY(rtf.contains(QLatin1String("\\colortbl")));
    }

    void control_words_pass_and_escaped_plain_text_stays_whole()
    {
        frmTextOutput w;
        // A caller's own formatting passes through.
        w.SetText(QStringLiteral("a \\b bold\\b0  b"));
        QCOMPARE(w.txtResult->Text(), QStringLiteral("a bold b"));
        w.txtResult->SetSelStart(3);
        w.txtResult->SetSelLength(1);
        QVERIFY(w.txtResult->SelBold());
        // Plain text with backslashes and braces shows as it is once escaped.
        const QString path = QStringLiteral("C:\\temp\\new {x}\r\n}{");
        w.SetText(frmTextOutput::EscapeRTF(path));
        QCOMPARE(w.txtResult->Text(), path);
    }

    void paste_keeps_backslashes_of_the_text()
    {
        frmTextOutput w;
        w.SetText(frmTextOutput::EscapeRTF(QStringLiteral("dir C:\\temp")));
        w.txtResult->SetSelStart(w.txtResult->TextLength());
        paste(w, QStringLiteral("\\bin {y}"));
        QCOMPARE(w.txtResult->Text(), QStringLiteral("dir C:\\temp\\bin {y}"));
    }

    void cut_and_copy_use_the_selection_and_a_locked_box_keeps_its_text()
    {
        frmTextOutput w;
        selectIn(w, QStringLiteral("alpha beta"), 6, 4);
        w.mnuCut();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("beta"));
        QCOMPARE(w.txtResult->Text(), QStringLiteral("alpha "));
        w.txtResult->SetLocked(true);
        w.mnuSelectAll();
        w.mnuCut();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("alpha "));
        QCOMPARE(w.txtResult->Text(), QStringLiteral("alpha "));
    }

    // Cut and paste put the selection back at its old start and length, so
    // the text that now follows the caret is selected.
    void cut_and_paste_restore_the_old_selection()
    {
        frmTextOutput w;
        selectIn(w, QStringLiteral("0123456789"), 2, 3);
        paste(w, QStringLiteral("AB"));
        QCOMPARE(w.txtResult->Text(), QStringLiteral("01AB56789"));
        QCOMPARE(w.txtResult->SelStart(), 2);
        QCOMPARE(w.txtResult->SelLength(), 3);
        QCOMPARE(w.txtResult->SelText(), QStringLiteral("AB5"));

        selectIn(w, QStringLiteral("0123456789"), 2, 3);
        w.mnuCut();
        QCOMPARE(rt::ClipboardGetText(), QStringLiteral("234"));
        QCOMPARE(w.txtResult->Text(), QStringLiteral("0156789"));
        QCOMPARE(w.txtResult->SelStart(), 2);
        QCOMPARE(w.txtResult->SelText(), QStringLiteral("567"));
    }

    void escape_closes_the_window_wherever_the_focus_is()
    {
        QMdiArea area;
        area.resize(1000, 700);
        area.show();
        auto *w = new frmTextOutput;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->SetText(QStringLiteral("text"));
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.setActiveSubWindow(sub);
        w->txtResult->setFocus();
        QTRY_VERIFY(w->txtResult->hasFocus());
        QPointer<QMdiSubWindow> alive(sub);
        QTest::keyClick(w->txtResult, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
        QVERIFY(area.subWindowList().isEmpty());
    }

    void save_writes_the_plain_text_and_asks_before_overwriting()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.txt"));
        frmTextOutput w;
        w.SetText(QStringLiteral("x\r\n\ty"));
        {
            rt::DialogScript script;
            script.answerSave(file);
            w.mnuSave();
            QCOMPARE(script.prompts(rt::PromptKind::SaveFile).value(0).title, QStringLiteral("Save File"));
            QCOMPARE(script.prompts(rt::PromptKind::SaveFile).value(0).filter, QStringLiteral("Text File [*.txt] |*.txt"));
        }
        QCOMPARE(rt::ReadTextFile(file), QStringLiteral("x\r\n\ty"));
        w.SetText(QStringLiteral("changed"));
        {
            rt::DialogScript script;
            script.answerSave(file).answerMsgBox(rt::vbNo);
            w.mnuSave();
            QCOMPARE(script.prompts(rt::PromptKind::MessageBox).value(0).title, QStringLiteral("Save"));
        }
        QCOMPARE(rt::ReadTextFile(file), QStringLiteral("x\r\n\ty"));
        // A save that could not write says so instead of passing for success.
        const QString unwritable = dir.filePath(QStringLiteral("missing/out.txt"));
        {
            rt::DialogScript script;
            script.answerSave(unwritable).answerMsgBox(rt::vbOK);
            w.mnuSave();
            const QList<rt::Prompt> boxes = script.prompts(rt::PromptKind::MessageBox);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.first().title, QStringLiteral("Save"));
            QCOMPARE(boxes.first().icon(), int(rt::vbExclamation));
        }
        QVERIFY(!QFileInfo::exists(unwritable));
        QCOMPARE(w.txtResult->Text(), QStringLiteral("changed"));
    }

    void menu_flags_are_the_text_commands()
    {
        frmTextOutput w;
        const MenuSettingsPtr ms = w.MenuSettings();
        QVERIFY(ms);
        QCOMPARE(AsChildWindow(&w)->MenuSettings(), ms);
        const struct {
            bool clsMenuSettings::*flag;
            bool on;
        } flags[] = {{&clsMenuSettings::blnCanSave, true},  {&clsMenuSettings::blnCanOpen, false},
                     {&clsMenuSettings::blnSelectAll, true}, {&clsMenuSettings::blnReplace, true},
                     {&clsMenuSettings::blnCopy, true},      {&clsMenuSettings::blnCut, true},
                     {&clsMenuSettings::blnPaste, true},     {&clsMenuSettings::blnUndo, false},
                     {&clsMenuSettings::blnFind, true},      {&clsMenuSettings::blnCanPrint, true},
                     {&clsMenuSettings::blnCanCreateChart, false}, {&clsMenuSettings::blnCanChart, false},
                     {&clsMenuSettings::blnEdit, false},     {&clsMenuSettings::blnSnapShot, false}};
        for (const auto &f : flags)
            QCOMPARE((*ms).*(f.flag), f.on);
    }

    void opens_at_its_design_size_with_the_box_filling_it()
    {
        QMdiArea area;
        area.resize(1200, 900);
        area.show();
        auto *w = new frmTextOutput;
        w->SetText(QStringLiteral("shown"));
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(w->windowTitle(), QStringLiteral("Results"));
        QCOMPARE(w->size(), QSize(rt::TwipsToPixelsX(7830), rt::TwipsToPixelsY(4155)));
        QCOMPARE(w->txtResult->geometry(), w->rect());
        QVERIFY(w->txtResult->isVisible());
    }
};

QW_TEST_MAIN(TestTextOutput)
#include "tst_text_output.moc"
