#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"
#include "tests/textbox_control/DesignerForm.h"
#include "textbox_control/ETextBox.h"
#include "textbox_control/ETextBoxPlugin.h"
#include "textbox_control/ETextBoxTaskMenu.h"
#include "textbox_control/PropertyPageDialog.h"
#include "textbox_control/frmFind.h"
#include "textbox_control/ppMain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtDesigner/QExtensionManager>

using kestrelpad::frmFind;
using kestrelpad::ppMain;

namespace {
// A control that records the order in which a page reads and writes it.
class RecordingControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AllowUserSearch READ AllowUserSearch WRITE SetAllowUserSearch)
    Q_PROPERTY(bool NumericOnly READ NumericOnly WRITE SetNumericOnly)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    QStringList log;
    bool AllowUserSearch() { return get("AllowUserSearch", true); }
    bool NumericOnly() { return get("NumericOnly", false); }
    QString ToolTipText() { return get("ToolTipText", QStringLiteral("tip")); }
    bool Locked() { return get("Locked", true); }
    int MaxLength() { return get("MaxLength", 12); }
    QString Text() { return get("Text", QStringLiteral("body")); }
    bool Enabled() { return get("Enabled", false); }
    void SetAllowUserSearch(bool) { log << "let AllowUserSearch"; }
    void SetNumericOnly(bool) { log << "let NumericOnly"; }
    void SetToolTipText(const QString &) { log << "let ToolTipText"; }
    void SetLocked(bool) { log << "let Locked"; }
    void SetMaxLength(int) { log << "let MaxLength"; }
    void SetText(const QString &) { log << "let Text"; }
    void SetEnabled(bool) { log << "let Enabled"; }

private:
    template <typename T>
    T get(const char *name, T value)
    {
        log << QStringLiteral("get %1").arg(name);
        return value;
    }
};

// Opens the control's find dialog and lets the function use it; the dialog
// is then closed as the user would, with its Close button.
void withFindDialog(ETextBox &box, const std::function<void(frmFind &)> &use)
{
    rt::DialogScript script;
    script.answerModal([&use](QDialog &dialog) {
        auto *find = qobject_cast<frmFind *>(&dialog);
        QVERIFY(find);
        use(*find);
        find->cmdExit->click();
    });
    box.ShowFind();
    QCOMPARE(script.pendingAnswers(), 0);
}

// Answers the next modal window, the property-page frame, by handing its
// main page to the function; the function closes the frame.
void answerPropertyPages(rt::DialogScript &script,
                         const std::function<void(QDialogButtonBox &, ppMain &)> &use)
{
    script.answerModal([use](QDialog &dialog) {
        auto *frame = qobject_cast<kestrelpad::PropertyPageDialog *>(&dialog);
        QVERIFY(frame);
        auto *page = qobject_cast<ppMain *>(frame->Pages().value(0));
        QVERIFY(page);
        use(*frame->findChild<QDialogButtonBox *>(), *page);
    });
}

int selStartOf(ETextBox &box)
{
    return box.SelStart();
}
} // namespace

class TestTextBoxDialogs : public QObject {
    Q_OBJECT
private slots:
    void findDialogLooksAsDesigned()
    {
        ETextBox box;
        withFindDialog(box, [](frmFind &find) {
            QCOMPARE(find.windowTitle(), QStringLiteral("Find"));
            QVERIFY(find.isModal());
            QVERIFY(find.cmdFind->isDefault());
            QCOMPARE(find.cmdReplaceAll->text(), QStringLiteral("Replace All"));
            QVERIFY(find.txtCriteria->text().isEmpty());
            QVERIFY(!find.chkCaseSensitive->isChecked());
            // Each label shows whole, beside its field; the fields end before the buttons.
            const QList<QPair<QLabel *, QLineEdit *>> rows{{find.Label1[0], find.txtCriteria},
                                                           {find.Label1[1], find.txtChange}};
            for (const auto &[label, field] : rows) {
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
                QVERIFY2(label->geometry().right() < field->x(), qPrintable(label->text()));
                QVERIFY(field->geometry().right() < find.cmdFind->x());
                QVERIFY(find.rect().contains(label->geometry()));
            }
            QCOMPARE(find.txtChange->x(), find.txtCriteria->x());
        });
    }

    // Each Find Next continues from the control's last hit, also one made
    // before the dialog opened; closing leaves the caret at the hit.
    void findNextContinuesFromTheLastHit()
    {
        ETextBox box;
        box.SetText("b-b-b");
        QCOMPARE(box.FindFirst("b"), 1);
        QList<int> seen;
        withFindDialog(box, [&](frmFind &find) {
            find.txtCriteria->setText("b");
            for (int i = 0; i < 4; ++i) {
                find.cmdFind->click();
                seen << (box.SelLength() ? selStartOf(box) + 1 : 0);
            }
        });
        QCOMPARE(seen, (QList<int>{3, 5, 0, 1}));
        QCOMPARE(box.SelStart(), 0);
        QCOMPARE(box.SelLength(), 0);
        box.txtBody->SetSelLength(1);
        QCOMPARE(box.txtBody->SelColor(), QColor(0, 0, 0));
        QVERIFY(!box.txtBody->SelBold());
    }

    void findNextWithEmptyCriteriaRemovesTheHighlight()
    {
        ETextBox box;
        box.SetText("abc");
        QCOMPARE(box.FindFirst("b"), 2);
        withFindDialog(box, [&](frmFind &find) {
            find.cmdFind->click();
            QCOMPARE(box.SelLength(), 0);
            box.txtBody->SetSelStart(1);
            box.txtBody->SetSelLength(1);
            QCOMPARE(box.txtBody->SelColor(), QColor(0, 0, 0));
        });
    }

    void replaceAndReplaceAll_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("afterReplace");    // Find Next, then Replace
        QTest::addColumn<QString>("afterReplaceAll"); // then Replace All
        QTest::newRow("without case") << "a" << false << "x-A-a" << "x-x-x";
        QTest::newRow("with case") << "A" << true << "a-x-a" << "a-x-a";
        QTest::newRow("empty find box") << "" << false << "a-A-a" << "a-A-a";
    }
    void replaceAndReplaceAll()
    {
        QFETCH(QString, criteria);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, afterReplace);
        QFETCH(QString, afterReplaceAll);
        ETextBox box;
        box.SetText("a-A-a");
        withFindDialog(box, [&](frmFind &find) {
            find.txtCriteria->setText(criteria);
            find.txtChange->setText("x");
            find.chkCaseSensitive->setChecked(caseSensitive);
            find.cmdFind->click();
            find.cmdReplace->click();
            QCOMPARE(box.Text(), afterReplace);
            find.cmdReplaceAll->click();
            QCOMPARE(box.Text(), afterReplaceAll);
        });
    }

    void escapeClosesAndEveryOpeningStartsEmpty()
    {
        ETextBox box;
        rt::DialogScript script;
        script.answerModal([](QDialog &dialog) {
            auto &find = static_cast<frmFind &>(dialog);
            find.txtCriteria->setText("typed");
            find.chkCaseSensitive->setChecked(true);
            QTest::keyClick(&find, Qt::Key_Escape);
        });
        script.answerModal([](QDialog &dialog) {
            auto &find = static_cast<frmFind &>(dialog);
            QVERIFY(find.txtCriteria->text().isEmpty());
            QVERIFY(!find.chkCaseSensitive->isChecked());
            find.cmdExit->click();
        });
        box.ShowFind();
        box.ShowFind();
        QCOMPARE(script.pendingAnswers(), 0);
    }

    void pageReadsAndWritesInItsOrder()
    {
        RecordingControl control;
        ppMain page;
        page.SetSelectedControls({&control});
        page.SelectionChanged();
        QCOMPARE(control.log, (QStringList{"get AllowUserSearch", "get NumericOnly", "get ToolTipText",
                                           "get Locked", "get MaxLength", "get Text", "get Enabled"}));
        QVERIFY(page.chkAllowUserSearch->isChecked());
        QVERIFY(!page.chkNumericOnly->isChecked());
        QCOMPARE(page.txtToolTipText->text(), QStringLiteral("tip"));
        QCOMPARE(page.txtMaxLength->text(), QStringLiteral("12"));
        QCOMPARE(page.txtText->text(), QStringLiteral("body"));
        QVERIFY(!page.chkEnabled->isChecked());

        control.log.clear();
        page.ApplyChanges();
        QCOMPARE(control.log, (QStringList{"let AllowUserSearch", "let NumericOnly", "let ToolTipText",
                                           "let Locked", "let MaxLength", "let Text", "let Enabled"}));
    }

    // The fields before MaxLength are written, the ones after it are not.
    void maxLengthThatIsNoNumberStopsTheApply()
    {
        RecordingControl control;
        ppMain page;
        page.SetSelectedControls({&control});
        page.SelectionChanged();
        page.txtMaxLength->setText("ten");
        control.log.clear();
        try {
            page.ApplyChanges();
            QFAIL("a MaxLength of \"ten\" was applied");
        } catch (const rt::Error &error) {
            QCOMPARE(error.Number(), long(rt::ErrorNumber::TypeMismatch));
        }
        QCOMPARE(control.log,
                 (QStringList{"let AllowUserSearch", "let NumericOnly", "let ToolTipText", "let Locked"}));
    }

    void pageChangesOnlyTheFirstSelectedControl()
    {
        ETextBox first;
        ETextBox second;
        ppMain page;
        page.SetSelectedControls({&first, &second});
        page.SelectionChanged();
        QVERIFY(page.chkEnabled->isChecked());
        QVERIFY(!page.Changed());
        page.chkEnabled->click();
        QTest::keyClicks(page.txtText, " more");
        QVERIFY(page.Changed());
        page.ApplyChanges();
        QVERIFY(!first.Enabled());
        QCOMPARE(first.Text(), QStringLiteral("ETextBox more"));
        QVERIFY(second.Enabled());
        QCOMPARE(second.Text(), QStringLiteral("ETextBox"));
    }

    // The frame offers Apply once a page changed; a failed apply is reported
    // and the frame stays open.
    void pageFrameAppliesAndReportsFailures()
    {
        ETextBox box;
        QScopedPointer<kestrelpad::PropertyPageDialog> frame(
            kestrelpad::PropertyPageDialog::ForTextBox({&box}));
        auto *page = qobject_cast<ppMain *>(frame->Pages().value(0));
        QVERIFY(page);
        QCOMPARE(frame->Pages().value(1)->windowTitle(), QStringLiteral("About Us"));
        QPushButton *apply = frame->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply);
        QVERIFY(!apply->isEnabled());
        page->chkNumericOnly->click();
        QVERIFY(apply->isEnabled());
        apply->click();
        QVERIFY(box.NumericOnly());
        QVERIFY(!apply->isEnabled());

        QTest::keyClicks(page->txtMaxLength, "x");
        rt::DialogScript script;
        script.answerMsgBox(rt::vbOK);
        QVERIFY(!frame->Apply());
        QCOMPARE(script.prompts().size(), 1);
        QVERIFY(apply->isEnabled());
    }

    // Designer asks its extension manager for the control's task menu; its
    // entry opens the property pages on that control.
    void designerTaskMenuOpensThePropertyPages()
    {
        QExtensionManager manager;
        manager.registerExtensions(new kestrelpad::ETextBoxTaskMenuFactory(&manager),
                                   Q_TYPEID(QDesignerTaskMenuExtension));
        ETextBox box;
        QObject other;
        QVERIFY(!qt_extension<QDesignerTaskMenuExtension *>(&manager, &other));
        auto *menu = qt_extension<QDesignerTaskMenuExtension *>(&manager, &box);
        QVERIFY(menu);
        QAction *pages = menu->preferredEditAction();
        QCOMPARE(menu->taskActions(), QList<QAction *>{pages});

        rt::DialogScript script;
        answerPropertyPages(script, [](QDialogButtonBox &buttons, ppMain &page) {
            QCOMPARE(page.txtText->text(), QStringLiteral("ETextBox"));
            QTest::keyClicks(page.txtToolTipText, "from the page");
            buttons.button(QDialogButtonBox::Ok)->click();
        });
        pages->trigger();
        QCOMPARE(script.pendingAnswers(), 0);
        QCOMPARE(box.ToolTipText(), QStringLiteral("from the page"));
    }

    // The property pages on a control placed on a form as Designer hosts it:
    // the plug-in initialised with a core, the control created through the
    // plug-in inside the form, its task menu found through the core's
    // extension manager. Apply and OK write each property once through the
    // form, which records it and marks the form changed, and never recurse.
    void propertyPagesApplyThroughTheDesignerForm()
    {
        designerform::Core core;
        ETextBoxPlugin plugin;
        plugin.initialize(&core);
        designerform::FormWindow form;
        QWidget *control = plugin.createWidget(form.mainContainer());
        auto *box = qobject_cast<ETextBox *>(control);
        QVERIFY(box);
        auto *menu = qt_extension<QDesignerTaskMenuExtension *>(core.extensionManager(), control);
        QVERIFY(menu);

        rt::DialogScript script;
        answerPropertyPages(script, [](QDialogButtonBox &buttons, ppMain &page) {
            QTest::keyClicks(page.txtToolTipText, "tip");
            buttons.button(QDialogButtonBox::Apply)->click();
            page.txtMaxLength->setText(QString());
            QTest::keyClicks(page.txtMaxLength, "40");
            page.chkLocked->click();
            buttons.button(QDialogButtonBox::Ok)->click();
        });
        menu->preferredEditAction()->trigger();
        QCOMPARE(script.pendingAnswers(), 0);

        designerform::Cursor &cursor = form.formCursor();
        QVERIFY(!cursor.runaway);
        QCOMPARE(cursor.deepest, 1);
        const QStringList page = {"AllowUserSearch", "NumericOnly", "ToolTipText", "Locked", "MaxLength", "Text", "Enabled"};
        QCOMPARE(cursor.written, page + page);
        QVERIFY(form.isDirty());
        QCOMPARE(box->ToolTipText(), QStringLiteral("tip"));
        QCOMPARE(box->MaxLength(), 40);
        QVERIFY(box->Locked());
    }
};

QW_TEST_MAIN(TestTextBoxDialogs)
#include "tst_textbox_dialogs.moc"
