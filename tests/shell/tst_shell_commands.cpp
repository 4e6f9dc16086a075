// The main window's connection, window and help commands, the About box and
// the options window, driven offscreen.

#include "editor/IntColorAll.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/HFlexGrid.h"
#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Desktop.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Twips.h"
#include "session_state/ConnectionString.h"
#include "shell/frmAbout.h"
#include "session_state/frmDataLink.h"
#include "shell/frmOptions.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/QwTest.h"
#include "viewers/frmTextOutput.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>

using namespace shelltest;

namespace {

// The colour the box draws the character at a plain-text position in.
QColor colourAt(ctl::RichTextBox *box, const QString &word)
{
    const int at = box->document()->toPlainText().indexOf(word);
    QTextCursor cursor(box->document());
    cursor.setPosition(at + 1);
    return cursor.charFormat().foreground().color();
}

} // namespace

class TestShellCommands : public QObject {
    Q_OBJECT
private slots:
    void init() { resetState(); }

    // The side bar's pop-up names the item by its key; the entry goes from
    // the list and the item from the bar, without a question.
    void deleteConnection()
    {
        saveConnections({{QStringLiteral("Alpha"), QStringLiteral("a")}, {QStringLiteral("Beta"), QStringLiteral("b")}});
        auto window = start();
        rt::DialogScript script;
        window->SetTag(QStringLiteral("mnuDeleteConn"), connectionItem(*window, QStringLiteral("Beta"))->Key());
        window->mnuDeleteConn_Click();
        QCoreApplication::processEvents();
        QCOMPARE(connectionNames(*window), QStringList{QStringLiteral("Alpha")});
        QVERIFY(!modMain::gConns().Item(QStringLiteral("Beta")));
        QCOMPARE(modMain::gConns().Count(), 1);
        // An item that is no longer there changes nothing.
        window->mnuDeleteConn_Click();
        QCOMPARE(modMain::gConns().Count(), 1);
        QVERIFY(script.prompts().isEmpty());
    }

    void viewConnectionString_data()
    {
        QTest::addColumn<QString>("conn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file path and driver in braces")
            << QStringLiteral("Driver={SQLite3};Database=C:\\data\\{x}.db;Pwd=secret;")
            << QStringLiteral("Driver={SQLite3};Database=C:\\data\\{x}.db;Pwd=********;");
        QTest::newRow("password in braces, blanks kept")
            << QStringLiteral("Driver={PostgreSQL Unicode}; Server=h;PWD={se;c}}ret}; Uid=u")
            << QStringLiteral("Driver={PostgreSQL Unicode}; Server=h;PWD=********; Uid=u");
        QTest::newRow("no password") << QStringLiteral("DSN=x;Pwd=;Uid=u") << QStringLiteral("DSN=x;Pwd=;Uid=u");
    }
    void viewConnectionString()
    {
        QFETCH(QString, conn);
        QFETCH(QString, shown);
        saveConnections({{QStringLiteral("Dev"), conn}});
        auto window = start();
        rt::DialogScript script;
        // Nothing named yet: nothing opens.
        window->mnuViewCS_Click();
        QVERIFY(windowsOf<frmTextOutput>(*window).isEmpty());

        window->SetTag(QStringLiteral("mnuViewCS"), QStringLiteral("Dev"));
        window->MenuItem(QStringLiteral("mnuViewCS"))->trigger();
        QCOMPARE(windowsOf<frmTextOutput>(*window).size(), 1);
        frmTextOutput *text = windowsOf<frmTextOutput>(*window).first();
        QCOMPARE(text->windowTitle(), QStringLiteral("Results"));
        QCOMPARE(text->txtResult->Text(), shown);
        QVERIFY(script.prompts().isEmpty());
    }

    void generateConnectionString()
    {
        saveConnections({{QStringLiteral("Dev"), QStringLiteral("x")}});
        auto window = start();
        rt::DialogScript script;
        QString composed;
        script.answerModal([&](QDialog &dialog) {
            auto &link = dynamic_cast<frmDataLink &>(dialog);
            link.cboSource->setCurrentIndex(link.cboSource->findText(QStringLiteral("Driver: SQLite3")));
            link.txtFile->setText(QStringLiteral("/data/a\\b {1}.db"));
            composed = link.ConnectionString();
            link.cmdOK->click();
        });
        script.answerModal([](QDialog &dialog) { dynamic_cast<frmDataLink &>(dialog).cmdCancel->click(); });
        window->MenuItem(QStringLiteral("mnuGenCS"))->trigger();
        window->mnuGenCS_Click();
        const auto shown = windowsOf<frmTextOutput>(*window);
        QCOMPARE(shown.size(), 2);
        QVERIFY2(composed.contains(QStringLiteral("a\\b {1}}")) && composed.contains(QStringLiteral("{SQLite3}")),
                 qPrintable(composed));
        QCOMPARE(shown.at(0)->txtResult->Text(), composed);
        QCOMPARE(shown.at(0)->windowTitle(), QStringLiteral("Connection String"));
        QCOMPARE(shown.at(1)->txtResult->Text(), QString());
        QCOMPARE(shown.at(1)->windowTitle(), QStringLiteral("Connection String"));
        QCOMPARE(modMain::gConns().Count(), 1);
    }

    void sqlAnalyzer()
    {
        QTemporaryDir dir;
        saveConnections({{QStringLiteral("Sample"), qwtest::sqliteConnectionString(qwtest::copySampleDb(dir.path()))}});
        auto window = start();
        rt::DialogScript script;
        window->mnuSQL_Click();
        QVERIFY(window->mdiArea()->subWindowList().isEmpty());
        QVERIFY(script.prompts().isEmpty());

        QVERIFY(window->ConnectTo(connectionItem(*window, QStringLiteral("Sample")), QString()));
        window->mnuSQL_Click();
        const auto windows = window->mdiArea()->subWindowList();
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows.last()->widget()->windowTitle(), QStringLiteral("SQL Analyzer[Sample]"));
        QCOMPARE(window->mdiArea()->activeSubWindow(), windows.last());

        // In the editor F1 is the completion key, not the help.
        rt::DesktopRecorder browser;
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget *typing = QApplication::focusWidget();
        QVERIFY(typing && windows.last()->isAncestorOf(typing));
        QTest::keyClick(typing, Qt::Key_F1);
        QVERIFY(browser.opened().isEmpty());
    }

    void windowArrangement()
    {
        saveConnections({{QStringLiteral("Dev"), QStringLiteral("x")}});
        auto window = start();
        window->setWindowState(Qt::WindowNoState);
        window->resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QList<QMdiSubWindow *> subs;
        for (int i = 0; i < 3; ++i) {
            auto *text = new frmTextOutput;
            subs << window->mdiArea()->addSubWindow(text);
            subs.last()->show();
        }
        const QRect area = window->mdiArea()->viewport()->rect();
        // Tiled: the windows fill the area across and follow each other
        // without a gap along it; `flip` reads columns as rows.
        const auto tiled = [&](bool flip) {
            const auto along = [flip](const QRect &r) { return flip ? QRect(r.y(), r.x(), r.height(), r.width()) : r; };
            const QRect space = along(area);
            int top = 0;
            for (QMdiSubWindow *sub : subs) {
                const QRect g = along(sub->geometry());
                QCOMPARE(g.left(), 0);
                QCOMPARE(g.width(), space.width());
                QCOMPARE(g.top(), top);
                top = g.bottom() + 1;
            }
            QCOMPARE(top, space.height());
        };
        window->MenuItem(QStringLiteral("mnuTileHorizantally"))->trigger();
        tiled(false);
        if (QTest::currentTestFailed())
            return;
        window->MenuItem(QStringLiteral("mnuTileVertically"))->trigger();
        tiled(true);
        if (QTest::currentTestFailed())
            return;

        window->MenuItem(QStringLiteral("mnuCascade"))->trigger();
        QSet<int> lefts, tops;
        for (QMdiSubWindow *sub : subs) {
            lefts << sub->x();
            tops << sub->y();
        }
        QCOMPARE(lefts.size(), 3);
        QCOMPARE(tops.size(), 3);

        for (QMdiSubWindow *sub : subs)
            sub->showMinimized();
        window->MenuItem(QStringLiteral("mnuArrangeIcons"))->trigger();
        for (int i = 0; i < subs.size(); ++i) {
            QCOMPARE(subs.at(i)->geometry().bottom(), area.bottom());
            if (i > 0)
                QCOMPARE(subs.at(i)->x(), subs.at(i - 1)->geometry().right() + 1);
        }
    }

    void aboutBox()
    {
        QCOMPARE(frmAbout::VersionText(1, 0, 5), QStringLiteral("Version 1.0.5"));
        QCOMPARE(frmAbout::VersionText(2, 10, 0), QStringLiteral("Version 2.10.0"));
        saveConnections({{QStringLiteral("Dev"), QStringLiteral("x")}});
        auto window = start();
        rt::DialogScript script;
        script.answerModal([](QDialog &dialog) {
            auto &about = dynamic_cast<frmAbout &>(dialog);
            QCOMPARE(about.windowTitle(), QStringLiteral("About Quarrywell"));
            QCOMPARE(about.size(), rt::TwipsToPixels(QSize(5865, 2925)));
            QCOMPARE(about.minimumSize(), about.maximumSize());
            QCOMPARE(about.lblTitle->text(), QStringLiteral("Quarrywell"));
            QVERIFY2(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$")).match(about.lblVersion->text()).hasMatch(),
                     qPrintable(about.lblVersion->text()));
            QVERIFY(!about.txtLicense->toPlainText().isEmpty());
            QVERIFY(about.txtLicense->isReadOnly());
            QVERIFY(!about.lblCredits->text().isEmpty());
            QCOMPARE(about.picIcon->palette().color(QPalette::Window), QColor(Qt::white));
            QCOMPARE(about.picIcon->height(), rt::TwipsToPixelsY(2655));
            QVERIFY(about.rect().contains(about.cmdOK->geometry()));
            QVERIFY(about.cmdOK->isDefault());
            QCOMPARE(about.focusWidget(), about.cmdOK);
            QVERIFY(about.cmdOK->geometry().left() > about.picIcon->geometry().right());
            // Esc closes the box.
            QTest::keyClick(&about, Qt::Key_Escape);
        });
        window->MenuItem(QStringLiteral("mnuAboutUS"))->trigger();
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(script.prompts().first().className, QStringLiteral("frmAbout"));
    }

    // The options window previews the skin with coloured SQL; editing the
    // sample colours it again and keeps the caret.
    void optionsPreview()
    {
        saveConnections({{QStringLiteral("Dev"), QStringLiteral("x")}});
        auto window = start();
        QVERIFY(!window->MenuItem(QStringLiteral("mnuOptions"))->isVisible());
        rt::DialogScript script;
        script.answerModal([&](QDialog &dialog) {
            auto &options = dynamic_cast<frmOptions &>(dialog);
            QCOMPARE(options.windowTitle(), QStringLiteral("Options"));
            QCOMPARE(options.size(), rt::TwipsToPixels(QSize(8250, 5880)));
            QCOMPARE(options.rtf->Text(), QStringLiteral("--This is a preview\r\nSelect Col1, Col2, Col3\r\nFrom Table1\r\nWhere Col1='123'"));
            const QColor keyword = colourAt(options.rtf, QStringLiteral("Select"));
            const QColor plain = colourAt(options.rtf, QStringLiteral("Table1"));
            const QColor comment = colourAt(options.rtf, QStringLiteral("This"));
            const QColor quoted = colourAt(options.rtf, QStringLiteral("'123'"));
            QCOMPARE(colourAt(options.rtf, QStringLiteral("Where")), keyword);
            QCOMPARE(QSet<QRgb>({keyword.rgb(), plain.rgb(), comment.rgb(), quoted.rgb()}).size(), 4);

            options.rtf->setFocus();
            options.rtf->SetSelStart(options.rtf->Text().indexOf(QStringLiteral("Table1")) + 6);
            QTest::keyClicks(options.rtf, QStringLiteral(" order by Col2"));
            QVERIFY(options.rtf->Text().contains(QStringLiteral("Table1 order by Col2\r\n")));
            QCOMPARE(colourAt(options.rtf, QStringLiteral("order")), keyword);
            QCOMPARE(options.rtf->SelStart(), options.rtf->Text().indexOf(QStringLiteral("Col2\r\n")) + 4);

            QCOMPARE(options.MSHFlexGrid1->Cols(), 10);
            QCOMPARE(options.MSHFlexGrid1->TextMatrix(0, 0), QString());
            QCOMPARE(options.MSHFlexGrid1->TextMatrix(0, 1), QStringLiteral("Col1"));
            QCOMPARE(options.MSHFlexGrid1->TextMatrix(0, 9), QStringLiteral("Col9"));
            QCOMPARE(options.Text1->text(), QStringLiteral("This is a test"));
            QCOMPARE(options.Label1->text(), QStringLiteral("This is a test"));
            QCOMPARE(options.Command1->text(), QStringLiteral("Button"));
            QVERIFY(options.fraPreview->geometry().bottom() < options.tv->geometry().top());

            ctl::ExplorerBarGroup *conns = options.eb->Group(QStringLiteral("CONN"));
            ctl::ExplorerBarGroup *tools = options.eb->Group(QStringLiteral("TB"));
            QVERIFY(conns && tools);
            QCOMPARE(conns->Title(), QStringLiteral("Connections"));
            QCOMPARE(conns->ItemCount(), 3);
            QCOMPARE(conns->ItemAt(2)->Caption(), QStringLiteral("Conn [3]"));
            QCOMPARE(conns->ItemAt(2)->IconIndex(), 7);
            QCOMPARE(tools->ItemCount(), 7);
            QCOMPARE(tools->Item(QStringLiteral("FIND"))->ToolTipText(), QStringLiteral("Search"));
            QCOMPARE(options.eb->Images(), window->ilsIcons);
            // The preview's items do nothing.
            tools->Item(QStringLiteral("CONN"))->click();
            options.reject();
        });
        window->mnuOptions_Click();
        QCOMPARE(script.prompts().size(), 1);
        QCOMPARE(modMain::gConns().Count(), 1);
    }

    // Contents, F1 and the side bar's Help item open the help page beside
    // the program in the browser.
    void helpOpensTheHelpPage()
    {
        saveConnections({{QStringLiteral("Dev"), QStringLiteral("x")}});
        auto window = start();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        rt::DialogScript script;
        rt::DesktopRecorder browser;
        window->MenuItem(QStringLiteral("mnuShowHelp"))->trigger();
        QTest::keyClick(window.get(), Qt::Key_F1);
        window->eb_ItemClick(window->eb->Group(QStringLiteral("TB"))->Item(QStringLiteral("HELP")));
        QCOMPARE(browser.opened().size(), 3);
        for (const QUrl &opened : browser.opened()) {
            QVERIFY(opened.isLocalFile());
            QCOMPARE(QFileInfo(opened.toLocalFile()).fileName(), QStringLiteral("QW.html"));
            QVERIFY(QFileInfo::exists(opened.toLocalFile()));
        }
        QVERIFY(script.prompts().isEmpty());

        // With nothing to show the page, the message says so, not that the
        // page is missing.
        browser.setFailing(true);
        script.answerMsgBox(rt::vbOK);
        window->mnuShowHelp_Click();
        QCOMPARE(script.prompts().size(), 1);
        const rt::Prompt box = script.prompts().first();
        QCOMPARE(box.title, QStringLiteral("Help"));
        QVERIFY2(box.text.contains(QStringLiteral("no program to view it could be started")), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("not found")), qPrintable(box.text));
    }
};

QW_TEST_MAIN(TestShellCommands)
#include "tst_shell_commands.moc"
