#include "platform/controls/ListView.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "tests/support/QwTest.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// A shown list of three columns with the given rows (cells separated by '|').
std::unique_ptr<ctl::ListView> makeList(const QStringList &rows)
{
    auto lv = std::make_unique<ctl::ListView>();
    lv->resize(300, 200);
    for (const char *caption : {"A", "B", "C"})
        lv->AddColumnHeader(QString::fromLatin1(caption));
    for (const QString &row : rows) {
        const QStringList cells = row.split(QLatin1Char('|'));
        const int i = lv->AddItem(cells.value(0));
        for (int c = 1; c < cells.size(); ++c)
            lv->SetSubItem(i, c, cells[c]);
    }
    lv->show();
    if (!QTest::qWaitForWindowExposed(lv.get()))
        qWarning("the list was not exposed");
    return lv;
}

QStringList column(const ctl::ListView &lv, int sub)
{
    QStringList texts;
    for (int i = 1; i <= lv.ListItemCount(); ++i)
        texts.append(sub == 0 ? lv.ItemText(i) : lv.SubItem(i, sub));
    return texts;
}

// The texts the view itself shows in column 0, top to bottom.
QStringList shown(const ctl::ListView &lv)
{
    QStringList texts;
    for (int r = 0; r < lv.model()->rowCount(); ++r)
        texts.append(lv.model()->index(r, 0).data().toString());
    return texts;
}

long errorNumber(const std::function<void()> &f)
{
    try {
        f();
    } catch (const rt::Error &e) {
        return e.Number();
    }
    return 0;
}

} // namespace

class TestListView : public QObject {
    Q_OBJECT
private slots:
    void itemsKeysTagsAndErrors()
    {
        auto lv = makeList({});
        QCOMPARE(lv->AddItem(QStringLiteral("x"), QStringLiteral("k1")), 1);
        lv->SetSubItem(1, 2, QStringLiteral("third"));
        QCOMPARE(lv->SubItem(1, 1), QString()); // never set: empty
        QCOMPARE(lv->SubItem(1, 2), QStringLiteral("third"));
        lv->AddItem(QStringLiteral("é ünïcode"));
        lv->SetSubItem(2, 1, QStringLiteral("b2"));
        // A cell grown after a later row was added keeps every other cell.
        lv->SetSubItem(1, 1, QStringLiteral("a much longer text than before"));
        lv->SetItemText(1, QStringLiteral("y"));
        QCOMPARE(column(*lv, 0), QStringList({QStringLiteral("y"), QStringLiteral("é ünïcode")}));
        QCOMPARE(column(*lv, 1), QStringList({QStringLiteral("a much longer text than before"), QStringLiteral("b2")}));
        QCOMPARE(lv->SubItem(1, 2), QStringLiteral("third"));

        lv->SetItemTag(2, QStringLiteral("t2"));
        lv->SetItemForeColor(2, QColor(151, 122, 64));
        QCOMPARE(lv->ItemKey(1), QStringLiteral("k1"));
        QCOMPARE(lv->FindKey(QStringLiteral("k1")), 1);
        QCOMPARE(lv->FindKey(QStringLiteral("none")), 0);
        QCOMPARE(errorNumber([&] { lv->AddItem(QStringLiteral("dup"), QStringLiteral("k1")); }), 35602L);
        QCOMPARE(lv->ListItemCount(), 2); // the failed add left nothing behind
        QCOMPARE(errorNumber([&] { lv->ItemText(3); }), 35600L);
        QCOMPARE(errorNumber([&] { lv->SubItem(1, 0); }), 35600L);

        QApplication::processEvents();
        QCOMPARE(lv->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(151, 122, 64));
        lv->RemoveItem(1);
        QCOMPARE(lv->ItemTag(1), QStringLiteral("t2"));
        QCOMPARE(lv->FindKey(QStringLiteral("k1")), 0);
        lv->AddItem(QStringLiteral("again"), QStringLiteral("k1")); // the key is free again
        lv->ClearItems();
        QCOMPARE(lv->ListItemCount(), 0);
        QCOMPARE(lv->ColumnHeaderCount(), 3); // headers stay
    }

    void rowsReachTheViewWhenTheEventLoopRuns()
    {
        auto lv = makeList({});
        for (int i = 0; i < 1000; ++i)
            lv->AddItem(QString::number(i));
        QCOMPARE(lv->ListItemCount(), 1000);
        QCOMPARE(lv->model()->rowCount(), 0);
        QApplication::processEvents();
        QCOMPARE(lv->model()->rowCount(), 1000);
        QCOMPARE(shown(*lv).constLast(), QStringLiteral("999"));
    }

    void sortFlipsCaseInsensitiveAndKeepsSelection()
    {
        auto lv = makeList({"b|2", "A|1", "c|3", "a|4"});
        lv->SetMultiSelect(true);
        lv->SetItemSelected(3, true); // "c"
        lv->SetItemTag(3, QStringLiteral("tag of c"));
        lv->SetSortKey(0);
        lv->SetSortOrder(ctl::ListView::lvwDescending);
        lv->SetSorted(true);
        QCOMPARE(column(*lv, 0), QStringList({"c", "b", "A", "a"}));
        QCOMPARE(column(*lv, 1), QStringList({"3", "2", "1", "4"}));
        QCOMPARE(lv->SelectedItems(), QList<int>{1});
        QCOMPARE(lv->ItemTag(1), QStringLiteral("tag of c"));
        lv->SetSortOrder(ctl::ListView::lvwAscending);
        QCOMPARE(column(*lv, 0), QStringList({"A", "a", "b", "c"})); // equal texts keep their order
        QCOMPARE(shown(*lv), QStringList({"A", "a", "b", "c"}));
        QCOMPARE(lv->SelectedItems(), QList<int>{4});
        lv->SetSortKey(1);
        QCOMPARE(column(*lv, 1), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(lv->horizontalHeader()->sortIndicatorSection(), 1);

        // An item added to a sorted list finds its place once the loop runs.
        lv->AddItem(QStringLiteral("z"));
        lv->SetSubItem(5, 1, QStringLiteral("0"));
        QApplication::processEvents();
        QCOMPARE(lv->ItemText(1), QStringLiteral("z"));
    }

    void checkMarksFromCodeRaiseNoEvent()
    {
        auto lv = makeList({"one", "two"});
        lv->SetCheckboxes(true);
        QSignalSpy checks(lv.get(), &ctl::ListView::ItemCheck);
        lv->SetItemChecked(2, true);
        QVERIFY(lv->ItemChecked(2));
        QCOMPARE(lv->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(checks.count(), 0);

        // The user ticks the current item with the space bar.
        lv->setFocus();
        lv->SetSelectedItem(1);
        QTest::keyClick(lv.get(), Qt::Key_Space);
        QVERIFY(lv->ItemChecked(1));
        QCOMPARE(checks.count(), 1);
        QCOMPARE(checks.at(0).at(0).toInt(), 1);
    }

    void geometryHitTestAndClicks()
    {
        QStringList rows;
        for (int i = 1; i <= 40; ++i)
            rows.append(QStringLiteral("item%1").arg(i));
        auto lv = makeList(rows);
        QApplication::processEvents();
        const int headerTwips = rt::PixelsToTwipsY(lv->horizontalHeader()->height());
        QVERIFY(lv->ItemTop(1) >= headerTwips);
        QVERIFY(lv->ItemHeight(1) > 0);
        QCOMPARE(lv->ItemTop(2), lv->ItemTop(1) + lv->ItemHeight(1));
        const int x = 300;
        QCOMPARE(lv->HitTest(x, lv->ItemTop(3) + lv->ItemHeight(3) / 2), 3);
        QCOMPARE(lv->HitTest(x, headerTwips / 2), 0); // the header is no item
        // Past the last column there is no item either.
        QCOMPARE(lv->HitTest(rt::PixelsToTwipsX(lv->width() - 2), lv->ItemTop(1) + 20), 0);

        // Scrolled down, the first item lies above the box's top.
        lv->verticalScrollBar()->setValue(10);
        QVERIFY(lv->ItemTop(1) < 0);
        QCOMPARE(lv->HitTest(x, lv->ItemTop(12) + lv->ItemHeight(12) / 2), 12);

        QSignalSpy itemClicks(lv.get(), &ctl::ListView::ItemClick);
        QSignalSpy ups(lv.get(), &ctl::ListView::MouseUp);
        QSignalSpy columnClicks(lv.get(), &ctl::ListView::ColumnClick);
        const QPoint onItem12(rt::TwipsToPixelsX(x), rt::TwipsToPixelsY(lv->ItemTop(12) + lv->ItemHeight(12) / 2));
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->viewport()->mapFrom(lv.get(), onItem12));
        QCOMPARE(itemClicks.count(), 1);
        QCOMPARE(itemClicks.at(0).at(0).toInt(), 12);
        QCOMPARE(lv->SelectedItem(), 12);
        QCOMPARE(ups.count(), 1);
        QCOMPARE(ups.at(0).at(3).toInt(), rt::PixelsToTwipsY(onItem12.y())); // box coordinates
        const QHeaderView *h = lv->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(1) + h->sectionSize(1) / 2, h->height() / 2));
        QCOMPARE(columnClicks.count(), 1);
        QCOMPARE(columnClicks.at(0).at(0).toInt(), 2);
    }

    void oneColumnSpansTheWidth()
    {
        auto lv = makeList({"a|b|c"});
        lv->SetOneColumn(true);
        QApplication::processEvents();
        QVERIFY(lv->isColumnHidden(1));
        QCOMPARE(lv->horizontalHeader()->sectionSize(0), lv->viewport()->width());
        QCOMPARE(lv->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void widthsInTwipsReadBackAsSet()
    {
        auto lv = makeList({});
        lv->SetColumnHeaderWidth(1, 895.5);
        QCOMPARE(lv->ColumnHeaderWidth(1), 895.5);
        QCOMPARE(lv->horizontalHeader()->sectionSize(0), rt::TwipsToPixelsX(895.5));
        lv->horizontalHeader()->resizeSection(0, 100); // the user drags the divider
        QCOMPARE(lv->ColumnHeaderWidth(1), double(rt::PixelsToTwipsX(100)));
    }

    void dropReportsPointAndLeavesItems()
    {
        auto target = makeList({"t1", "t2"});
        target->SetOLEDropManual(true);
        QStringList seenText;
        QPoint dropAt;
        connect(target.get(), &ctl::ListView::OLEDragDrop, this,
                [&](const QMimeData *data, Qt::DropAction, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                    seenText.append(data->text());
                    dropAt = QPoint(x, y);
                });
        QMimeData data;
        data.setText(QStringLiteral("col"));
        const QPoint at(20, rt::TwipsToPixelsY(target->ItemTop(2) + 30));
        const QPoint vp = target->viewport()->mapFrom(target.get(), at);
        QDragEnterEvent enter(vp, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(vp), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target->viewport(), &drop);
        QCOMPARE(seenText, QStringList{QStringLiteral("col")});
        QCOMPARE(target->HitTest(dropAt.x(), dropAt.y()), 2);
        QCOMPARE(column(*target, 0), QStringList({"t1", "t2"}));

        // A list that takes no drops refuses them.
        auto other = makeList({"o"});
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(other->viewport(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    void dragStartsFromSelectedItems()
    {
        auto source = makeList({"f1|x", "f2|y"});
        source->SetOLEDragAutomatic(true);
        source->SetSelectedItem(2);
        QSignalSpy starts(source.get(), &ctl::ListView::OLEStartDrag);
        const QPoint from = source->visualRect(source->model()->index(1, 0)).center();
        QTest::mousePress(source->viewport(), Qt::LeftButton, {}, from);
        // The first move arms the drag, the next one past the distance starts it.
        for (const QPoint to : {from + QPoint(2, 0), from + QPoint(40, 0)}) {
            QMouseEvent move(QEvent::MouseMove, to, source->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             {});
            QApplication::sendEvent(source->viewport(), &move);
        }
        QTRY_COMPARE(starts.count(), 1);
        // What the drag carries: the selected items' cells.
        std::unique_ptr<QMimeData> carried(source->model()->mimeData(source->selectionModel()->selectedRows()));
        QCOMPARE(carried->text(), QStringLiteral("f2\ty\t")); // the third column is empty
        QCOMPARE(carried->data(QString::fromLatin1(ctl::ListViewModel::kDragMimeType)), QByteArray("f2\ty\t"));
    }

    void compactStorage()
    {
        ctl::ListView lv;
        for (int c = 0; c < 5; ++c)
            lv.AddColumnHeader(QStringLiteral("C%1").arg(c));
        const int rows = 20000;
        for (int r = 0; r < rows; ++r) {
            const int i = lv.AddItem(QStringLiteral("row %1").arg(r));
            for (int c = 1; c < 5; ++c)
                lv.SetSubItem(i, c, QStringLiteral("value %1").arg(r * c));
        }
        // Five short cells a row: text, offsets and the row record only.
        QVERIFY2(lv.listModel()->storageBytes() / rows <= 150,
                 qPrintable(QString::number(lv.listModel()->storageBytes() / rows)));
    }

    // Text past the size where the cells' storage leaves the heap and grows
    // by moving its pages: every cell reads back as stored, before and after
    // each move, and a cleared list starts small again.
    void largeListsKeepEveryCell()
    {
        ctl::ListView lv;
        for (int c = 0; c < 3; ++c)
            lv.AddColumnHeader(QStringLiteral("C%1").arg(c));
        const QString wide(90, QLatin1Char('w'));
        const auto cellsOf = [&](int r) {
            return QStringList{QStringLiteral("row %1").arg(r), wide + QString::number(r),
                               r % 7 == 0 ? QStringLiteral("ünï %1 €").arg(r) : QString()};
        };
        const int rows = 230000; // about 25 MB of text
        // Room made for fewer: the tables grow past it as well.
        lv.ReserveItems(200000, 3);
        for (int r = 0; r < rows; ++r) {
            const QStringList cells = cellsOf(r);
            if (r % 2 == 0) {
                lv.AddRow(cells.constData(), int(cells.size()), QStringLiteral("k%1").arg(r),
                          r % 3 == 0 ? QColor(Qt::red) : QColor());
            } else {
                const int i = lv.AddItem(cells[0]);
                lv.SetSubItem(i, 1, cells[1]);
                lv.SetSubItem(i, 2, cells[2]);
            }
        }
        QVERIFY(lv.listModel()->storageBytes() > 8 * 1024 * 1024);
        // Shorter text overwrites a cell in place.
        lv.SetSubItem(3, 1, QStringLiteral("short"));
        for (int r : {0, 1, 2, 7, 14, 20001, 45000, 199999, 200000, rows - 2, rows - 1}) {
            QStringList expected = cellsOf(r);
            if (r == 2)
                expected[1] = QStringLiteral("short");
            QStringList got{lv.ItemText(r + 1), lv.SubItem(r + 1, 1), lv.SubItem(r + 1, 2)};
            QCOMPARE(got, expected);
        }
        QCOMPARE(lv.FindKey(QStringLiteral("k45000")), 45001);
        QCOMPARE(lv.ItemForeColor(45001), QColor(Qt::red));
        QCOMPARE(lv.ItemForeColor(45003), QColor());
        lv.ClearItems();
        QCOMPARE(lv.listModel()->storageBytes(), 0);
        const int i = lv.AddItem(QStringLiteral("again"));
        QCOMPARE(lv.ItemText(i), QStringLiteral("again"));
    }
};

QW_TEST_MAIN(TestListView)
#include "tst_listview.moc"
