#include "platform/controls/Report.h"

#include "platform/runtime/Error.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace ctl {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;
// Text sits this far inside its box, in twips.
constexpr double kTextInsetTwips = 30.0;
// A line taller than its box by less than this (a pixel on a 96 dpi
// screen), in twips, is drawn unclipped.
constexpr double kUnclippedOverflowTwips = 15.0;
// The runtime's "subscript out of range" for an unknown item name.
constexpr long kNoSuchItem = 9;
// A box that starts closer than this to the page's right edge, and does
// not end before it, could show no more than a sliver of its text: it is
// left out instead.
constexpr int kLeastRoomTwips = 360;

int printableWidth(const QPageLayout &layout)
{
    return int(layout.paintRect(QPageLayout::Inch).width() * kTwipsPerInch);
}

bool startsOffPage(const ReportItem &item, int width)
{
    return item.left >= width || (item.left + item.width > width && width - item.left < kLeastRoomTwips);
}

} // namespace

Report::Report()
{
    m_sections.resize(5);
    m_sections[ReportHeader].name = QStringLiteral("RHS");
    m_sections[PageHeader].name = QStringLiteral("PHS");
    m_sections[Detail].name = QStringLiteral("DS");
    m_sections[PageFooter].name = QStringLiteral("PFS");
    m_sections[ReportFooter].name = QStringLiteral("RFS");
}

ReportItem &Report::Item(const QString &name)
{
    for (ReportSection &s : m_sections)
        for (ReportItem &item : s.items)
            if (item.name.compare(name, Qt::CaseInsensitive) == 0)
                return item;
    throw rt::Error(kNoSuchItem, QStringLiteral("The report has no control named %1.").arg(name));
}

QPageLayout Report::pageLayout(const QPageSize &size) const
{
    return QPageLayout(size, Orientation,
                       QMarginsF(kLeftMarginTwips / kTwipsPerInch, kTopMarginTwips / kTwipsPerInch,
                                 kRightMarginTwips / kTwipsPerInch, kBottomMarginTwips / kTwipsPerInch),
                       QPageLayout::Inch);
}

int Report::contentHeight(const QPageLayout &layout) const
{
    return int(layout.paintRect(QPageLayout::Inch).height() * kTwipsPerInch);
}

// The first page carries the report header; every page a page header and a
// page footer; the report footer follows the last row, on a page of its own
// when it does not fit under it.
Report::Pages Report::pages(const QPageLayout &layout) const
{
    Pages p;
    const int content = contentHeight(layout);
    const int frame = m_sections[PageHeader].height + m_sections[PageFooter].height;
    const int detail = qMax(1, m_sections[Detail].height);
    p.rowsPerPage = qMax(1, (content - frame) / detail);
    p.firstPageRows = qMax(0, (content - frame - m_sections[ReportHeader].height) / detail);
    const qint64 rows = m_source ? m_source->rowCount() : 0;
    qint64 count = 1;
    qint64 lastRows = qMin<qint64>(rows, p.firstPageRows);
    if (rows > p.firstPageRows) {
        const qint64 rest = rows - p.firstPageRows;
        count += (rest + p.rowsPerPage - 1) / p.rowsPerPage;
        lastRows = rest - (rest - 1) / p.rowsPerPage * p.rowsPerPage;
    }
    const int used = frame + (count == 1 ? m_sections[ReportHeader].height : 0) + int(lastRows) * detail;
    if (used + m_sections[ReportFooter].height > content)
        ++count;
    p.count = int(qMin<qint64>(count, std::numeric_limits<int>::max()));
    return p;
}

int Report::PageCount(const QPageLayout &layout) const
{
    return pages(layout).count;
}

int Report::ColumnsLeftOut(const QPageLayout &layout) const
{
    const int width = printableWidth(layout);
    int count = 0;
    for (const ReportItem &item : m_sections[Detail].items)
        count += item.kind == ReportItem::TextBox && item.visible && item.width > 0 && startsOffPage(item, width);
    return count;
}

QString Report::fieldText(const ReportItem &item, qint64 row) const
{
    if (!m_source)
        return {};
    const int field = m_source->fieldIndex(item.dataField);
    return field < 0 ? QString() : m_source->text(row, field);
}

void Report::addSection(QVector<DrawnItem> &out, const ReportSection &s, int top, const PageFrame &frame,
                        qint64 row) const
{
    for (const ReportItem &item : s.items) {
        if (!item.visible || (item.leftOutNote && frame.leftOut == 0))
            continue;
        if (item.kind != ReportItem::Line && startsOffPage(item, frame.width))
            continue;
        DrawnItem d;
        d.kind = item.kind;
        d.bold = item.bold;
        d.foreColor = item.foreColor;
        d.backColor = item.backColor;
        // Nothing reaches past the page's right edge, where the paper ends
        // or the printer cannot print.
        const int width = qMax(0, qMin(item.width, frame.width - item.left));
        if (item.kind == ReportItem::Line) {
            d.rect = QRectF(item.left, top + item.top, width, 0);
        } else {
            d.rect = QRectF(item.left, top + item.top, width, item.height);
            if (item.kind == ReportItem::TextBox) {
                d.text = fieldText(item, row);
            } else {
                d.text = item.caption;
                if (item.pageFields) {
                    d.text.replace(QLatin1String("%p"), QString::number(frame.page));
                    d.text.replace(QLatin1String("%P"), QString::number(frame.pageCount));
                    d.text.replace(QLatin1String("%i"), Title);
                }
                if (item.leftOutNote)
                    d.text.replace(QLatin1String("%o"), QString::number(frame.leftOut));
            }
        }
        out.append(d);
    }
}

QVector<DrawnItem> Report::PageItems(int page, const QPageLayout &layout) const
{
    QVector<DrawnItem> out;
    const Pages p = pages(layout);
    if (page < 1 || page > p.count)
        return out;
    const qint64 rows = m_source ? m_source->rowCount() : 0;
    PageFrame frame;
    frame.page = page;
    frame.pageCount = p.count;
    frame.width = printableWidth(layout);
    frame.leftOut = ColumnsLeftOut(layout);
    int y = 0;
    if (page == 1) {
        addSection(out, m_sections[ReportHeader], y, frame, -1);
        y += m_sections[ReportHeader].height;
    }
    addSection(out, m_sections[PageHeader], y, frame, -1);
    y += m_sections[PageHeader].height;
    const qint64 first = page == 1 ? 0 : p.firstPageRows + qint64(page - 2) * p.rowsPerPage;
    const qint64 last = qMin(rows, page == 1 ? qint64(p.firstPageRows) : first + p.rowsPerPage);
    for (qint64 r = first; r < last; ++r) {
        addSection(out, m_sections[Detail], y, frame, r);
        y += m_sections[Detail].height;
    }
    if (page == p.count)
        addSection(out, m_sections[ReportFooter], y, frame, -1);
    addSection(out, m_sections[PageFooter], contentHeight(layout) - m_sections[PageFooter].height, frame, -1);
    return out;
}

void Report::PaintPage(QPainter &painter, int page, const QPageLayout &layout, double dotsPerInchX,
                       double dotsPerInchY) const
{
    painter.save();
    painter.scale(dotsPerInchX / kTwipsPerInch, dotsPerInchY / kTwipsPerInch);
    const QPen linePen(Qt::black, 0);
    QColor penColor;
    painter.setPen(penColor);
    QFont font(FontName);
    font.setPixelSize(qRound(FontSize * kTwipsPerPoint));
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF plainMetrics(font, painter.device());
    const QFontMetricsF boldMetrics(bold, painter.device());
    painter.setFont(font);
    bool boldSet = false;
    // The rules go out together after the texts: one path, not one a row.
    QVector<QLineF> lines;
    for (const DrawnItem &d : PageItems(page, layout)) {
        if (d.kind == ReportItem::Line) {
            lines.append(QLineF(d.rect.topLeft(), d.rect.topRight()));
            continue;
        }
        if (d.rect.width() <= 0)
            continue;
        if (d.backColor.isValid())
            painter.fillRect(d.rect, d.backColor);
        if (d.bold != boldSet) {
            painter.setFont(d.bold ? bold : font);
            boldSet = d.bold;
        }
        if (d.foreColor != penColor) {
            painter.setPen(d.foreColor);
            penColor = d.foreColor;
        }
        const QFontMetricsF &metrics = boldSet ? boldMetrics : plainMetrics;
        const QRectF textRect = TextRect(d.rect, metrics.height());
        // A text wider than its box ends in an ellipsis, so that a cut word
        // or number never reads as a shorter one.
        const QString text = metrics.horizontalAdvance(d.text) > textRect.width()
                                 ? metrics.elidedText(d.text, Qt::ElideRight, textRect.width())
                                 : d.text;
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    painter.setPen(linePen);
    painter.drawLines(lines);
    painter.restore();
}

QRectF Report::TextRect(const QRectF &box, qreal lineHeight)
{
    QRectF r = box.adjusted(kTextInsetTwips, 0, -kTextInsetTwips, 0);
    if (lineHeight > r.height() && lineHeight - r.height() < kUnclippedOverflowTwips) {
        const qreal centre = r.center().y();
        r.setTop(centre - lineHeight / 2);
        r.setHeight(lineHeight);
    }
    return r;
}

void Report::Print(QPagedPaintDevice &device, int first, int last, const PagePrinted &printed) const
{
    const QPageLayout layout = pageLayout(device.pageLayout().pageSize());
    device.setPageLayout(layout);
    const int count = PageCount(layout);
    first = first < 1 ? 1 : first;
    last = last < 1 || last > count ? count : last;
    QPainter painter(&device);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device.newPage();
        PaintPage(painter, page, layout, device.logicalDpiX(), device.logicalDpiY());
        if (printed && !printed(page - first + 1, last - first + 1))
            return;
    }
}

} // namespace ctl
