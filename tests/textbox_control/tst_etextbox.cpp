#include "platform/controls/RichTextBox.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"
#include "textbox_control/ETextBox.h"
#include "textbox_control/frmFind.h"

#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>

namespace {
const QColor Blue(0, 0, 255);
const QColor Black(0, 0, 0);

// The colour and boldness of the one character at a 0-based position.
struct Look {
    QColor color;
    bool bold;
};

Look lookAt(ETextBox &box, int position)
{
    const long long start = box.txtBody->SelStart();
    const long long length = box.txtBody->SelLength();
    box.txtBody->SetSelStart(position);
    box.txtBody->SetSelLength(1);
    const Look look{box.txtBody->SelColor(), box.txtBody->SelBold()};
    box.txtBody->SetSelStart(start);
    box.txtBody->SetSelLength(length);
    return look;
}

// Types each character as a key press carrying it, letters outside ASCII too.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

long expectError(const std::function<void()> &step)
{
    try {
        step();
    } catch (const rt::Error &error) {
        return error.Number();
    }
    return 0;
}
} // namespace

class TestETextBox : public QObject {
    Q_OBJECT
private slots:
    void newControlShowsItsName()
    {
        ETextBox box;
        box.resize(200, 80);
        box.show();
        QCOMPARE(box.Text(), QStringLiteral("ETextBox"));
        QCOMPARE(box.txtBody->geometry(), box.contentsRect());
        QVERIFY(box.txtBody->isVisible());
    }

    // A hit is selected in blue bold; the previous hit loses its highlight;
    // running past the last hit finds nothing once, then starts over.
    void findFirstAndNextWalkTheHits()
    {
        ETextBox box;
        box.SetText("abcb");
        QCOMPARE(box.FindFirst("b"), 2);
        QCOMPARE(box.SelStart(), 1);
        QCOMPARE(box.SelLength(), 1);
        QCOMPARE(lookAt(box, 1).color, Blue);
        QVERIFY(lookAt(box, 1).bold);

        QCOMPARE(box.FindNext("b"), 4);
        QCOMPARE(box.SelStart(), 3);
        QCOMPARE(lookAt(box, 1).color, Black);
        QVERIFY(!lookAt(box, 1).bold);
        QCOMPARE(lookAt(box, 3).color, Blue);

        QCOMPARE(box.FindNext("b"), 0);
        QCOMPARE(box.SelLength(), 0);
        QCOMPARE(lookAt(box, 3).color, Black);
        QCOMPARE(box.FindNext("b"), 2);
    }

    void searchRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QList<int>>("hits"); // FindFirst, then FindNext until 0
        QTest::newRow("overlapping") << "aaa" << "aa" << false << QList<int>{1, 2, 0};
        QTest::newRow("without case") << "abc" << "B" << false << QList<int>{2, 0};
        QTest::newRow("with case") << "abc" << "B" << true << QList<int>{0};
        QTest::newRow("empty criteria") << "abc" << "" << false << QList<int>{0};
        QTest::newRow("after a line break") << "ab\r\ncb" << "b" << false << QList<int>{2, 6, 0};
    }
    void searchRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, criteria);
        QFETCH(bool, caseSensitive);
        QFETCH(QList<int>, hits);
        ETextBox box;
        box.SetText(text);
        QList<int> found{box.FindFirst(criteria, caseSensitive)};
        while (found.last() != 0)
            found << box.FindNext(criteria, caseSensitive);
        QCOMPARE(found, hits);
    }

    void emptyCriteriaResetsTheLastHit()
    {
        ETextBox box;
        box.SetText("abcb");
        QCOMPARE(box.FindFirst("b"), 2);
        QCOMPARE(box.FindNext(""), 0);
        QCOMPARE(box.FindNext("b"), 2);
    }

    void everySearchClearsAllColouring()
    {
        ETextBox box;
        box.SetText("abcdef");
        box.SetSelStart(3);
        box.SetSelLength(2);
        box.SetSelColor(0x0000FF, true);
        QCOMPARE(lookAt(box, 3).color, QColor(255, 0, 0));
        QVERIFY(lookAt(box, 3).bold);
        QCOMPARE(box.FindFirst("zz"), 0);
        QCOMPARE(lookAt(box, 3).color, Black);
        QVERIFY(!lookAt(box, 4).bold);
    }

    void resetDefaultsKeepsTheCaretAtTheHit()
    {
        ETextBox box;
        box.SetText("xxabxx");
        QCOMPARE(box.FindFirst("ab"), 3);
        box.ResetDefaults();
        QCOMPARE(box.SelStart(), 2);
        QCOMPARE(box.SelLength(), 0);
        QCOMPARE(lookAt(box, 2).color, Black);
        QVERIFY(!lookAt(box, 2).bold);
    }

    void replaceSelected()
    {
        ETextBox box;
        box.SetText("abc");
        box.ReplaceSelected("X");
        QCOMPARE(box.Text(), QStringLiteral("abc"));
        box.SetSelStart(1);
        box.SetSelLength(1);
        box.ReplaceSelected("X");
        QCOMPARE(box.Text(), QStringLiteral("aXc"));
    }

    void replaceString_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("expected");
        QTest::newRow("without case") << "A" << false << "b-b";
        QTest::newRow("with case") << "A" << true << "a-a";
        QTest::newRow("empty find") << "" << false << "a-a";
    }
    void replaceString()
    {
        QFETCH(QString, find);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, expected);
        ETextBox box;
        box.SetText("unrelated");
        box.ReplaceString("a-a", find, "b", caseSensitive);
        QCOMPARE(box.Text(), expected);
    }

    void numericOnlyKeepsTheCharactersOfNumbers_data()
    {
        QTest::addColumn<bool>("numericOnly");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number characters") << true << "1-2.5+" << "1-2.5+";
        QTest::newRow("letters, comma, slash, blank") << true << "1a,/ 2" << "12";
        QTest::newRow("above 126") << true << QString::fromUtf8("7é") << QString::fromUtf8("7é");
        QTest::newRow("filter off") << false << "1a, b" << "1a, b";
    }
    void numericOnlyKeepsTheCharactersOfNumbers()
    {
        QFETCH(bool, numericOnly);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        ETextBox box;
        box.SetText("");
        box.SetNumericOnly(numericOnly);
        type(box.txtBody, typed);
        QCOMPARE(box.Text(), expected);
    }

    void numericOnlyLeavesEditingKeys()
    {
        ETextBox box;
        box.SetText("");
        box.SetNumericOnly(true);
        QTest::keyClicks(box.txtBody, "123");
        QTest::keyClick(box.txtBody, Qt::Key_Backspace);
        QTest::keyClick(box.txtBody, Qt::Key_Escape);
        QCOMPARE(box.Text(), QStringLiteral("12"));

        QGuiApplication::clipboard()->setText("x9");
        QTest::keyClick(box.txtBody, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.Text(), QStringLiteral("12x9"));
        box.SetSelStart(0);
        box.SetSelLength(2);
        QTest::keyClick(box.txtBody, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box.Text(), QStringLiteral("x9"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12"));
    }

    // The host gets copies: what it sees of a dropped key is 0, and what it
    // does with the code cannot keep a character out of the text.
    void hostSeesCopiesOfTheKeys()
    {
        ETextBox box;
        box.SetText("");
        box.SetNumericOnly(true);
        QSignalSpy presses(&box, &ETextBox::KeyPress);
        QSignalSpy downs(&box, &ETextBox::KeyDown);
        QTest::keyClicks(box.txtBody, "a5");
        QCOMPARE(presses.size(), 2);
        QCOMPARE(presses[0][0].toInt(), 0);
        QCOMPARE(presses[1][0].toInt(), int('5'));
        QCOMPARE(downs[1][0].toInt(), int('5'));
        QCOMPARE(box.Text(), QStringLiteral("5"));
    }

    void ctrlASelectsEverything_data()
    {
        QTest::addColumn<bool>("numericOnly");
        QTest::newRow("filter off") << false;
        QTest::newRow("filter on") << true;
    }
    void ctrlASelectsEverything()
    {
        QFETCH(bool, numericOnly);
        ETextBox box;
        box.SetText("12\r\n34");
        box.SetNumericOnly(numericOnly);
        box.SetSelStart(2);
        QTest::keyClick(box.txtBody, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box.SelStart(), 0);
        QCOMPARE(box.SelLength(), 6);
        QCOMPARE(box.Text(), QStringLiteral("12\r\n34"));
    }

    void f3OpensTheFindDialogOnlyWhenAllowed()
    {
        ETextBox box;
        QStringList order;
        connect(&box, &ETextBox::KeyUp, this, [&order](int keyCode, int) {
            if (keyCode == 114)
                order << "KeyUp";
        });
        QTest::keyClick(box.txtBody, Qt::Key_F3);
        QCOMPARE(order, QStringList{"KeyUp"});

        order.clear();
        box.SetAllowUserSearch(true);
        rt::DialogScript script;
        script.answerModal([&order, &box](QDialog &dialog) {
            auto *find = qobject_cast<kestrelpad::frmFind *>(&dialog);
            QVERIFY(find);
            QCOMPARE(find->TB.data(), &box);
            order << "dialog";
            find->cmdExit->click();
        });
        QTest::keyClick(box.txtBody, Qt::Key_F3);
        QCOMPARE(order, (QStringList{"dialog", "KeyUp"}));
        QCOMPARE(script.pendingAnswers(), 0);
    }

    void scrollBarsOnlyAtDesignTime()
    {
        ETextBox box;
        QCOMPARE(expectError([&] { (void)box.ScrollBars(); }), 393L);
        QCOMPARE(expectError([&] { box.SetScrollBars(true); }), 382L);
        box.SetUserMode(false);
        box.SetScrollBars(false);
        QVERIFY(!box.ScrollBars());
        box.SetScrollBars(true);
        QVERIFY(box.ScrollBars());
    }

    void selTextIsAStoredString()
    {
        ETextBox box;
        box.SetText("abcdef");
        box.SetSelStart(1);
        box.SetSelLength(2);
        box.SetSelText("something else");
        QCOMPARE(box.SelText(), QStringLiteral("something else"));
        QCOMPARE(box.Text(), QStringLiteral("abcdef"));
        QCOMPARE(box.SelStart(), 1);
        QCOMPARE(box.SelLength(), 2);
    }

    // Every property a host sets is reported under its own name.
    void settingAPropertyReportsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("BackColor") << "BackColor" << QVariant(QColor(Qt::yellow));
        QTest::newRow("Enabled") << "Enabled" << QVariant(false);
        QTest::newRow("Font") << "Font" << QVariant(QFont("Monospace", 14));
        QTest::newRow("BorderStyle") << "BorderStyle" << QVariant(0);
        QTest::newRow("Text") << "Text" << QVariant("hello");
        QTest::newRow("MaxLength") << "MaxLength" << QVariant(12);
        QTest::newRow("Locked") << "Locked" << QVariant(true);
        QTest::newRow("ToolTipText") << "ToolTipText" << QVariant("tip");
        QTest::newRow("NumericOnly") << "NumericOnly" << QVariant(true);
        QTest::newRow("SelStart") << "SelStart" << QVariant(3);
        QTest::newRow("SelText") << "SelText" << QVariant("kept");
        QTest::newRow("AllowUserSearch") << "AllowUserSearch" << QVariant(true);
        QTest::newRow("BackStyle") << "BackStyle" << QVariant(1);
        QTest::newRow("SelLength") << "SelLength" << QVariant(2);
    }
    void settingAPropertyReportsIt()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        ETextBox box;
        box.SetText("0123456789");
        QSignalSpy changed(&box, &ETextBox::PropertyChanged);
        QVERIFY(box.setProperty(name.toLatin1(), value));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toString(), name);
        QCOMPARE(box.property(name.toLatin1()), value);
    }

    void invalidValuesRaiseErrors()
    {
        ETextBox box;
        QCOMPARE(expectError([&] { box.SetBackStyle(2); }), 380L);
        QCOMPARE(expectError([&] { box.SetSelColor(QVariant("not a colour")); }), 380L);
        QCOMPARE(box.BackStyle(), 0);
    }

    void changeFollowsTheText()
    {
        ETextBox box;
        QSignalSpy changes(&box, &ETextBox::Change);
        box.SetText("x");
        QCOMPARE(changes.size(), 1);
        QTest::keyClicks(box.txtBody, "y");
        QCOMPARE(changes.size(), 2);
    }
};

QW_TEST_MAIN(TestETextBox)
#include "tst_etextbox.moc"
