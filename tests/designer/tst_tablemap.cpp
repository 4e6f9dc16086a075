// The table map on a real SQLite database with foreign keys: boxes and
// their names, joins from keys, drops and the join dialog, the join texts
// and table list, removal, carrying with the mouse, scrolling and the
// drawing of joins on their overlays.

#include "designer/frmJoin.h"
#include "designer/ucPathFinder.h"
#include "tests/designer/TableMapDriver.h"
#include "designer/ucTableMap.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "platform/controls/Colors.h"
#include "platform/controls/ListView.h"
#include "platform/runtime/DialogScript.h"
#include "platform/runtime/Twips.h"
#include "session_state/modMain.h"
#include "tests/support/QwTest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const char *const kSchema[] = {
    "CREATE TABLE Customers (CustomerID INTEGER PRIMARY KEY, Name VARCHAR(40))",
    "CREATE TABLE Orders (OrderID INTEGER PRIMARY KEY, CustomerID INTEGER REFERENCES Customers(CustomerID), "
    "OrderDate VARCHAR(20))",
    "CREATE TABLE \"Order Details\" (OrderID INTEGER REFERENCES Orders(OrderID), ProductID INTEGER, Qty INTEGER)",
    "CREATE TABLE Wide (c1 INTEGER, c2 INTEGER, c3 INTEGER, c4 INTEGER, c5 INTEGER, c6 INTEGER, c7 INTEGER, "
    "c8 INTEGER, c9 INTEGER, c10 INTEGER)",
    "CREATE TABLE Narrow (a INTEGER, b INTEGER, c INTEGER, d INTEGER, e INTEGER, f INTEGER, g INTEGER, h INTEGER, "
    "i INTEGER)",
};

// Answers the join dialog: a join type, then OK or Cancel.
void answerJoin(rt::DialogScript &script, const QString &joinType, bool ok)
{
    script.answerModal([joinType, ok](QDialog &d) {
        auto &dlg = static_cast<frmJoin &>(d);
        if (!joinType.isEmpty())
            dlg.cmbJoin->setCurrentText(joinType);
        (ok ? dlg.cmdOK : dlg.cmdCancel)->click();
    });
}

int boxCount(const ucTableMap &map)
{
    int n = 0;
    for (int i = 1; i <= map.highestBoxIndex(); ++i)
        n += map.box(i) != nullptr;
    return n;
}

// The middle of an item's row, in the box's twips.
QPointF itemPoint(ctl::ListView *lv, int item)
{
    return QPointF(300, lv->ItemTop(item) + lv->ItemHeight(item) / 2.0);
}

} // namespace

class TestTableMap : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        modSkin::SetSkin(0);
        const QString file = m_dir.filePath(QStringLiteral("map.db"));
        QVERIFY(modMain::OpenConnection(qwtest::sqliteConnectionString(file)));
        for (const char *statement : kSchema)
            modMain::gConn->Execute(QString::fromLatin1(statement));
    }

    void boxes_are_named_and_numbered_as_copies()
    {
        ucTableMap map;
        QSignalSpy added(&map, &ucTableMap::TableAdded);
        QSignalSpy removed(&map, &ucTableMap::TableRemoved);
        QVERIFY(!map.AddTable(QString()));
        QVERIFY(!map.AddTable(QStringLiteral("NoSuchTable")));
        QCOMPARE(added.size(), 0);
        QCOMPARE(map.highestBoxIndex(), 0);

        for (int i = 0; i < 3; ++i)
            QVERIFY(map.AddTable(QStringLiteral("Orders")));
        QCOMPARE(map.box(1)->ColumnHeaderText(1), QStringLiteral("Orders"));
        QCOMPARE(map.box(2)->ColumnHeaderText(1), QStringLiteral("Orders_Copy1"));
        QCOMPARE(map.box(3)->ColumnHeaderText(1), QStringLiteral("Orders_Copy2"));
        QCOMPARE(map.CurrentLV.data(), map.box(3));
        QCOMPARE(map.GetRealName(QStringLiteral("Orders_Copy1")), QStringLiteral("Orders"));
        QCOMPARE(map.GetRealName(QStringLiteral("Nowhere")), QStringLiteral("Nowhere"));

        // Removing a middle box leaves a gap; the suffix counts boxes.
        map.CurrentLV = map.box(2);
        map.UnloadTable();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][0].toString(), QStringLiteral("Orders"));
        QCOMPARE(removed[0][1].toString(), QStringLiteral("Orders_Copy1"));
        QVERIFY(!map.CurrentLV);
        ctl::ListView *again = map.AddTable(QStringLiteral("Orders"));
        QCOMPARE(map.indexOfBox(again), 4);
        QCOMPARE(again->ColumnHeaderText(1), QStringLiteral("Orders_Copy2"));
        // Names differing in case are different tables.
        QCOMPARE(map.AddTable(QStringLiteral("orders"))->ColumnHeaderText(1), QStringLiteral("orders"));
        QCOMPARE(map.TableCount(QStringLiteral("Orders")), 3);

        map.ClearMap();
        QCOMPARE(removed.size(), 1);
        QVERIFY(!map.CurrentLV);
        QCOMPARE(map.indexOfBox(map.AddTable(QStringLiteral("Orders"))), 1);
    }

    void items_and_header_width()
    {
        ucTableMap map;
        ctl::ListView *orders = map.AddTable(QStringLiteral("Orders"));
        QCOMPARE(orders->ListItemCount(), 4);
        QCOMPARE(orders->ItemText(1), QStringLiteral("*"));
        QCOMPARE(map.GetFieldIndex(1, QStringLiteral("OrderID")), 2);
        QCOMPARE(map.GetFieldIndex(1, QStringLiteral("orderid")), 0);
        // Eleven items with the "*": the header is half a twip narrower.
        ctl::ListView *wide = map.AddTable(QStringLiteral("Wide"));
        QCOMPARE(wide->ColumnHeaderWidth(1), 2655 - 0.5);
        QCOMPARE(map.AddTable(QStringLiteral("Narrow"))->ColumnHeaderWidth(1), 2655.0);
        map.AllowAllFields = false;
        QCOMPARE(orders->ItemText(1), QStringLiteral("*"));
        map.AddTable(QStringLiteral("Customers"));
        QCOMPARE(map.GetFieldIndex(4, QStringLiteral("CustomerID")), 1);
        // The height follows the number of columns.
        QVERIFY(map.boxRect(1).height() < map.boxRect(2).height());

        // Check marks set from code raise nothing.
        QSignalSpy clicked(&map, &ucTableMap::TableClicked);
        map.SetItemCheck(QStringLiteral("Orders"), QStringLiteral("OrderDate"), true);
        QVERIFY(orders->ItemChecked(4));
        QCOMPARE(clicked.size(), 0);
        map.AllowCheckBoxes(false);
        QVERIFY(!orders->Checkboxes());
    }

    // However the boxes fall, a new one covers none already there: on a
    // roomy map it finds a free place, on a full one it goes beside them.
    void new_boxes_cover_no_other_box_data()
    {
        QTest::addColumn<QSize>("mapSize");
        QTest::newRow("roomy") << QSize(1000, 700);
        QTest::newRow("full") << QSize(300, 250);
    }
    void new_boxes_cover_no_other_box()
    {
        QFETCH(QSize, mapSize);
        ucTableMap map;
        map.resize(mapSize);
        map.show();
        constexpr int kBoxes = 9;
        for (int i = 0; i < kBoxes; ++i)
            QVERIFY(map.AddTable(i % 3 ? QStringLiteral("Orders") : QStringLiteral("Customers")));
        for (int a = 1; a <= kBoxes; ++a)
            for (int b = a + 1; b <= kBoxes; ++b)
                QVERIFY2(!map.box(a)->geometry().intersects(map.box(b)->geometry()),
                         qPrintable(QStringLiteral("box %1 covers box %2").arg(b).arg(a)));
    }

    void foreign_keys_once_with_add_all_again_with_add_linked()
    {
        ucTableMap map;
        QSignalSpy created(&map, &ucTableMap::CreateJoin);
        map.AddAll();
        const int boxes = boxCount(map);
        QCOMPARE(boxes, 3);
        QCOMPARE(map.joins().Count(), 2);
        QVERIFY(map.JoinExists("Orders", "OrderID", "Order Details", "OrderID"));
        QVERIFY(!map.JoinExists("Order Details", "OrderID", "Orders", "OrderID"));
        QCOMPARE(created.size(), 2);
        map.AddAll();
        QCOMPARE(boxCount(map), boxes);
        QCOMPARE(map.joins().Count(), 2);
        QCOMPARE(created.size(), 2);

        // Linked tables are added every time, as copies.
        map.CurrentLV = map.FindTable(QStringLiteral("Orders"));
        map.AddLinked();
        map.CurrentLV = map.FindTable(QStringLiteral("Orders"));
        map.AddLinked();
        QCOMPARE(boxCount(map), boxes + 4);
        QCOMPARE(map.joins().Count(), 6);
        QCOMPARE(map.TableCount(QStringLiteral("Customers")), 3);
    }

    void join_texts_data()
    {
        QTest::addColumn<QString>("joinType");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("oracle");
        QTest::newRow("inner") << "Inner Join" << "Orders.CustomerID = Customers.CustomerID"
                               << "Orders.CustomerID = Customers.CustomerID";
        QTest::newRow("left") << "Left Join" << "Orders.CustomerID *= Customers.CustomerID"
                              << "Orders.CustomerID = Customers.CustomerID (+)";
        QTest::newRow("right") << "Right Join" << "Orders.CustomerID =* Customers.CustomerID"
                               << "Orders.CustomerID (+) = Customers.CustomerID";
    }
    void join_texts()
    {
        QFETCH(QString, joinType);
        QFETCH(QString, plain);
        QFETCH(QString, oracle);
        ucTableMap map;
        QCOMPARE(map.GetJoinStatement(false), QString());
        ctl::ListView *details = map.AddTable(QStringLiteral("Order Details"));
        ctl::ListView *orders = map.AddTable(QStringLiteral("Orders"));
        ctl::ListView *customers = map.AddTable(QStringLiteral("Customers"));
        // A column dropped on a column: an inner join, no dialog.
        details->SetSelectedItem(2);
        TableMapDriver(map).lvTable_OLEStartDrag(1);
        const QPointF on = itemPoint(orders, 2);
        TableMapDriver(map).lvTable_OLEDragDrop(2, on.x(), on.y());
        // A column dropped beside the columns: the dialog, with equal names offered.
        rt::DialogScript script;
        answerJoin(script, joinType, true);
        orders->SetSelectedItem(3);
        TableMapDriver(map).lvTable_OLEStartDrag(2);
        TableMapDriver(map).lvTable_OLEDragDrop(3, 300, customers->ItemTop(customers->ListItemCount()) + 2000);
        QCOMPARE(map.joins().Count(), 2);
        const QString first = QStringLiteral("\"Order Details\".OrderID = Orders.OrderID\r\n AND ");
        QCOMPARE(map.GetJoinStatement(false), first + plain);
        QCOMPARE(map.GetJoinStatement(true), first + oracle);
        QCOMPARE(map.GetTableList(), QStringLiteral("\"Order Details\" ,Orders ,Customers"));
    }

    void drops_that_add_no_join()
    {
        ucTableMap map;
        QSignalSpy created(&map, &ucTableMap::CreateJoin);
        ctl::ListView *orders = map.AddTable(QStringLiteral("Orders"));
        ctl::ListView *customers = map.AddTable(QStringLiteral("Customers"));
        // On the box it came from: only makes it current.
        TableMapDriver(map).lvTable_OLEStartDrag(1);
        TableMapDriver(map).lvTable_OLEDragDrop(1, 300, 600);
        QCOMPARE(map.CurrentLV.data(), orders);
        // From the "*" item onto a column, and onto the "*" item: the dialog
        // asks; Cancel adds nothing.
        rt::DialogScript script;
        answerJoin(script, QString(), false);
        answerJoin(script, QString(), false);
        orders->SetSelectedItem(1);
        TableMapDriver(map).lvTable_OLEStartDrag(1);
        const QPointF column = itemPoint(customers, 2);
        TableMapDriver(map).lvTable_OLEDragDrop(2, column.x(), column.y());
        orders->SetSelectedItem(2);
        TableMapDriver(map).lvTable_OLEStartDrag(1);
        const QPointF star = itemPoint(customers, 1);
        TableMapDriver(map).lvTable_OLEDragDrop(2, star.x(), star.y());
        QCOMPARE(script.prompts(rt::PromptKind::Modal).size(), 2);
        QCOMPARE(map.joins().Count(), 0);
        QCOMPARE(created.size(), 0);
    }

    void copies_in_the_table_list_and_joins()
    {
        ucTableMap map;
        map.AddTable(QStringLiteral("Orders"));
        map.AddTable(QStringLiteral("Order Details"));
        ctl::ListView *copy = map.AddTable(QStringLiteral("Orders"));
        QCOMPARE(map.GetTableList(), QStringLiteral("Orders ,\"Order Details\" ,Orders Orders_Copy1"));
        copy->SetSelectedItem(3);
        TableMapDriver(map).lvTable_OLEStartDrag(3);
        const QPointF on = itemPoint(map.box(1), 3);
        TableMapDriver(map).lvTable_OLEDragDrop(1, on.x(), on.y());
        QCOMPARE(map.GetJoinStatement(false), QStringLiteral("Orders_Copy1.CustomerID = Orders.CustomerID"));
        // Removing one box of a table removes the joins of both.
        map.CurrentLV = map.box(1);
        map.UnloadTable();
        QCOMPARE(map.joins().Count(), 0);
        QVERIFY(!map.overlay(1));
    }

    // A join made on a copy names the copy, not its table: it goes with the
    // copy's box all the same.
    void removing_a_copy_removes_the_joins_made_on_it()
    {
        ucTableMap map;
        map.AddTable(QStringLiteral("Orders"));
        map.AddTable(QStringLiteral("Order Details"));
        ctl::ListView *copy = map.AddTable(QStringLiteral("Orders"));
        const auto itemOf = [](ctl::ListView *lv, const QString &text) {
            for (int i = 1; i <= lv->ListItemCount(); ++i)
                if (lv->ItemText(i).compare(text, Qt::CaseInsensitive) == 0)
                    return i;
            return 0;
        };
        // The "*" item dropped: the join dialog names the boxes as shown.
        const int allFields = itemOf(copy, QStringLiteral("*"));
        const int onDetails = itemOf(map.box(2), QStringLiteral("OrderID"));
        QVERIFY(allFields > 0 && onDetails > 0);
        copy->SetSelectedItem(allFields);
        TableMapDriver(map).lvTable_OLEStartDrag(3);
        const QPointF on = itemPoint(map.box(2), onDetails);
        rt::DialogScript script;
        answerJoin(script, QString(), true);
        TableMapDriver(map).lvTable_OLEDragDrop(2, on.x(), on.y());
        QCOMPARE(map.joins().Count(), 1);
        QCOMPARE(map.joins().At(0).Table1, QStringLiteral("Orders_Copy1"));
        QVERIFY2(map.GetJoinStatement(false).startsWith(QStringLiteral("Orders_Copy1.OrderID = ")),
                 qPrintable(map.GetJoinStatement(false)));
        map.CurrentLV = copy;
        map.UnloadTable();
        QCOMPARE(map.joins().Count(), 0);
        QCOMPARE(map.GetJoinStatement(false), QString());
        QVERIFY(!map.overlay(1));
    }

    void menus_and_the_menu_table()
    {
        ucTableMap map;
        QSignalSpy ups(&map, &ucTableMap::MouseUp);
        QSignalSpy removed(&map, &ucTableMap::TableRemoved);
        map.AddTable(QStringLiteral("Orders"));
        map.AddTable(QStringLiteral("Customers"));
        // Without a menu table nothing is removed.
        map.RemoveCurrentTable();
        QCOMPARE(removed.size(), 0);
        rt::DialogScript script;
        script.answerPopupMenu(QString());
        TableMapDriver(map).lvTable_MouseUp(2, 2, 0, 10, 10);
        QCOMPARE(ups.size(), 0);
        QCOMPARE(script.prompts(rt::PromptKind::PopupMenu)[0].objectName, QStringLiteral("mnuTable"));
        QCOMPARE(script.prompts(rt::PromptKind::PopupMenu)[0].enabledItems,
                 (QStringList{"mnuRemoveTable", "mnuAddLinked", "mnuB2F", "mnuS2B"}));
        TableMapDriver(map).lvTable_MouseUp(2, 1, 0, 10, 20);
        QCOMPARE(ups.size(), 1);
        QCOMPARE(ups[0][4].toBool(), true);
        QCOMPARE(map.menuTable(), 2);
        // The box goes: its index is forgotten, and a new box 2 does not inherit it.
        map.CurrentLV = map.box(2);
        map.UnloadTable();
        QCOMPARE(map.menuTable(), -1);
        map.AddTable(QStringLiteral("Customers"));
        map.RemoveCurrentTable();
        QCOMPARE(removed.size(), 1);
        QVERIFY(map.box(2));
        // The menu's Remove removes the menu table.
        script.answerPopupMenu(QStringLiteral("mnuRemoveTable"));
        TableMapDriver(map).lvTable_MouseUp(1, 2, 0, 10, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!map.box(1));
        QCOMPARE(removed.size(), 2);
    }

    void carrying_with_the_mouse()
    {
        ucTableMap map;
        map.resize(700, 300);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        ctl::ListView *orders = map.AddTable(QStringLiteral("Orders"));
        map.AddTable(QStringLiteral("Customers"));
        map.moveBox(1, 1500, 1500);
        map.moveBox(2, 6000, 300);
        QSignalSpy ups(&map, &ucTableMap::MouseUp);
        QHeaderView *header = orders->horizontalHeader();
        const QPoint onHeader = header->viewport()->mapTo(&map, QPoint(20, header->height() / 2));
        QTest::mouseClick(map.windowHandle(), Qt::LeftButton, {}, onHeader);
        QCOMPARE(map.carriedTable(), 1);
        QCOMPARE(ups.size(), 1); // the pick-up's release with zeros
        QCOMPARE(ups[0][0].toInt(), 0);
        // The box follows the pointer, whatever lies under it.
        const QPoint target = map.canvas()->mapTo(&map, QPoint(200, 120));
        QTest::mouseMove(map.windowHandle(), target);
        QTRY_COMPARE(map.boxRect(1).topLeft(),
                     QPointF(rt::PixelsToTwipsX(200) + 0.1, rt::PixelsToTwipsY(120) + 0.1));
        QTest::mouseClick(map.windowHandle(), Qt::LeftButton, {}, target);
        QCOMPARE(map.carriedTable(), 0);
        QCOMPARE(ups.last()[4].toBool(), false);
        // Dropped: the box takes the mouse again.
        QCOMPARE(map.canvas()->childAt(map.canvas()->mapFrom(&map, target) + QPoint(5, 30)), orders->viewport());
    }

    void scrolling_and_auto_scroll()
    {
        ucTableMap map;
        map.resize(rt::TwipsToPixelsX(6000), rt::TwipsToPixelsY(4000));
        map.AddTable(QStringLiteral("Orders"));
        map.moveBox(1, 0, 0);
        map.moveBox(0, 0, 0);
        // A box 15 twips past the right edge: range 15, small step 2.
        const double inner = rt::PixelsToTwipsX(map.canvas()->width());
        map.moveBox(1, inner - 2655 + 15, 0);
        TableMapDriver(map).lvTable_ColumnClick(1);
        QScrollBar *h = map.horizontalBar();
        QVERIFY(h->isEnabled());
        QCOMPARE(h->maximum(), 15);
        QCOMPARE(h->singleStep(), 2);
        // Near the right edge the timer steps, and the last step lands on the maximum.
        TableMapDriver(map).picTableMap_MouseMove(0, 0, inner - 100, 2000);
        for (int i = 0; i < 10; ++i)
            TableMapDriver(map).tmrAutoScrollLR_Timer();
        QCOMPARE(h->value(), 15);
        QCOMPARE(map.boxRect(0).left(), -15.0);
        TableMapDriver(map).picTableMap_MouseUp(1, 0, 100, 100);

        // A bar that is disabled and enabled again does not make the boxes jump.
        map.moveBox(0, 600, 240);
        map.moveBox(1, 100, 100);
        TableMapDriver(map).lvTable_ColumnClick(1);
        TableMapDriver(map).picTableMap_MouseUp(1, 0, 100, 100);
        QVERIFY(!h->isEnabled());
        QCOMPARE(h->value(), 0);
        map.moveBox(1, inner, 100);
        TableMapDriver(map).lvTable_ColumnClick(1);
        TableMapDriver(map).picTableMap_MouseUp(1, 0, 100, 100);
        const double before = map.boxRect(1).left();
        h->setValue(h->value() + 1);
        QCOMPARE(map.boxRect(1).left(), before - 1);
    }

    void joins_are_drawn_on_clickable_overlays()
    {
        ucTableMap map;
        map.resize(800, 400);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        ctl::ListView *orders = map.AddTable(QStringLiteral("Orders"));
        ctl::ListView *customers = map.AddTable(QStringLiteral("Customers"));
        map.moveBox(1, 4500, 300);
        map.moveBox(2, 300, 300);
        orders->SetSelectedItem(3);
        TableMapDriver(map).lvTable_OLEStartDrag(1);
        const QPointF on = itemPoint(customers, 2);
        rt::DialogScript script;
        answerJoin(script, QStringLiteral("Left Join"), true);
        TableMapDriver(map).lvTable_OLEDragDrop(2, 300, customers->ItemTop(3) + 3000);
        QCOMPARE(map.joins().Count(), 1);
        // Table 1 (Orders) is drawn on the right: the left join shows "R".
        QCOMPARE(map.overlayPictureKey(1), QStringLiteral("R"));
        ucPathFinder *pf = map.overlay(1);
        QVERIFY(pf->isVisible());
        const auto &steps = pf->Image().Steps();
        QCOMPARE(int(steps.size()), 4);
        // From Customers' right edge to Orders' left edge.
        QCOMPARE(pf->toScale(steps[0].a).x(), 300.0 + 2655);
        QCOMPARE(pf->toScale(steps[2].b).x(), 4500.0);
        // Table 1 drawn on the left: the picture turns.
        map.moveBox(1, 300, 2000);
        map.moveBox(2, 4500, 300);
        TableMapDriver(map).DrawJoins(-1);
        QCOMPARE(map.overlayPictureKey(1), QStringLiteral("L"));
        // Facing edges under 500 twips apart: the upright leg is at the left end.
        map.moveBox(2, 300 + 2655 + 300, 300);
        TableMapDriver(map).DrawJoins(2);
        const auto &l = pf->Image().Steps();
        QCOMPARE(l[0].a, l[0].b);
        QCOMPARE(l[1].a.x(), l[0].a.x());

        // A click on the overlay's empty part reaches the box below; on its line the overlay.
        QWidget *canvas = map.canvas();
        const QPoint overCustomers = rt::TwipsToPixels(QPoint(3255 + 1000, 300 + 600));
        QCOMPARE(canvas->childAt(overCustomers), customers->viewport());
        const QPointF leg = l[1].a + QPointF(0, (l[1].b.y() - l[1].a.y()) / 2);
        QCOMPARE(canvas->childAt(leg.toPoint()), pf);
        // The line is seen where it is clicked, and goes with its join.
        QCOMPARE(canvas->grab().toImage().pixelColor(leg.toPoint()), QColor(Qt::black));
        script.answerPopupMenu(QStringLiteral("mnuRemoveJoin"));
        QTest::mouseClick(map.windowHandle(), Qt::RightButton, {}, canvas->mapTo(&map, leg.toPoint()));
        QCOMPARE(map.joins().Count(), 0);
        QCOMPARE(canvas->grab().toImage().pixelColor(leg.toPoint()), ctl::OleColor(modSkin::SkinPalette(0)));
    }

    void join_properties_and_removal_through_the_join_menu()
    {
        ucTableMap map;
        map.AddAll();
        const int k = map.joins().Records().front().Index;
        QCOMPARE(map.joins().Records().front().Operator, QStringLiteral("Inner Join"));
        rt::DialogScript script;
        QSignalSpy created(&map, &ucTableMap::CreateJoin);
        // "Properties": the dialog opens on the join, and its answer is kept.
        script.answerPopupMenu(QStringLiteral("mnuJoinProperties"));
        script.answerModal([](QDialog &d) {
            auto &dlg = static_cast<frmJoin &>(d);
            QCOMPARE(dlg.cmbJoin->currentText(), QStringLiteral("Inner Join"));
            QCOMPARE(dlg.txtTable1->text(), QStringLiteral("Customers"));
            dlg.cmbJoin->setCurrentText(QStringLiteral("Right Join"));
            dlg.cmdOK->click();
        });
        TableMapDriver(map).PF_MouseUp(k, 2);
        QCOMPARE(map.joins().Records().front().Operator, QStringLiteral("Right Join"));
        QCOMPARE(created.size(), 0);
        // "Remove" of an overlay that has no join still takes the overlay away.
        const int before = map.joins().Count();
        script.answerPopupMenu(QStringLiteral("mnuRemoveJoin"));
        TableMapDriver(map).PF_MouseUp(0, 2);
        QCOMPARE(map.joins().Count(), before);
        QVERIFY(!map.overlay(0));
        script.answerPopupMenu(QStringLiteral("mnuRemoveJoin"));
        TableMapDriver(map).PF_MouseUp(k, 2);
        QCOMPARE(map.joins().Count(), before - 1);
        QVERIFY(!map.overlay(k));
    }

    void empty_map_scroll_ranges_cover_the_template()
    {
        ucTableMap map;
        map.show();
        // Inside: less than 3015 high and 3255 wide.
        map.resize(rt::TwipsToPixelsX(3000) + map.verticalBar()->width(),
                   rt::TwipsToPixelsY(2700) + map.horizontalBar()->height());
        QVERIFY(map.horizontalBar()->isEnabled());
        QVERIFY(map.verticalBar()->isEnabled());
        map.resize(rt::TwipsToPixelsX(6000), rt::TwipsToPixelsY(6000));
        QVERIFY(!map.horizontalBar()->isEnabled());
        QVERIFY(!map.verticalBar()->isEnabled());
    }

    void looks()
    {
        ucTableMap map;
        map.MakeGray();
        QCOMPARE(map.overlay(0)->BackColor(), ctl::vbWhite);
        QCOMPARE(map.overlay(0)->ForeColor(), ctl::vbBlack);
        map.AddAll();
        QCOMPARE(map.overlay(1)->BackColor(), ctl::vbWhite);
        QCOMPARE(map.overlay(1)->FillColor(), ctl::vbBlack);
        map.MakeColor();
        QCOMPARE(map.overlay(1)->BackColor(), modSkin::SkinPalette(0));
        QCOMPARE(map.box(1)->palette().color(QPalette::Base), modSkin::SkinColor(5));
    }
};

QW_TEST_MAIN(TestTableMap)
#include "tst_tablemap.moc"
