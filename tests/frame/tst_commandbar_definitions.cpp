#include "frame/modSkin.h"
#include "platform/controls/CommandBar.h"
#include "platform/controls/ImageList.h"
#include "tests/support/QwTest.h"

#include <QAction>
#include <QToolBar>

namespace {

const QString kMain = QStringLiteral("MainTB");

struct Bar {
    ctl::ImageList icons;
    ctl::CommandBar cb;

    Bar()
    {
        // The main window's own pictures come first in its list.
        icons.Add(QIcon(), QStringLiteral("Help"));
        modSkin::FillCommandBarIcons(icons);
        cb.SetImageList(&icons);
        cb.AddToolBar(kMain);
        cb.SetShownToolBar(kMain);
        cb.AppendToToolBar(kMain, cb.AddButton(QStringLiteral("MTBCONN"), 1, QString(), 0, QStringLiteral("New")));
        modSkin::BuildSQLCommandBar(&cb);
        modSkin::BuildDiagramCommandBar(&cb);
    }

    QList<ctl::CommandBarButton *> buttons() const { return cb.ToolBar(kMain)->Buttons(); }
};

} // namespace

class TestCommandBarDefinitions : public QObject {
    Q_OBJECT
private slots:
    void buttonsStandInOrder()
    {
        Bar bar;
        QStringList keys;
        for (ctl::CommandBarButton *b : bar.buttons())
            keys << b->Key();
        QCOMPARE(keys, (QStringList{
                           "MTBCONN",
                           "SQLS0", "SQLRun", "SQLTrans", "SQLWiz", "SQLExplain", "SQLS1", "SQLSyntax", "SQLParser",
                           "SQLBrake", "SQLVBS", "SQLS2", "SQLTabIn", "SQLTabOut", "SQLCommIn", "SQLCommOut",
                           "SQLUCase", "SQLLCase", "SQLS3", "SQLMulti", "SQLSplit", "SQLRefresh",
                           "DTBS0", "DTBTable", "DTBLinked", "DTBAll", "DTBS2", "DTBRemove", "DTBClear", "DTBS3",
                           "DTBB2F", "DTBS2B", "DTBS4", "DTBB&W"}));
        QCOMPARE(bar.cb.Strip()->actions().size(), keys.size());
    }

    void eachButtonHasItsStyleTipWindowAndIcon_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<int>("itemData");
        QTest::newRow("separator") << "SQLS1" << 1 << "" << 0;
        QTest::newRow("run") << "SQLRun" << 0 << "Run" << 1;
        QTest::newRow("wizard, as spelt") << "SQLWiz" << 0 << "Wizzard" << 1;
        QTest::newRow("multi, a check button") << "SQLMulti" << 4 << "Multiple Output windows" << 1;
        QTest::newRow("split") << "SQLSplit" << 4 << "Split window workarea between code and results" << 1;
        QTest::newRow("diagram separator") << "DTBS4" << 1 << "" << 0;
        QTest::newRow("send to back ends in a letter") << "DTBS2B" << 0 << "Send To Back" << 2;
        QTest::newRow("black and white") << "DTBB&W" << 4 << "Black and White" << 2;
    }

    void eachButtonHasItsStyleTipWindowAndIcon()
    {
        QFETCH(QString, key);
        QFETCH(int, style);
        QFETCH(QString, toolTip);
        QFETCH(int, itemData);
        Bar bar;
        ctl::CommandBarButton *b = bar.cb.Button(key);
        QVERIFY(b);
        QCOMPARE(b->Style(), style);
        QCOMPARE(b->ToolTip(), toolTip);
        QCOMPARE(b->ItemData(), itemData);
        if (style == ctl::CommandBarButton::Separator) {
            QCOMPARE(b->IconIndex(), -1);
        } else {
            // The picture keyed as the button, shown on the bar.
            QCOMPARE(b->IconIndex(), bar.icons.IndexOf(key));
            QVERIFY(b->IconIndex() > 0);
            QVERIFY(!b->Action()->icon().isNull());
            // Locked until their window is active.
            QVERIFY(b->Locked());
            QVERIFY(!b->Action()->isEnabled());
        }
    }

    void checkButtonsToggle()
    {
        Bar bar;
        for (const QString key : {QStringLiteral("SQLMulti"), QStringLiteral("SQLSplit"), QStringLiteral("DTBB&W")}) {
            ctl::CommandBarButton *b = bar.cb.Button(key);
            b->SetLocked(false);
            b->Action()->trigger();
            QVERIFY2(b->Checked(), qPrintable(key));
            b->Action()->trigger();
            QVERIFY2(!b->Checked(), qPrintable(key));
        }
    }

    void aButtonWithoutAPictureKeepsNone()
    {
        ctl::ImageList none;
        ctl::CommandBar cb;
        cb.SetImageList(&none);
        cb.AddToolBar(kMain);
        modSkin::BuildSQLCommandBar(&cb);
        QCOMPARE(cb.Button(QStringLiteral("SQLRun"))->IconIndex(), -1);
        QCOMPARE(cb.Button(QStringLiteral("SQLRun"))->ItemData(), 1);
    }
};

QW_TEST_MAIN(TestCommandBarDefinitions)
#include "tst_commandbar_definitions.moc"
