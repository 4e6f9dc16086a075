#include "platform/runtime/Error.h"
#include "platform/runtime/Twips.h"
#include "session_state/cSplitDDC.h"
#include "tests/support/QwTest.h"

#include <QFrame>
#include <QMainWindow>
#include <QMenuBar>

using Rect = cSplitDDC::Rect;

class TestSplitter : public QObject {
    Q_OBJECT
private slots:
    void band_data()
    {
        QTest::addColumn<long>("orientation");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<Rect>("band");
        const Rect area{100, 50, 900, 650};
        Q_UNUSED(area);
        // Vertical: limits 164 and 836; rows 50..650.
        QTest::newRow("vertical inside") << 1L << QPoint(400, 300) << Rect{398, 50, 402, 650};
        QTest::newRow("vertical left of the limit") << 1L << QPoint(120, 300) << Rect{162, 50, 167, 650};
        QTest::newRow("vertical right of the limit") << 1L << QPoint(880, 300) << Rect{834, 50, 839, 650};
        QTest::newRow("vertical on the right limit") << 1L << QPoint(836, 300) << Rect{834, 50, 838, 650};
        QTest::newRow("other values behave as vertical") << 7L << QPoint(400, 300) << Rect{398, 50, 402, 650};
        // Horizontal: limits 114 and 586; columns 100..900.
        QTest::newRow("horizontal inside") << 2L << QPoint(400, 300) << Rect{100, 298, 900, 302};
        QTest::newRow("horizontal above") << 2L << QPoint(400, 60) << Rect{100, 112, 900, 117};
        QTest::newRow("horizontal exactly on the bottom limit") << 2L << QPoint(400, 586) << Rect{100, 584, 900, 589};
    }
    void band()
    {
        QFETCH(long, orientation);
        QFETCH(QPoint, cursor);
        QFETCH(Rect, band);
        const Rect area{100, 50, 900, 650};
        const cSplitDDC::Margins margins = orientation == 2 ? cSplitDDC::Margins{0, 64, 0, 64}
                                                            : cSplitDDC::Margins{64, 0, 64, 0};
        QCOMPARE(cSplitDDC::BandFor(orientation, area, margins, cursor), band);
    }

    void propertiesAndOrientation()
    {
        cSplitDDC split;
        QCOMPARE(split.Orientation(), 1L);
        QCOMPARE(split.Border(1), 64L);
        QCOMPARE(split.Border(2), 0L);
        split.SetBorder(3, 150);
        QCOMPARE(split.Border(3), 150L);
        for (long bad : {0L, 5L}) {
            try {
                split.SetBorder(bad, 1);
                QFAIL("no error");
            } catch (const rt::Error &e) {
                QCOMPARE(e.Number(), rt::ErrorNumber::SubscriptOutOfRange);
            }
        }
        // Without a split object only the value is stored.
        split.SetOrientation(2);
        QCOMPARE(split.Border(3), 150L);

        QFrame bar;
        bar.setFrameShape(QFrame::Box);
        split.SetOrientation(1);
        split.SetSplitObject(&bar);
        QCOMPARE(bar.frameShape(), QFrame::NoFrame);
        QCOMPARE(bar.cursor().shape(), Qt::SizeHorCursor);
        split.SetOrientation(2);
        QCOMPARE(bar.cursor().shape(), Qt::SizeVerCursor);
        QCOMPARE(split.Border(1), 0L);
        QCOMPARE(split.Border(2), 64L);
        QCOMPARE(split.Border(3), 0L);
        QCOMPARE(split.Border(4), 64L);
    }

    void mouseUpWithoutDragDoesNothing()
    {
        cSplitDDC split;
        QFrame bar;
        bar.move(30, 0);
        split.SetSplitObject(&bar);
        QVERIFY(!split.SplitterFormMouseUp(0, 0));
        QCOMPARE(bar.x(), 30);
    }

    void dragOnMainWindowExcludesMenuAndMovesTheBar()
    {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"));
        auto *body = new QWidget;
        window.setCentralWidget(body);
        auto *bar = new QFrame(body);
        bar->setGeometry(200, 0, 4, 300);
        window.setGeometry(50, 60, 800, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        cSplitDDC split;
        split.SetSplitObject(bar);
        split.SetBorder(1, 10);
        split.SetBorder(3, 150);
        QPoint cursor = window.mapToGlobal(QPoint(300, 100));
        split.setCursorSource([&] { return cursor; });

        split.SplitterMouseDown(&window, 30, 30);
        QVERIFY(split.Dragging());
        const Rect area = split.DragArea();
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        QCOMPARE(area.Left, long(origin.x()));
        QCOMPARE(area.Top, long(origin.y() + window.menuBar()->height()));
        QCOMPARE(area.Right, long(origin.x() + window.width()));
        QCOMPARE(split.LastDrawn(), (Rect{cursor.x() - 2L, area.Top, cursor.x() + 2L, area.Bottom}));

        // Dragged far to the left: the band stays at the left limit.
        cursor = window.mapToGlobal(QPoint(2, 100));
        split.SplitterFormMouseMove(0, 0);
        QCOMPARE(split.LastDrawn().Left, area.Left + 10 - 2);
        QCOMPARE(split.LastDrawn().Right, area.Left + 10 + 3);

        QVERIFY(split.SplitterFormMouseUp(0, 0));
        QVERIFY(!split.Dragging());
        // Released over the left margin: the bar lands at the limit less two pixels.
        QCOMPARE(bar->mapTo(&window, QPoint(0, 0)).x(), 10 - 2);
        QVERIFY(!split.SplitterFormMouseUp(0, 0));
    }
};

QW_TEST_MAIN(TestSplitter)
#include "tst_splitter.moc"
