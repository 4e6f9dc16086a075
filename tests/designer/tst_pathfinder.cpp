// The path-finder surface: its elbow lines, the grid's numbering and
// neighbours, routes drawn on it, its stored properties and its clickable
// shape when transparent.

#include "designer/Graph.h"
#include "designer/ucPathFinder.h"
#include "platform/controls/Colors.h"
#include "platform/controls/PropertyBag.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"

#include <QPainter>
#include <QSignalSpy>
#include <limits>

namespace {

using Step = PathFinderImage::Step;

// The drawn lines, back in scale units.
QList<QLineF> lines(const ucPathFinder &pf)
{
    QList<QLineF> out;
    for (const Step &s : pf.Image().Steps())
        if (s.kind == Step::Line)
            out << QLineF(pf.toScale(s.a), pf.toScale(s.b));
    return out;
}

bool near(const QLineF &a, const QLineF &b)
{
    return (a.p1() - b.p1()).manhattanLength() < 1e-6 && (a.p2() - b.p2()).manhattanLength() < 1e-6;
}

} // namespace

class TestPathFinder : public QObject {
    Q_OBJECT

private slots:
    void draw_step_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<double>("leg");
        QTest::newRow("far apart: leg midway") << QPointF(1000, 300) << QPointF(3000, 900) << 2000.0;
        QTest::newRow("under 500 apart: an L") << QPointF(1000, 300) << QPointF(1400, 900) << 1000.0;
        QTest::newRow("end to the left: leg at the start") << QPointF(3000, 300) << QPointF(1000, 900) << 3000.0;
    }
    void draw_step()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(double, leg);
        ucPathFinder pf;
        pf.resize(400, 100);
        pf.setScaleWidth(4000);
        pf.setScaleHeight(1000);
        pf.StartOffsetX = start.x();
        pf.StartOffsetY = start.y();
        pf.EndOffsetX = end.x();
        pf.EndOffsetY = end.y();
        pf.DrawStep();
        const QList<QLineF> got = lines(pf);
        QCOMPARE(got.size(), 3);
        QVERIFY(near(got[0], QLineF(start, QPointF(leg, start.y()))));
        QVERIFY(near(got[1], QLineF(QPointF(leg, start.y()), QPointF(leg, end.y()))));
        QVERIFY(near(got[2], QLineF(QPointF(leg, end.y()), end)));
        QCOMPARE(pf.Image().Steps().front().color, 0L);
        pf.Cls();
        QVERIFY(pf.Image().IsEmpty());
    }

    void one_large_step_on_a_narrow_surface()
    {
        ucPathFinder pf;
        pf.resize(80, 60);
        pf.setScaleWidth(800);
        pf.setScaleHeight(600);
        pf.DrawOneLargeStep();
        const QList<QLineF> got = lines(pf);
        QCOMPARE(got.size(), 3);
        QVERIFY(near(got[1], QLineF(1, 0, 1, 600)));
        QVERIFY(near(got[2], QLineF(1, 600, 800, 600)));
    }

    void grid_numbering_and_neighbours()
    {
        ucPathFinder pf;
        pf.resize(200, 100);
        pf.InitializeMap(4, 2);
        QCOMPARE(pf.NodeAt(0, 0), 0);
        QCOMPARE(pf.NodeAt(4, 0), 4);
        QCOMPARE(pf.NodeAt(0, 1), 5);
        QCOMPARE(pf.NodeAt(4, 2), 14);
        QCOMPARE(pf.GetNodeLeft(7), 2);
        QCOMPARE(pf.GetNodeTop(7), 1);
        QCOMPARE(pf.graph()->GetNodeCount(), 15);
        QCOMPARE(pf.ScaleWidth(), 4.0);
        QCOMPARE(pf.ScaleHeight(), 2.0);
        auto neighbours = [&](int node) {
            int n = 0;
            for (int other = 0; other <= 15; ++other)
                n += pf.graph()->GetEdgeWeight(node, other) > 0 && pf.graph()->GetEdgeWeight(other, node) > 0;
            return n;
        };
        QCOMPARE(neighbours(0), 3);  // corner
        QCOMPARE(neighbours(14), 3); // corner
        QCOMPARE(neighbours(2), 5);  // top edge
        QCOMPARE(neighbours(5), 5);  // left edge
        QCOMPARE(neighbours(7), 8);  // inside
        // The last point of a row is not linked to the first of the next.
        QCOMPARE(pf.graph()->GetEdgeWeight(4, 5), -1.0);
        // Resizing keeps one unit per cell.
        pf.resize(300, 300);
        QCOMPARE(pf.ScaleWidth(), 4.0);
    }

    void route_is_drawn_and_reported()
    {
        ucPathFinder pf;
        pf.resize(200, 100);
        pf.InitializeMap(4, 2);
        pf.UseOffset = true;
        pf.StartOffsetX = 0.5;
        pf.StartOffsetY = 0;
        pf.EndOffsetX = 2;
        pf.EndOffsetY = 2.5;
        QSignalSpy spy(&pf, &ucPathFinder::PathCalculated);
        pf.GetPath(0, 0, 2, 2);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("0\\6\\12"));
        const QList<QLineF> got = lines(pf);
        QCOMPARE(got.size(), 4); // start offset, two steps, end offset
        QVERIFY(near(got[0], QLineF(0.5, 0, 0, 0)));
        QVERIFY(near(got[1], QLineF(0, 0, 1, 1)));
        QVERIFY(near(got[3], QLineF(2, 2.5, 2, 2)));
        // Around a removed point.
        pf.Cls();
        pf.DeletePoint(1, 1);
        pf.GetPathUsingNodes(0, 12);
        QVERIFY(!spy.last()[0].toString().split('\\').contains("6"));
        // An unreachable end draws nothing.
        pf.Cls();
        pf.DeleteNode(12);
        pf.GetPathUsingNodes(0, 12);
        QCOMPARE(spy.last()[0].toString(), QString());
        QVERIFY(pf.Image().IsEmpty());
    }

    void router_errors()
    {
        ucPathFinder pf;
        auto expect = [](long number, const std::function<void()> &call) {
            try {
                call();
                return false;
            } catch (const rt::Error &e) {
                return e.Number() == number;
            }
        };
        QVERIFY(expect(91, [&] { pf.GetPath(0, 0, 1, 1); }));
        pf.InitializeMap(4, 2);
        // x 5 of row 0 would be node 5, the first point of row 1.
        QVERIFY(expect(rt::ErrorNumber::SubscriptOutOfRange, [&] { pf.GetPath(0, 0, 5, 0); }));
        QVERIFY(expect(rt::ErrorNumber::SubscriptOutOfRange, [&] { pf.DeletePoint(0, 3); }));
    }

    // A grid too large to hold ends the set-up silently with a new, empty
    // graph; the router then refuses, and a usable size works again.
    void oversized_maps_end_silently_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("20000 x 20000") << 20000 << 20000;
        QTest::newRow("node count past 32 bits") << 50000 << 50000;
        QTest::newRow("largest width") << std::numeric_limits<int>::max() << 0;
        QTest::newRow("largest both") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
    }
    void oversized_maps_end_silently()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ucPathFinder pf;
        pf.resize(200, 100);
        pf.InitializeMap(4, 2);
        pf.InitializeMap(width, height);
        QVERIFY(pf.graph());
        QVERIFY(pf.graph()->GetNodeCount() <= 0);
        QVERIFY_THROWS_EXCEPTION(rt::Error, pf.GetPath(0, 0, 1, 1));
        pf.InitializeMap(4, 2);
        QCOMPARE(pf.graph()->GetNodeCount(), 15);
    }

    void properties_from_an_empty_bag_and_back()
    {
        QWidget host;
        QFont hostFont = host.font();
        hostFont.setPointSize(13);
        host.setFont(hostFont);
        auto *pf = new ucPathFinder(&host);
        pf->ReadProperties(ctl::PropertyBag());
        QCOMPARE(pf->ScaleWidth(), 10905.0);
        QCOMPARE(pf->ScaleHeight(), 5805.0);
        QCOMPARE(pf->DrawWidth(), 1);
        QCOMPARE(pf->BackStyle(), 1);
        QCOMPARE(pf->BackColor(), ctl::vbButtonFace);
        QCOMPARE(ctl::OleColor(pf->BackColor()), QApplication::palette().color(QPalette::Button));
        QCOMPARE(pf->font().pointSize(), 13);

        ctl::PropertyBag untouched;
        pf->WriteProperties(untouched);
        QVERIFY(untouched.Keys().isEmpty());

        pf->setBackColor(ctl::RGB(90, 110, 80));
        pf->setBackStyle(0);
        pf->setDrawWidth(3);
        pf->setScaleWidth(500);
        ctl::PropertyBag bag;
        pf->WriteProperties(bag);
        QCOMPARE(bag.Keys(), (QStringList{"BackColor", "BackStyle", "ScaleWidth", "DrawWidth"}));
        ucPathFinder copy(&host);
        copy.ReadProperties(bag);
        QCOMPARE(copy.BackColor(), ctl::RGB(90, 110, 80));
        QCOMPARE(copy.BackStyle(), 0);
        QCOMPARE(copy.DrawWidth(), 3);
        QCOMPARE(copy.ScaleWidth(), 500.0);

        // The mouse icon is kept, not shown.
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        copy.setMouseIcon(icon);
        QCOMPARE(copy.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!copy.MouseIcon().isNull());
    }

    // Part of a picture, stretched, combined with the background by the
    // opcode; the pointer follows MousePointer.
    void pictures_and_the_pointer()
    {
        QPixmap picture(20, 10);
        picture.fill(Qt::red);
        {
            QPainter p(&picture);
            p.fillRect(10, 0, 10, 10, Qt::blue);
        }
        ucPathFinder pf;
        pf.resize(100, 100);
        pf.setScaleWidth(100); // one unit a pixel
        pf.setScaleHeight(100);
        pf.setBackColor(ctl::RGB(255, 255, 255));
        // The right half only, stretched to 40 x 40 at 10, 10.
        pf.PaintPicture(picture, 10, 10, 40, 40, 10, 0, 10, 10);
        // All of it at its own size at 60, 60, XOR-ed onto the white.
        pf.PaintPicture(picture, 60, 60, -1, -1, -1, -1, -1, -1, ucPathFinder::vbSrcInvert);
        const QImage shown = pf.grab().toImage();
        QCOMPARE(QColor(shown.pixel(12, 12)), QColor(Qt::blue));
        QCOMPARE(QColor(shown.pixel(47, 47)), QColor(Qt::blue));
        QCOMPARE(QColor(shown.pixel(55, 30)), QColor(Qt::white));
        QCOMPARE(QColor(shown.pixel(62, 62)), QColor(Qt::cyan));    // white ^ red
        QCOMPARE(QColor(shown.pixel(75, 62)), QColor(Qt::yellow));  // white ^ blue
        QCOMPARE(QColor(shown.pixel(85, 62)), QColor(Qt::white));

        const struct {
            int pointer;
            Qt::CursorShape shape;
        } pointers[] = {{2, Qt::CrossCursor}, {11, Qt::WaitCursor}, {9, Qt::SizeHorCursor}, {14, Qt::WhatsThisCursor}};
        QWidget host;
        auto *inside = new ucPathFinder(&host);
        for (const auto &c : pointers) {
            inside->setMousePointer(c.pointer);
            QCOMPARE(inside->MousePointer(), c.pointer);
            QCOMPARE(inside->cursor().shape(), c.shape);
        }
        for (int unset : {0, 99}) {
            inside->setMousePointer(11);
            inside->setMousePointer(unset);
            QVERIFY(!inside->testAttribute(Qt::WA_SetCursor));
        }
    }

    void transparent_surface_takes_clicks_only_on_its_drawing()
    {
        QWidget canvas;
        canvas.resize(300, 200);
        auto *below = new QWidget(&canvas);
        below->setGeometry(0, 0, 300, 200);
        auto *pf = new ucPathFinder(&canvas);
        pf->setGeometry(0, 0, 300, 200);
        pf->setScaleWidth(3000);
        pf->setScaleHeight(2000);
        pf->setDrawWidth(3);
        pf->StartOffsetX = 200;
        pf->StartOffsetY = 200;
        pf->EndOffsetX = 2800;
        pf->EndOffsetY = 1500;
        pf->DrawStep();
        pf->setMaskPicture(pf->Image());
        pf->setBackStyle(0);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCOMPARE(canvas.childAt(150, 80), pf);   // on the upright leg
        QCOMPARE(canvas.childAt(60, 20), pf);    // on the first level segment
        QCOMPARE(canvas.childAt(60, 100), below); // in the empty part
        QSignalSpy ups(pf, &ucPathFinder::MouseUp);
        QTest::mouseClick(canvas.windowHandle(), Qt::RightButton, {}, QPoint(150, 80));
        QCOMPARE(ups.size(), 1);
        QCOMPARE(ups[0][0].toInt(), 2);
    }
};

QW_TEST_MAIN(TestPathFinder)
#include "tst_pathfinder.moc"
