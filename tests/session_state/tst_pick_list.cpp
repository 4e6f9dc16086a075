// The pick list as it opens and as it is used: the list coloured as the
// skin colours list views, the dialog centred on the screen also before the
// main window is shown, and the item taken on OK the one the search text
// names, also when the list fills after the text was typed.

#include "frame/modSkin.h"
#include "session_state/frmGetSelection.h"
#include "tests/support/QwTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

class TestPickList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { modSkin::SetSkin(0); }

    void opensCentredWithTheListColours()
    {
        // The main window of a start with a query file: not shown yet.
        QWidget mainWindow;
        mainWindow.setGeometry(0, 0, 640, 480);
        frmGetSelection pick(&mainWindow);
        pick.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pick));
        const QRect screen = pick.screen()->availableGeometry();
        const QPoint off = pick.frameGeometry().center() - screen.center();
        // (Placed before its frame is known: a window frame's width off.)
        QVERIFY2(qAbs(off.x()) <= 16 && qAbs(off.y()) <= 16, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        // Palette 1 of the skin, as list views have it; not a tree's colours.
        QCOMPARE(pick.lvResults->palette().color(QPalette::Base), QColor(130, 160, 110));
        QCOMPARE(pick.lvResults->viewport()->palette().color(QPalette::Base), QColor(130, 160, 110));
    }

    // What is typed and what is taken are the same item, however the list
    // came to be filled; a choice made in the list after typing is the
    // user's own.
    void whatIsTypedIsTaken_data()
    {
        QTest::addColumn<bool>("filledBefore");
        QTest::addColumn<bool>("chosenInTheList");
        QTest::addColumn<QString>("taken");
        QTest::newRow("typed into a full list") << true << false << QStringLiteral("PG");
        QTest::newRow("typed before the list filled") << false << false << QStringLiteral("PG");
        QTest::newRow("clicked after typing") << true << true << QStringLiteral("Lite");
    }
    void whatIsTypedIsTaken()
    {
        QFETCH(bool, filledBefore);
        QFETCH(bool, chosenInTheList);
        QFETCH(QString, taken);
        frmGetSelection pick;
        const auto fill = [&pick] {
            for (const char *name : {"Lite", "PG", "< other >"})
                pick.AddItem(QString::fromLatin1(name));
            // Something else moves the highlight back to the first item.
            pick.lvResults->setCurrentItem(pick.lvResults->topLevelItem(0));
        };
        if (filledBefore)
            fill();
        pick.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pick));
        pick.txtCri->setFocus();
        QTest::keyClicks(pick.txtCri, QStringLiteral("PG"));
        if (filledBefore)
            pick.lvResults->setCurrentItem(pick.lvResults->topLevelItem(0));
        else
            fill();
        if (chosenInTheList) {
            QTreeWidgetItem *lite = pick.lvResults->topLevelItem(0);
            QTest::mouseClick(pick.lvResults->viewport(), Qt::LeftButton, {},
                              pick.lvResults->visualItemRect(lite).center());
        }
        QCOMPARE(pick.txtCri->text(), QStringLiteral("PG"));
        pick.cmdOK->click();
        QVERIFY(!pick.Canceled);
        QCOMPARE(pick.SelectedItem, taken);
    }

    // A name holding line breaks is one row of the list, as tall as any
    // other, its breaks shown as a mark; the search text and OK go by the
    // name as it is.
    void aNameWithLineBreaksIsOneRow()
    {
        frmGetSelection pick;
        const QStringList names{"plain", "line\nbreak", "cr\r\nlf", "sep\u2028arated"};
        for (const QString &name : names)
            pick.AddItem(name);
        pick.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pick));
        ctl::ReportList *list = pick.lvResults;
        const int oneLine = list->visualItemRect(list->topLevelItem(0)).height();
        const QString mark(QChar(0x21B5));
        const QStringList expected{"plain", "line" + mark + "break", "cr" + mark + "lf", "sep" + mark + "arated"};
        for (int i = 0; i < names.size(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            QCOMPARE(list->visualItemRect(item).height(), oneLine);
            const QModelIndex index = list->model()->index(i, 0);
            const auto *delegate = qobject_cast<const QStyledItemDelegate *>(list->itemDelegateForIndex(index));
            QVERIFY(delegate);
            QCOMPARE(delegate->displayText(index.data(), QLocale()), expected[i]);
        }
        pick.txtCri->setFocus();
        QTest::keyClicks(pick.txtCri, QStringLiteral("cr"));
        pick.cmdOK->click();
        QVERIFY(!pick.Canceled);
        QCOMPARE(pick.SelectedItem, QStringLiteral("cr\r\nlf"));
    }
};

QW_TEST_MAIN(TestPickList)
#include "tst_pick_list.moc"
