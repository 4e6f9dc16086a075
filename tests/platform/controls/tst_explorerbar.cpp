#include "platform/controls/Animation.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ExplorerBar.h"
#include "platform/controls/ImageList.h"
#include "tests/support/QwTest.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include "platform/runtime/Error.h"
#include <QPainter>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

namespace {
QIcon solid(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}
} // namespace

class TestBarControls : public QObject {
    Q_OBJECT
private slots:
    void imageListByPositionAndKey()
    {
        ctl::ImageList list;
        QCOMPARE(list.Add(solid(Qt::red), QStringLiteral("red")), 0);
        QCOMPARE(list.Add(solid(Qt::blue)), 1);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.IndexOf(QStringLiteral("red")), 0);
        QCOMPARE(list.IndexOf(QStringLiteral("RED")), -1);
        QCOMPARE(list.IndexOf(QString()), -1);
        QVERIFY(!list.Image(1).isNull());
        QVERIFY(list.Image(2).isNull());
        QVERIFY(list.Image(-1).isNull());
    }

    void explorerBarGroupsItemsAndClicks()
    {
        ctl::ImageList icons;
        icons.Add(solid(Qt::red));
        icons.Add(solid(Qt::green));
        ctl::ExplorerBar bar;
        bar.SetImageList(&icons);
        bar.resize(220, 400);
        ctl::ExplorerBarGroup *conn = bar.AddGroup(QStringLiteral("CONN"), QStringLiteral("Connections"));
        ctl::ExplorerBarGroup *tools = bar.AddGroup(QStringLiteral("TB"), QStringLiteral("Tool Bar"));
        ctl::ExplorerBarItem *a = conn->AddItem(QString(), QStringLiteral("Alpha"), 1);
        ctl::ExplorerBarItem *b = conn->AddItem(QString(), QStringLiteral("Beta"), 0);
        ctl::ExplorerBarItem *help = tools->AddItem(QStringLiteral("HELP"), QStringLiteral("Help"), 0);
        help->SetToolTipText(QStringLiteral("Help"));
        a->SetTag(QStringLiteral("CONN"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        QCOMPARE(bar.GroupCount(), 2);
        QCOMPARE(bar.GroupAt(1), tools);
        QCOMPARE(bar.Group(QStringLiteral("CONN")), conn);
        QVERIFY(a->Key().startsWith(QStringLiteral("C:")));
        QVERIFY(b->Key().startsWith(QStringLiteral("C:")));
        QVERIFY(a->Key() != b->Key());
        QCOMPARE(conn->Item(b->Key()), b);
        QCOMPARE(tools->Item(QStringLiteral("HELP")), help);
        QCOMPARE(conn->ItemAt(0)->Caption(), QStringLiteral("Alpha"));
        QCOMPARE(a->IconIndex(), 1);
        QCOMPARE(a->icon().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::green));

        QSignalSpy clicks(&bar, &ctl::ExplorerBar::ItemClick);
        QSignalSpy rightClicks(&bar, &ctl::ExplorerBar::ItemRightClick);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).value<ctl::ExplorerBarItem *>(), b);
        QTest::mouseClick(help, Qt::RightButton);
        QTRY_COMPARE(rightClicks.count(), 1);
        QCOMPARE(rightClicks.at(0).at(0).value<ctl::ExplorerBarItem *>(), help);
        QCOMPARE(clicks.count(), 1);

        conn->RemoveItem(a);
        QCOMPARE(conn->ItemCount(), 1);
        QVERIFY(!conn->Item(a->Key()));
        // Keys stay unique after a removal.
        ctl::ExplorerBarItem *c = conn->AddItem(QString(), QStringLiteral("Gamma"), 0);
        QVERIFY(c->Key() != b->Key());
        bar.RemoveGroup(QStringLiteral("TB"));
        QCOMPARE(bar.GroupCount(), 1);
    }

    // Text lines: one widget however many, below the items, in order, each
    // painted in the group's item colour.
    void explorerBarLines()
    {
        ctl::ExplorerBar bar;
        bar.resize(240, 300);
        ctl::ExplorerBarGroup *log = bar.AddGroup(QStringLiteral("LOG"), QStringLiteral("Log"));
        log->AddItem(QStringLiteral("K"), QStringLiteral("an item"));
        const QList<QWidget *> before = log->findChildren<QWidget *>();
        log->SetColors(Qt::black, Qt::blue, Qt::gray, Qt::white, QColor(0, 128, 0));
        for (int i = 0; i < 2000; ++i)
            log->AddLine(QStringLiteral("line %1").arg(i));
        QCOMPARE(log->findChildren<QWidget *>().size(), before.size() + 1);
        QCOMPARE(log->ItemCount(), 1);
        QCOMPARE(log->LineCount(), 2000);
        QCOMPARE(log->Line(0), QStringLiteral("line 0"));
        QCOMPARE(log->Line(1999), QStringLiteral("line 1999"));
        QCOMPARE(log->Line(2000), QString());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        ctl::ExplorerBarLines *lines = log->Lines();
        QVERIFY(lines->y() > log->ItemAt(0)->y()); // the items stand above
        QTRY_VERIFY(lines->height() >= 2000 * 10); // every line has room: the bar scrolls to them
        const int lineHeight = lines->height() / 2000;
        QCOMPARE(lines->LineAt(QPoint(5, lineHeight * 7 + 1)), 7);
        QCOMPARE(lines->LineAt(QPoint(5, lines->height() + 1)), -1);

        // The first line is drawn in the items' text colour.
        const QImage shot = lines->grab(QRect(0, 0, lines->width(), lineHeight)).toImage();
        bool dark = false;
        for (int x = 0; x < shot.width() && !dark; ++x)
            for (int y = 0; y < shot.height() && !dark; ++y)
                dark = qGray(shot.pixel(x, y)) < 60;
        QVERIFY(dark);
    }

    // The lines are as wide as the widest of them, however often a line
    // repeats, and again after the font changes.
    void linesAreAsWideAsTheWidest()
    {
        ctl::ExplorerBar bar;
        ctl::ExplorerBarGroup *log = bar.AddGroup(QStringLiteral("LOG"), QStringLiteral("Log"));
        const QString shortLine = QStringLiteral("1 record have been affected");
        const QString longLine = QStringLiteral("INSERT INTO a_rather_long_table_name VALUES (1)");
        log->AddLine(shortLine);
        log->AddLine(longLine);
        log->AddLine(longLine);
        ctl::ExplorerBarLines *lines = log->Lines();
        QVERIFY(lines->sizeHint().width() >= lines->fontMetrics().horizontalAdvance(longLine));

        // A log of one line many times over.
        ctl::ExplorerBarGroup *same = bar.AddGroup(QStringLiteral("SAME"), QStringLiteral("Same"));
        for (int i = 0; i < 3; ++i)
            same->AddLine(longLine);
        lines = same->Lines();
        const int widest = lines->fontMetrics().horizontalAdvance(longLine);
        QVERIFY(lines->sizeHint().width() >= widest);
        QVERIFY(lines->sizeHint().width() < widest + 40);

        QFont bigger = lines->font();
        bigger.setPointSize(bigger.pointSize() * 3);
        lines->setFont(bigger);
        const int widestNow = QFontMetrics(bigger).horizontalAdvance(longLine);
        QVERIFY(widestNow > widest + 40);
        QVERIFY(lines->sizeHint().width() >= widestNow);
    }

    // Keys are unique in the bar: a second group or item with a key already
    // there is refused as a collection refuses it (a second update notice
    // must not add a second group).
    void duplicateKeysAreRefused()
    {
        ctl::ExplorerBar bar;
        ctl::ExplorerBarGroup *conn = bar.AddGroup(QStringLiteral("CONN"), QStringLiteral("Connections"));
        ctl::ExplorerBarGroup *tools = bar.AddGroup(QStringLiteral("TB"), QStringLiteral("Tool Bar"));
        tools->AddItem(QStringLiteral("HELP"), QStringLiteral("Help"));
        const auto refused = [](const std::function<void()> &add) {
            try {
                add();
            } catch (const rt::Error &e) {
                return e.Number() == rt::ErrorNumber::KeyAlreadyAssociated;
            }
            return false;
        };
        QVERIFY(refused([&] { bar.AddGroup(QStringLiteral("CONN"), QStringLiteral("Again")); }));
        QVERIFY(refused([&] { conn->AddItem(QStringLiteral("HELP"), QStringLiteral("Again")); }));
        QCOMPARE(bar.GroupCount(), 2);
        QCOMPARE(conn->ItemCount(), 0);
        // A generated key steps over one that a caller gave.
        conn->AddItem(QStringLiteral("C:1"), QStringLiteral("Given"));
        QCOMPARE(conn->AddItem(QString(), QStringLiteral("Generated"))->Key(), QStringLiteral("C:2"));
        // A removed group's key is free again.
        bar.RemoveGroup(QStringLiteral("TB"));
        QVERIFY(bar.AddGroup(QStringLiteral("TB"), QStringLiteral("Tool Bar")));
    }

    // The right click is reported once the item's mouse handler has
    // returned, so a receiver may remove the item while its own pop-up menu
    // runs (Delete Connection from a connection's menu).
    void itemRemovedFromItsOwnRightClick()
    {
        ctl::ExplorerBar bar;
        bar.resize(220, 300);
        ctl::ExplorerBarGroup *conn = bar.AddGroup(QStringLiteral("CONN"), QStringLiteral("Connections"));
        QPointer<ctl::ExplorerBarItem> item = conn->AddItem(QString(), QStringLiteral("Alpha"));
        ctl::ExplorerBarItem *other = conn->AddItem(QString(), QStringLiteral("Beta"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        int handled = 0;
        connect(&bar, &ctl::ExplorerBar::ItemRightClick, &bar, [&](ctl::ExplorerBarItem *clicked) {
            ++handled;
            // What the pop-up menu's loop does: the command removes the item
            // and the loop deletes it before the menu returns.
            QEventLoop menu;
            QTimer::singleShot(0, &menu, [&] { conn->RemoveItem(clicked); });
            QTimer::singleShot(10, &menu, &QEventLoop::quit);
            menu.exec();
        });
        QTest::mouseClick(item, Qt::RightButton);
        QCOMPARE(handled, 0);
        QTRY_COMPARE(handled, 1);
        QTRY_VERIFY(!item);
        QCOMPARE(conn->ItemCount(), 1);
        QSignalSpy clicks(&bar, &ctl::ExplorerBar::ItemClick);
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void commandBarToolBarsAndClicks()
    {
        ctl::ImageList icons;
        icons.Add(solid(Qt::red));
        ctl::CommandBar bar;
        bar.SetImageList(&icons);
        bar.AddToolBar(QStringLiteral("MainTB"));
        bar.SetShownToolBar(QStringLiteral("MainTB"));
        ctl::CommandBarButton *run = bar.AddButton(QStringLiteral("MTBRUN"), 0, QString(), 0, QStringLiteral("Run"));
        ctl::CommandBarButton *sep = bar.AddButton(QStringLiteral("MTBS0"), -1, QString(), 1, QString());
        ctl::CommandBarButton *multi = bar.AddButton(QStringLiteral("SQLMulti"), 0, QString(), 4, QStringLiteral("Multi"));
        for (ctl::CommandBarButton *button : {run, sep, multi})
            bar.AppendToToolBar(QStringLiteral("MainTB"), button);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        const QList<QAction *> actions = bar.Strip()->actions();
        QCOMPARE(actions.size(), 3);
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(0)->toolTip(), QStringLiteral("Run"));
        QCOMPARE(bar.ToolBar(QStringLiteral("MainTB"))->Buttons().size(), 3);
        QCOMPARE(bar.Button(QStringLiteral("SQLMulti")), multi);

        QSignalSpy clicks(&bar, &ctl::CommandBar::ButtonClick);
        QTest::mouseClick(bar.Strip()->widgetForAction(actions.at(0)), Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).value<ctl::CommandBarButton *>(), run);

        // A check button keeps its state; a locked button takes no clicks.
        QTest::mouseClick(bar.Strip()->widgetForAction(actions.at(2)), Qt::LeftButton);
        QVERIFY(multi->Checked());
        QTest::mouseClick(bar.Strip()->widgetForAction(actions.at(2)), Qt::LeftButton);
        QVERIFY(!multi->Checked());
        run->SetLocked(true);
        QTest::mouseClick(bar.Strip()->widgetForAction(actions.at(0)), Qt::LeftButton);
        QCOMPARE(clicks.count(), 3);
    }

    void animationPlaysTheClip()
    {
        const QString clip = qwtest::binDir() + QStringLiteral("/Connect.dat");
        ctl::Animation ani;
        QVERIFY(!ani.Open(qwtest::binDir() + QStringLiteral("/no-such-clip.dat")));
        QVERIFY(ani.Open(clip));
        ani.show();
        ani.Play();
        QVERIFY(ani.IsPlaying());
        QTRY_VERIFY(ani.FramesShown() >= 3);
        ani.Stop();
        QVERIFY(!ani.IsPlaying());
        ani.Close();
        QVERIFY(!ani.IsPlaying());
    }
};

QW_TEST_MAIN(TestBarControls)
#include "tst_explorerbar.moc"
