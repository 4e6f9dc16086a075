#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "tests/support/QwTest.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A small form such as the program's own dialogs: a text box and OK/Cancel.
// OK with an empty name asks first whether to go on.
class NameDialog : public QDialog {
public:
    NameDialog()
    {
        setObjectName(QStringLiteral("frmName"));
        setWindowTitle(QStringLiteral("Name"));
        name = new QLineEdit(this);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(name);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this]() {
            if (name->text().isEmpty()
                && rt::MsgBox(QStringLiteral("No name given. Go on?"), rt::vbYesNo | rt::vbExclamation)
                       == rt::vbNo)
                return;
            accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    void clickOk() { QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton); }

    QLineEdit *name;
    QDialogButtonBox *buttons;
};

const char *const UnscriptedHelper = "--show-unscripted-box";
const char *const RealBoxHelper = "--show-real-box";
const char *const RealInputHelper = "--show-real-input";

// Starts this test program again as one of its helpers, with the arguments;
// on the minimal platform where `minimal` (a real dialog that needs no
// display), else on the test's own.
void startHelper(QProcess &helper, const char *which, const QStringList &arguments, bool minimal)
{
    if (minimal) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
        helper.setProcessEnvironment(env);
    }
    helper.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(which)} + arguments);
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void messageBoxAnswersAndRecords()
    {
        rt::DialogScript script;
        script.answerMsgBox(rt::vbNo).answerMsgBox(rt::vbOK);
        QCOMPARE(rt::MsgBox(QStringLiteral("Overwrite?"), rt::vbYesNo | rt::vbExclamation, QStringLiteral("Save")),
                 int(rt::vbNo));
        QCOMPARE(rt::MsgBox(QStringLiteral("Done.")), int(rt::vbOK));
        QCOMPARE(script.pendingAnswers(), 0);

        const QList<rt::Prompt> prompts = script.prompts();
        QCOMPARE(prompts.size(), 2);
        QCOMPARE(prompts[0].kind, rt::PromptKind::MessageBox);
        QCOMPARE(prompts[0].text, QStringLiteral("Overwrite?"));
        QCOMPARE(prompts[0].title, QStringLiteral("Save"));
        QCOMPARE(prompts[0].buttonSet(), int(rt::vbYesNo));
        QCOMPARE(prompts[0].icon(), int(rt::vbExclamation));
        QCOMPARE(prompts[1].title, QStringLiteral("Quarrywell")); // the application's title
        QCOMPARE(prompts[1].buttonSet(), int(rt::vbOKOnly));
        QCOMPARE(prompts[1].icon(), 0);
    }

    void inputBoxAnswersAndCancels()
    {
        rt::DialogScript script;
        script.answerInputBox(QStringLiteral("Sales")).cancelInputBox();
        QCOMPARE(rt::InputBox(QStringLiteral("Enter the chart title you wish to display:"), QStringLiteral("Title"),
                              QStringLiteral("Old")),
                 QStringLiteral("Sales"));
        QCOMPARE(rt::InputBox(QStringLiteral("Enter the token you wish to break on."), QStringLiteral("Line feed break")),
                 QString());
        const QList<rt::Prompt> asked = script.prompts(rt::PromptKind::InputBox);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].defaultText, QStringLiteral("Old"));
        QCOMPARE(asked[1].title, QStringLiteral("Line feed break"));
    }

    void fileDialogs()
    {
        rt::DialogScript script;
        script.answerSave(QStringLiteral("/tmp/result")).answerSave(QStringLiteral("/tmp/page.htm")).answerSave({});
        script.answerOpen(QStringLiteral("/tmp/q.sql"));

        rt::FileDialogOptions save;
        save.title = QStringLiteral("Save CSV File");
        save.filter = QStringLiteral("Comma Seperated File [*.csv]|*.csv|HTML File [*.htm]|*.htm");
        save.defaultExt = QStringLiteral("CSV");
        QCOMPARE(rt::ShowSave(save), QStringLiteral("/tmp/result.CSV"));
        QCOMPARE(rt::ShowSave(save), QStringLiteral("/tmp/page.htm"));
        QCOMPARE(rt::ShowSave(save), QString());

        rt::FileDialogOptions open;
        open.title = QStringLiteral("Open Query File");
        QCOMPARE(rt::ShowOpen(open), QStringLiteral("/tmp/q.sql"));

        QCOMPARE(script.prompts(rt::PromptKind::SaveFile).size(), 3);
        QCOMPARE(script.prompts(rt::PromptKind::SaveFile)[0].filter, save.filter);
        QCOMPARE(script.prompts(rt::PromptKind::OpenFile)[0].title, QStringLiteral("Open Query File"));
    }

    void printerDialogPrintsToPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        rt::DialogScript script;
        script.answerPrint(pdf).answerPrint({});

        QPrinter printer;
        printer.setPageOrientation(QPageLayout::Landscape);
        QVERIFY(rt::ShowPrinter(printer, QStringLiteral("Print")));
        {
            QPainter painter(&printer);
            painter.drawText(100, 100, QStringLiteral("chart"));
        }
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(!rt::ShowPrinter(printer));

        const QList<rt::Prompt> asked = script.prompts(rt::PromptKind::Print);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].title, QStringLiteral("Print"));
        QVERIFY(asked[0].landscape);
    }

    void modalWindowIsFilledOnScreen()
    {
        rt::DialogScript script;
        NameDialog dialog;
        bool wasVisible = false;
        script.answerModal([&wasVisible](QDialog &shown) {
            auto &form = static_cast<NameDialog &>(shown);
            wasVisible = form.isVisible();
            QTest::keyClicks(form.name, QStringLiteral("orders"));
            form.clickOk();
        });
        QCOMPARE(rt::ShowModal(dialog), int(QDialog::Accepted));
        QVERIFY(wasVisible);
        QCOMPARE(dialog.name->text(), QStringLiteral("orders"));
        QCOMPARE(script.prompts()[0].kind, rt::PromptKind::Modal);
        QCOMPARE(script.prompts()[0].objectName, QStringLiteral("frmName"));
        QCOMPARE(script.prompts()[0].text, QStringLiteral("Name"));
    }

    // A scripted pop-up menu runs the item chosen, or nothing when closed.
    void popupMenuRunsTheChosenItem()
    {
        QMenu menu(QStringLiteral("Edit"));
        menu.setObjectName(QStringLiteral("mnuEdit"));
        QStringList ran;
        for (const char *name : {"mnuCopy", "mnuPaste"}) {
            QAction *item = menu.addAction(QString::fromLatin1(name));
            item->setObjectName(QString::fromLatin1(name));
            connect(item, &QAction::triggered, this, [&ran, item] { ran << item->objectName(); });
        }
        rt::DialogScript script;
        script.answerPopupMenu(QStringLiteral("mnuPaste")).answerPopupMenu(QString());
        rt::PopupMenu(menu, QPoint(10, 10));
        menu.actions().constFirst()->setEnabled(false);
        rt::PopupMenu(menu, QPoint(10, 10));
        QCOMPARE(ran, QStringList{QStringLiteral("mnuPaste")});
        // The test sees which items the user could have chosen.
        QCOMPARE(script.prompts()[0].enabledItems, (QStringList{"mnuCopy", "mnuPaste"}));
        QCOMPARE(script.prompts()[1].enabledItems, QStringList{"mnuPaste"});
        QCOMPARE(script.prompts(rt::PromptKind::PopupMenu).size(), 2);
        QCOMPARE(script.prompts()[0].objectName, QStringLiteral("mnuEdit"));
        QCOMPARE(script.prompts()[0].text, QStringLiteral("Edit"));
    }

    void promptsInsideAModalWindowTakeTheNextAnswers()
    {
        rt::DialogScript script;
        NameDialog dialog;
        script.answerModal([](QDialog &shown) {
            auto &form = static_cast<NameDialog &>(shown);
            form.clickOk(); // empty name: asks, and No keeps the window open
            QVERIFY(form.isVisible());
            form.clickOk(); // asks again; Yes closes it
        });
        script.answerMsgBox(rt::vbNo).answerMsgBox(rt::vbYes);
        QCOMPARE(rt::ShowModal(dialog), int(QDialog::Accepted));
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox).size(), 2);
        QCOMPARE(script.prompts(rt::PromptKind::MessageBox)[0].text, QStringLiteral("No name given. Go on?"));
    }

    void rejectedModalWindow()
    {
        rt::DialogScript script;
        NameDialog dialog;
        script.answerModal([](QDialog &shown) { shown.reject(); });
        QCOMPARE(rt::ShowModal(dialog), int(QDialog::Rejected));
    }

    void scriptsNest()
    {
        rt::DialogScript outer;
        outer.answerMsgBox(rt::vbRetry);
        {
            rt::DialogScript inner;
            inner.answerMsgBox(rt::vbCancel);
            QCOMPARE(rt::MsgBox(QStringLiteral("inner"), rt::vbRetryCancel), int(rt::vbCancel));
            QCOMPARE(rt::DialogScript::active(), &inner);
        }
        QCOMPARE(rt::DialogScript::active(), &outer);
        QCOMPARE(rt::MsgBox(QStringLiteral("outer"), rt::vbRetryCancel), int(rt::vbRetry));
        QCOMPARE(outer.prompts().size(), 1);
    }

    // Real message boxes, answered by pressing their buttons, on a platform
    // where a window can be shown without a script.
    void realMessageBox_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes") << int(rt::vbYesNo | rt::vbExclamation) << "Yes" << int(rt::vbYes);
        QTest::newRow("no") << int(rt::vbYesNo) << "No" << int(rt::vbNo);
        QTest::newRow("cancel of three") << int(rt::vbYesNoCancel) << "Cancel" << int(rt::vbCancel);
        QTest::newRow("escape cancels") << int(rt::vbOKCancel) << "escape" << int(rt::vbCancel);
        QTest::newRow("escape on OK only") << int(rt::vbOKOnly | rt::vbInformation) << "escape" << int(rt::vbOK);
        QTest::newRow("enter takes first") << int(rt::vbYesNo) << "enter" << int(rt::vbYes);
        QTest::newRow("enter takes second default") << int(rt::vbYesNo | rt::vbDefaultButton2) << "enter"
                                                    << int(rt::vbNo);
        QTest::newRow("retry") << int(rt::vbAbortRetryIgnore) << "Retry" << int(rt::vbRetry);
        QTest::newRow("ignore") << int(rt::vbAbortRetryIgnore) << "Ignore" << int(rt::vbIgnore);
    }
    void realMessageBox()
    {
        QFETCH(int, buttons);
        QFETCH(QString, press);
        QFETCH(int, expected);
        QProcess helper;
        startHelper(helper, RealBoxHelper, {QString::number(buttons), press}, true);
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitCode(), 0);
        const QStringList out = QString::fromUtf8(helper.readAllStandardOutput()).trimmed().split(QLatin1Char('|'));
        QCOMPARE(out.value(0), QString::number(expected));
        QCOMPARE(out.value(1), QCoreApplication::applicationName()); // the default caption
        // The prompt shows as written, markup and all.
        QCOMPARE(out.value(2), QStringLiteral("Real <b>error</b> near '<i>' & more"));
    }

    void realInputBox_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("expected");
        QTest::newRow("enter keeps the default") << "enter" << "[Old]";
        QTest::newRow("typed text") << "type" << "[Old plus]";
        QTest::newRow("escape cancels") << "escape" << "[]";
    }
    void realInputBox()
    {
        QFETCH(QString, press);
        QFETCH(QString, expected);
        QProcess helper;
        startHelper(helper, RealInputHelper, {press}, true);
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(helper.readAllStandardOutput()).trimmed(), expected);
    }

    void unansweredPromptsEndTheProgram_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no script") << "none" << "Unscripted message box \"Unexpected\"";
        QTest::newRow("script used up") << "empty" << "Unscripted message box \"Unexpected\"";
        QTest::newRow("wrong kind") << "input" << "The script expected a input box";
    }
    void unansweredPromptsEndTheProgram()
    {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        QProcess helper;
        startHelper(helper, UnscriptedHelper, {mode}, false);
        QVERIFY(helper.waitForFinished(60000));
        QVERIFY(helper.exitStatus() == QProcess::CrashExit || helper.exitCode() != 0);
        QVERIFY2(helper.readAllStandardError().contains(message.toUtf8()), qPrintable(message));
    }
};

// Shows a message box the way a faulty test would: without an answer for it.
static int showUnscriptedBox(const QString &mode)
{
    std::optional<rt::DialogScript> script;
    if (mode != QLatin1String("none"))
        script.emplace();
    if (mode == QLatin1String("input"))
        script->answerInputBox(QStringLiteral("x"));
    rt::MsgBox(QStringLiteral("Unexpected"), rt::vbOKOnly);
    return 0;
}

// Shows a real message box and presses one of its buttons, or a key.
static int showRealBox(int buttons, const QString &press)
{
    QString caption;
    QString shown;
    QTimer::singleShot(0, [&]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            qFatal("no message box is showing");
        caption = box->windowTitle();
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            shown = qwtest::shownText(label);
        if (press == QLatin1String("escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (press == QLatin1String("enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            const QMap<QString, QMessageBox::StandardButton> named = {
                {QStringLiteral("Ok"), QMessageBox::Ok},       {QStringLiteral("Cancel"), QMessageBox::Cancel},
                {QStringLiteral("Yes"), QMessageBox::Yes},     {QStringLiteral("No"), QMessageBox::No},
                {QStringLiteral("Abort"), QMessageBox::Abort}, {QStringLiteral("Retry"), QMessageBox::Retry},
                {QStringLiteral("Ignore"), QMessageBox::Ignore}};
            QAbstractButton *button = box->button(named.value(press, QMessageBox::NoButton));
            if (!button)
                qFatal("the box has no %s button", qPrintable(press));
            button->click();
        }
    });
    const int result = rt::MsgBox(QStringLiteral("Real <b>error</b> near '<i>' & more"), buttons);
    printf("%d|%s|%s\n", result, qPrintable(caption), qPrintable(shown));
    return 0;
}

// Shows a real input box with the default "Old" and answers it.
static int showRealInput(const QString &press)
{
    QTimer::singleShot(0, [&]() {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            qFatal("no input box is showing");
        QWidget *focus = QApplication::focusWidget();
        if (press == QLatin1String("type")) {
            QTest::keyClick(focus, Qt::Key_End);
            QTest::keyClicks(focus, QStringLiteral(" plus"));
        }
        QTest::keyClick(focus ? focus : box, press == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
    });
    const QString text = rt::InputBox(QStringLiteral("Name?"), QStringLiteral("Title"), QStringLiteral("Old"));
    printf("[%s]\n", qPrintable(text));
    return 0;
}

int main(int argc, char **argv)
{
    qwtest::Environment environment;
    QApplication app(argc, argv);
    qwtest::configureApplication();
    if (argc == 3 && qstrcmp(argv[1], UnscriptedHelper) == 0)
        return showUnscriptedBox(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], RealInputHelper) == 0)
        return showRealInput(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], RealBoxHelper) == 0)
        return showRealBox(atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestDialogs tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_dialogs.moc"
