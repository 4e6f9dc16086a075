// The table map with 500 boxes and 1,000 joins (two foreign keys per table
// in an SQLite database, added by AddAll), shown offscreen:
// - drawing every join (target: 100 ms or less);
// - one scroll step and back, the repaint included, against the same step
//   of a plain QPainter drawing, apart from the program, the same picture:
//   the boxes where the map has them (a framed rectangle, its caption in a
//   band on top, its columns listed under it) and an elbow line for each
//   join, from a column's row of one box to a column's row of the other;
//   each side draws only what is in view, and a step moves what is drawn
//   and paints the strip that comes into view, as Qt's scroll areas do.
//   The two alternate round by round (aim: at most 1.3 times);
// - the memory a join holds: the map with joins less the map with the same
//   boxes only, per join (target: 2 KB or less).

#include "bench/BenchTiming.h"
#include "bench/support/LiveBytes.h"
#include "designer/ucTableMap.h"
#include "frame/modSkin.h"
#include "platform/ado/Connection.h"
#include "session_state/modMain.h"
#include "tests/designer/TableMapDriver.h"

#include "platform/controls/ListView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTables = 500;
constexpr int kRounds = bench::kMinRounds;
// Where the boxes stand for the scroll: rows of this many, a box this many
// twips from the next.
constexpr int kBoxesInARow = 16;
constexpr int kBoxPitchTwips = 3000;

// One run in milliseconds; with paint, the repaint the run causes counts too.
double runMs(const std::function<void()> &run, bool withPaint)
{
    QApplication::processEvents();
    return bench::timeMs([&] {
        run();
        if (withPaint)
            QApplication::processEvents();
    });
}

// The median of a few runs.
double medianMs(const std::function<void()> &run, bool withPaint)
{
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i)
        ms.push_back(runMs(run, withPaint));
    return bench::median(ms);
}

void makeDatabase(const QString &file)
{
    modMain::OpenConnection(QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file));
    modMain::gConn->BeginTrans();
    for (int i = 0; i < kTables; ++i)
        modMain::gConn->Execute(QStringLiteral("CREATE TABLE T%1 (id INTEGER PRIMARY KEY, a INTEGER REFERENCES "
                                               "T%2(id), b INTEGER REFERENCES T%3(id), c VARCHAR(10))")
                                    .arg(i)
                                    .arg((i + 1) % kTables)
                                    .arg((i + 2) % kTables));
    modMain::gConn->CommitTrans();
}

// Scrolls one small step right and back again.
void scrollStep(QScrollBar *bar)
{
    bar->setValue(bar->value() + bar->singleStep());
    bar->setValue(bar->value() - bar->singleStep());
}

// The floor: the map's picture drawn by a plain QPainter in a scroll area.
class PlainMap : public QAbstractScrollArea {
public:
    struct Box {
        QRect rect;
        QString caption;
        QStringList columns;
    };

    // The boxes and joins of a map, where it shows them (in pixels).
    explicit PlainMap(const ucTableMap &map)
    {
        const int row = fontMetrics().height() + 2;
        QRect all;
        std::vector<int> slot(size_t(map.highestBoxIndex()) + 1, -1);
        for (int i = 1; i <= map.highestBoxIndex(); ++i) {
            const ctl::ListView *lv = map.box(i);
            if (!lv)
                continue;
            Box b{lv->geometry(), lv->ColumnHeaderCount() ? lv->ColumnHeaderText(1) : QString(), {}};
            for (int k = 1; k <= lv->ListItemCount(); ++k)
                b.columns << lv->ItemText(k);
            slot[size_t(i)] = int(m_boxes.size());
            all |= b.rect;
            m_boxes.push_back(b);
        }
        const auto rowY = [&](const Box &b, const QString &column) {
            return b.rect.top() + row + int(std::max<qsizetype>(b.columns.indexOf(column), 0)) * row + row / 2;
        };
        for (const JoinRecord &r : map.joins().Records()) {
            const int s1 = slot.at(size_t(r.Table1Index.toInt())), s2 = slot.at(size_t(r.Table2Index.toInt()));
            const Box &b1 = m_boxes[size_t(s1)], &b2 = m_boxes[size_t(s2)];
            const bool rightward = b2.rect.left() > b1.rect.left();
            const QPoint a(rightward ? b1.rect.right() : b1.rect.left(), rowY(b1, r.Field1));
            const QPoint b(rightward ? b2.rect.left() : b2.rect.right(), rowY(b2, r.Field2));
            const int middle = (a.x() + b.x()) / 2;
            m_joins.push_back(QPolygon({a, QPoint(middle, a.y()), QPoint(middle, b.y()), b}));
        }
        m_rowHeight = row;
        m_size = all.united(QRect(0, 0, 1, 1)).bottomRight() + QPoint(1, 1);
    }

    void setScrollStep(int pixels) { horizontalScrollBar()->setSingleStep(pixels); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        horizontalScrollBar()->setRange(0, std::max(0, m_size.x() - viewport()->width()));
        verticalScrollBar()->setRange(0, std::max(0, m_size.y() - viewport()->height()));
    }
    void scrollContentsBy(int dx, int dy) override { viewport()->scroll(dx, dy); }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(viewport());
        const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        p.translate(-offset);
        const QRect shown = event->rect().translated(offset);
        p.fillRect(shown, Qt::white);
        p.setPen(QPen(Qt::black, 2));
        for (const QPolygon &join : m_joins) {
            if (join.boundingRect().adjusted(-6, -6, 6, 6).intersects(shown)) {
                p.drawPolyline(join);
                p.drawEllipse(QPoint((join[1].x()), (join[1].y() + join[2].y()) / 2), 5, 5);
            }
        }
        p.setPen(Qt::black);
        for (const Box &b : m_boxes) {
            if (!b.rect.intersects(shown))
                continue;
            p.fillRect(b.rect, Qt::white);
            p.drawRect(b.rect.adjusted(0, 0, -1, -1));
            QRect line(b.rect.left() + 2, b.rect.top(), b.rect.width() - 4, m_rowHeight);
            p.fillRect(line, Qt::lightGray);
            p.drawText(line, Qt::AlignVCenter, b.caption);
            for (const QString &column : b.columns) {
                line.translate(0, m_rowHeight);
                if (line.top() > b.rect.bottom())
                    break;
                if (line.intersects(shown))
                    p.drawText(line, Qt::AlignVCenter, column);
            }
        }
    }

private:
    std::vector<Box> m_boxes;
    std::vector<QPolygon> m_joins;
    int m_rowHeight = 0;
    QPoint m_size;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    modSkin::SetSkin(0);
    QTemporaryDir dir;
    makeDatabase(dir.filePath(QStringLiteral("map.db")));

    // The map with the boxes alone, for the memory the joins add.
    long long before = LiveBytes();
    ucTableMap plain;
    plain.resize(1200, 800);
    plain.show();
    for (int i = 0; i < kTables; ++i)
        plain.AddTable(QStringLiteral("T%1").arg(i));
    QApplication::processEvents();
    const long long plainBytes = LiveBytes() - before;

    before = LiveBytes();
    ucTableMap joined;
    joined.resize(1200, 800);
    joined.show();
    joined.AddAll();
    QApplication::processEvents();
    const long long joinedBytes = LiveBytes() - before;
    const int joins = joined.joins().Count();

    // The boxes in rows of kBoxesInARow: wider than the view, within the
    // widest range a scroll bar takes, so that a step moves them all.
    for (int i = 1; i <= joined.highestBoxIndex(); ++i)
        joined.moveBox(i, (i - 1) % kBoxesInARow * kBoxPitchTwips, (i - 1) / kBoxesInARow * kBoxPitchTwips);
    joined.resize(joined.width() + 1, joined.height());
    TableMapDriver(joined).DrawJoins(-1);
    QApplication::processEvents();
    const double draw = medianMs([&] { TableMapDriver(joined).DrawJoins(-1); }, false);
    const double drawPainted = medianMs([&] { TableMapDriver(joined).DrawJoins(-1); }, true);

    // The floor scrolls as far a step as the map moves its boxes.
    PlainMap floor(joined);
    floor.resize(joined.size());
    floor.show();
    QScrollBar *bar = joined.horizontalBar();
    const ctl::ListView *watched = joined.box(joined.highestBoxIndex());
    const int boxX = watched->x();
    bar->setValue(bar->value() + bar->singleStep());
    const int stepPixels = boxX - watched->x();
    bar->setValue(bar->value() - bar->singleStep());
    floor.setScrollStep(stepPixels);
    QApplication::processEvents();
    const bench::Ratios steps = bench::alternateMeasured(
        kRounds, [&] { return runMs([&] { scrollStep(joined.horizontalBar()); }, true); },
        [&] { return runMs([&] { scrollStep(floor.horizontalScrollBar()); }, true); });
    const double perJoin = joins > 0 ? double(joinedBytes - plainBytes) / joins : 0;

    std::printf("%d boxes, %d joins; a scroll step moves %d pixels\n", kTables, joins, stepPixels);
    if (joins != 2 * kTables || stepPixels <= 0)
        return 1;
    bench::reportLimit("DrawJoins, all joins (median)", draw, 100, "ms");
    std::printf("%-52s %9.1f ms (median, reported)\n", "DrawJoins and the repaint", drawPainted);
    steps.reportTimes("one scroll step (and back) vs a QPainter drawing", 1.3, "QPainter");
    bench::reportLimit("memory per join", perJoin, 2048, "bytes");
    return bench::exitStatus();
}
