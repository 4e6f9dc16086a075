#include "platform/controls/Chart.h"

#include "platform/runtime/Numbers.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ctl {

namespace {

// A long series keeps about this many points per pixel column of the plot:
// its smallest and its largest value, which is all a line can show there.
constexpr int kPointsPerPixel = 2;

// Labels and series names are the data's own text: the chart would read
// them as rich text, so they go to it escaped and show as they stand.
QString shown(const QString &text)
{
    return text.toHtmlEscaped();
}

long twoDimensional(long type)
{
    switch (type) {
    case Chart::Bar3D:
    case Chart::Line3D:
    case Chart::Area3D:
    case Chart::Step3D:
    case Chart::Combination3D:
        return type + 1;
    default:
        return type;
    }
}

// Whether a series of this many rows is drawn reduced on a plot this wide.
bool isReduced(int rows, int pixels)
{
    return rows > qMax(1, pixels) * kPointsPerPixel;
}

// Points (x, y) for one column of the row-major table of the given column
// count: all of them while they fit the plot, else the smallest and largest
// of each pixel column's rows, in the order they come. A million rows are
// read here on every draw, so the scan reads each value straight and once.
QList<QPointF> reducedPoints(const QVector<double> &table, int columns, int column, int rows, int pixels, bool stepped)
{
    QList<QPointF> points;
    const double *values = table.constData();
    const auto value = [values, columns, column](int r) { return values[qsizetype(r) * columns + column]; };
    if (!isReduced(rows, pixels)) {
        points.reserve(stepped ? rows * 2 : rows);
        for (int r = 0; r < rows; ++r) {
            if (stepped) {
                points.append({r - 0.5, value(r)});
                points.append({r + 0.5, value(r)});
            } else {
                points.append({double(r), value(r)});
            }
        }
        return points;
    }
    const int buckets = qMax(1, pixels);
    points.reserve(buckets * 2);
    for (int b = 0; b < buckets; ++b) {
        const int first = int(qint64(rows) * b / buckets);
        const int last = int(qint64(rows) * (b + 1) / buckets);
        if (first >= last)
            continue;
        int lo = first;
        int hi = first;
        double low = value(first);
        double high = low;
        for (int r = first + 1; r < last; ++r) {
            const double v = value(r);
            if (v < low) {
                low = v;
                lo = r;
            }
            if (v > high) {
                high = v;
                hi = r;
            }
        }
        if (lo <= hi) {
            points.append({double(lo), low});
            if (hi != lo)
                points.append({double(hi), high});
        } else {
            points.append({double(hi), high});
            points.append({double(lo), low});
        }
    }
    return points;
}

// Width of its category a label cannot use, in pixels: the axis draws a
// label as a rich-text item with a margin of 4 on either side, and two
// labels side by side keep a little room between them.
constexpr int kLabelGap = 14;

// A category label wraps onto at most this many lines before it stands upright.
constexpr int kMaxLabelLines = 5;
// The axis property holding the labels as given, before any wrapping.
constexpr char kPlainLabels[] = "plainLabels";

// The label broken at blanks into lines no wider than room, as the axis
// shows rich text; empty when that takes too many lines or a word is wider
// than room (a word is never broken: "Canad a" would read as two).
QString wrappedLabel(const QString &label, const QFontMetrics &metrics, qreal room)
{
    const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words)
        if (metrics.horizontalAdvance(word) > room)
            return {};
    QStringList lines;
    for (const QString &word : std::as_const(words)) {
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + QLatin1Char(' ') + word) <= room)
            lines.last() += QLatin1Char(' ') + word;
        else
            lines << word;
    }
    if (lines.size() > kMaxLabelLines)
        return {};
    for (QString &line : lines)
        line = shown(line);
    return lines.join(QStringLiteral("<br>"));
}

// The chart's layout gives the axes under the plot at most this share of
// the height of plot and axes together; a label stood upright that is
// taller than that share leaves it.
constexpr qreal kAxisShare = 0.4;
// What of the axis's share an upright label cannot use, in pixels: the
// margins of its text item, its padding and the axis line.
constexpr qreal kUprightLabelSlack = 12;

// Category labels stand side by side while each fits the width of its
// category, wrapped onto a few lines where that makes them fit, else
// upright: a label is read whole rather than cut, unless it is too long to
// stand in the room the chart gives the axis (below the plot's top down to
// `bottom`), where it ends in an ellipsis so that its start never reads as
// a word of its own.
void fitCategoryLabels(QCategoryAxis *axis, const QRectF &plot, qreal bottom)
{
    const QStringList plain = axis->property(kPlainLabels).toStringList();
    const QFontMetrics metrics(axis->labelsFont());
    const qreal room = plot.width() / qMax(1, int(plain.size())) - kLabelGap;
    QStringList labels;
    bool upright = false;
    for (const QString &label : plain) {
        if (metrics.horizontalAdvance(label) <= room) {
            labels << shown(label);
            continue;
        }
        const QString wrapped = wrappedLabel(label, metrics, room);
        // One label that cannot wrap stands them all upright: the rest
        // need not be tried.
        upright = wrapped.isEmpty();
        if (upright)
            break;
        labels << wrapped;
    }
    if (upright) {
        labels.clear();
        // The plot's top does not move with the labels under it: the room
        // stays the same however they are cut.
        const qreal tallest = qMax(0.0, kAxisShare * (bottom - plot.top()) - kUprightLabelSlack);
        for (const QString &label : plain)
            labels << shown(metrics.horizontalAdvance(label) <= tallest
                                ? label
                                : metrics.elidedText(label, Qt::ElideRight, int(tallest)));
    }
    const QStringList current = axis->categoriesLabels();
    for (int i = 0; i < current.size() && i < labels.size(); ++i)
        if (current.at(i) != labels.at(i))
            axis->replaceLabel(current.at(i), labels.at(i));
    const int angle = upright ? -90 : 0;
    if (axis->labelsAngle() != angle)
        axis->setLabelsAngle(angle);
}

} // namespace

Chart::Chart(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->viewport()->installEventFilter(this);
    m_footnote = new QLabel(this);
    m_footnote->setObjectName(QStringLiteral("footnote"));
    m_footnote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_footnote->setWordWrap(true);
    // The footnote is the user's text (a statement, as often as not).
    m_footnote->setTextFormat(Qt::PlainText);
    m_footnote->setContentsMargins(8, 2, 8, 4);
    m_footnote->hide();
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footnote);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    scheduleDraw();
}

Chart::~Chart() = default;

void Chart::SetChartType(long type)
{
    m_type = type;
    scheduleDraw();
}

void Chart::SetColumnCount(int count)
{
    count = qMax(0, count);
    const int rows = RowCount();
    QVector<double> data(qsizetype(rows) * count, 0.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < qMin(count, ColumnCount()); ++c)
            data[qsizetype(r) * count + c] = m_data[qsizetype(r) * ColumnCount() + c];
    while (m_columnLabels.size() < count)
        m_columnLabels.append(QStringLiteral("C%1").arg(m_columnLabels.size() + 1));
    m_columnLabels = m_columnLabels.mid(0, count);
    m_data = data;
    scheduleDraw();
}

void Chart::SetRowCount(int count)
{
    count = qMax(0, count);
    while (m_rowLabels.size() < count)
        m_rowLabels.append(QStringLiteral("R%1").arg(m_rowLabels.size() + 1));
    m_rowLabels = m_rowLabels.mid(0, count);
    m_data.resize(qsizetype(count) * ColumnCount(), 0.0);
    scheduleDraw();
}

QString Chart::ColumnLabel() const
{
    return m_columnLabels.value(m_column - 1);
}

void Chart::SetColumnLabel(const QString &label)
{
    if (m_column >= 1 && m_column <= ColumnCount())
        m_columnLabels[m_column - 1] = label;
    scheduleDraw();
}

QString Chart::RowLabel() const
{
    return m_rowLabels.value(m_row - 1);
}

void Chart::SetRowLabel(const QString &label)
{
    if (m_row >= 1 && m_row <= RowCount())
        m_rowLabels[m_row - 1] = label;
    scheduleDraw();
}

double &Chart::cell(int row, int column)
{
    return m_data[qsizetype(row - 1) * ColumnCount() + (column - 1)];
}

double Chart::Data() const
{
    if (m_row < 1 || m_row > RowCount() || m_column < 1 || m_column > ColumnCount())
        return 0;
    return m_data[qsizetype(m_row - 1) * ColumnCount() + (m_column - 1)];
}

void Chart::SetData(const QString &text)
{
    if (m_row < 1 || m_row > RowCount() || m_column < 1 || m_column > ColumnCount())
        return;
    cell(m_row, m_column) = rt::Val(text);
    scheduleDraw();
}

void Chart::SetShowLegend(bool show)
{
    m_showLegend = show;
    scheduleDraw();
}

void Chart::SetTitleText(const QString &text)
{
    m_title = text;
    scheduleDraw();
}

QString Chart::FootnoteText() const
{
    return m_footnote->text();
}

void Chart::SetFootnoteText(const QString &text)
{
    m_footnote->setText(text);
    m_footnote->setVisible(!text.isEmpty());
}

void Chart::Repaint()
{
    draw();
}

QImage Chart::Picture()
{
    if (m_drawPending)
        draw();
    return grab().toImage();
}

void Chart::scheduleDraw()
{
    if (m_drawPending)
        return;
    m_drawPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_drawPending)
            draw();
    });
}

int Chart::plotWidthPixels() const
{
    return qMax(1, m_view->width());
}

void Chart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Long series are reduced to the plot's width: a wider plot shows more.
    if (m_drawnWidth != plotWidthPixels())
        scheduleDraw();
}

bool Chart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit MouseDown(mouse->button(), mouse->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

void Chart::draw()
{
    m_drawPending = false;
    m_drawnWidth = plotWidthPixels();
    auto *chart = new QChart;
    chart->setTitle(shown(m_title));
    chart->legend()->setVisible(m_showLegend);
    chart->setBackgroundBrush(Qt::white);
    const long type = twoDimensional(m_type);
    const int rows = RowCount();
    const int columns = ColumnCount();
    const int pixels = m_drawnWidth;
    bool denseLines = false;

    if (type == Pie2D) {
        auto *pie = new QPieSeries;
        for (int r = 1; r <= rows && columns > 0; ++r)
            pie->append(shown(m_rowLabels[r - 1]), qMax(0.0, cell(r, 1)));
        chart->addSeries(pie);
    } else if (type == XY2D) {
        auto *x = new QValueAxis;
        auto *y = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool any = false;
        for (int c = 1; c + 1 <= columns; c += 2) {
            auto *series = new QLineSeries;
            series->setName(shown(m_columnLabels[c]));
            QList<QPointF> points;
            for (int r = 1; r <= rows; ++r) {
                const QPointF p(cell(r, c), cell(r, c + 1));
                points.append(p);
                minX = any ? qMin(minX, p.x()) : p.x();
                maxX = any ? qMax(maxX, p.x()) : p.x();
                minY = any ? qMin(minY, p.y()) : p.y();
                maxY = any ? qMax(maxY, p.y()) : p.y();
                any = true;
            }
            series->replace(points);
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
        x->setRange(minX, maxX > minX ? maxX : minX + 1);
        y->setRange(qMin(0.0, minY), maxY > minY ? maxY : minY + 1);
    } else {
        // Categories along the bottom: every row's label while they fit,
        // else every k-th, each label standing for its run of rows.
        auto *x = new QCategoryAxis;
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        // Labels are fitted, wrapped or stood upright, to be read whole: the
        // axis would otherwise cut an upright one to the room it first gave.
        x->setTruncateLabels(false);
        const int step = rows > kMaxCategoryLabels ? (rows + kMaxCategoryLabels - 1) / kMaxCategoryLabels : 1;
        QSet<QString> used;
        QStringList plain;
        for (int r = 0; r < rows; r += step) {
            // The axis takes each label once; a repeated one is made
            // distinct by invisible marks. An empty one gets a mark too:
            // the axis would place it at the start of the axis, not at its
            // own bar, and move its neighbours' labels with it.
            QString label = m_rowLabels[r];
            if (label.isEmpty())
                label = QChar(0x200B);
            while (used.contains(label))
                label += QChar(0x200B);
            used.insert(label);
            plain << label;
            x->append(shown(label), qMin(rows, r + step) - 0.5);
        }
        // Kept as given: fitting the labels to the plot escapes them once.
        x->setProperty(kPlainLabels, plain);
        x->setStartValue(-0.5);
        x->setRange(-0.5, qMax(0.5, rows - 0.5));
        auto *y = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        connect(chart, &QChart::plotAreaChanged, x,
                [x, chart](const QRectF &plot) { fitCategoryLabels(x, plot, chart->size().height() - chart->margins().bottom()); });
        double minY = 0, maxY = 0;
        for (double v : std::as_const(m_data)) {
            minY = qMin(minY, v);
            maxY = qMax(maxY, v);
        }
        y->setRange(minY, maxY > minY ? maxY : minY + 1);

        const bool bars = type == Bar2D;
        const int barColumns = bars ? columns : type == Combination2D ? qMin(1, columns) : 0;
        if (barColumns > 0) {
            auto *series = new QBarSeries;
            for (int c = 1; c <= barColumns; ++c) {
                auto *set = new QBarSet(shown(m_columnLabels[c - 1]));
                QList<qreal> values;
                values.reserve(rows);
                for (int r = 1; r <= rows; ++r)
                    values.append(cell(r, c));
                set->append(values);
                series->append(set);
            }
            chart->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
        }
        for (int c = barColumns + 1; c <= columns; ++c) {
            denseLines = denseLines || isReduced(rows, pixels);
            const QList<QPointF> points = reducedPoints(m_data, columns, c - 1, rows, pixels, type == Step2D);
            auto *line = new QLineSeries;
            line->setName(shown(m_columnLabels[c - 1]));
            line->replace(points);
            if (type == Area2D) {
                auto *area = new QAreaSeries(line);
                area->setName(shown(m_columnLabels[c - 1]));
                chart->addSeries(area);
                area->attachAxis(x);
                area->attachAxis(y);
            } else {
                chart->addSeries(line);
                line->attachAxis(x);
                line->attachAxis(y);
            }
        }
    }
    // A reduced series fills each pixel column from its lowest to its
    // highest value, where smoothing shows nothing but costs most of the
    // drawing; a short series and a pie keep it.
    m_view->setRenderHint(QPainter::Antialiasing, !denseLines);
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

qsizetype Chart::drawnPoints(int column) const
{
    int index = 0;
    for (QAbstractSeries *s : m_view->chart()->series()) {
        if (auto *bars = qobject_cast<QBarSeries *>(s)) {
            for (QBarSet *set : bars->barSets()) {
                if (++index == column)
                    return set->count();
            }
            continue;
        }
        ++index;
        if (index != column)
            continue;
        if (auto *area = qobject_cast<QAreaSeries *>(s))
            return area->upperSeries()->count();
        if (auto *xy = qobject_cast<QXYSeries *>(s))
            return xy->count();
        if (auto *pie = qobject_cast<QPieSeries *>(s))
            return pie->count();
    }
    return 0;
}

QStringList Chart::drawnCategories() const
{
    for (QAbstractAxis *axis : m_view->chart()->axes(Qt::Horizontal)) {
        if (auto *categories = qobject_cast<QCategoryAxis *>(axis)) {
            QStringList labels = categories->property(kPlainLabels).toStringList();
            for (QString &l : labels)
                l.remove(QChar(0x200B));
            return labels;
        }
    }
    return {};
}

int Chart::drawnLabelsAngle() const
{
    const QList<QAbstractAxis *> axes = m_view->chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? 0 : axes.first()->labelsAngle();
}

int Chart::drawnSeries() const
{
    return int(m_view->chart()->series().size());
}

QString Chart::drawnTitle() const
{
    // The chart reads its title as rich text.
    return QTextDocumentFragment::fromHtml(m_view->chart()->title()).toPlainText();
}

bool Chart::legendShown() const
{
    return m_view->chart()->legend()->isVisible();
}

} // namespace ctl

