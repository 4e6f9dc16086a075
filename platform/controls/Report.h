#pragma once

// A small banded report: five sections (report header, page header, detail,
// page footer, report footer) holding labels, text boxes bound to a data
// field by name, and lines, all placed in twips. Detail rows have the
// detail section's height, so the page count is arithmetic and any page can
// be drawn on its own, on demand: a preview or a printout never holds more
// than the page it draws.
//
// Captions of page labels (pageFields set) may hold the page fields %p
// (this page), %P (the number of pages) and %i (the report's title); any
// other caption is printed as it stands.
//
// Nothing is printed past the page's right edge: a box that reaches over
// it is cut there (its text then ends in an ellipsis), a detail column
// that cannot start on the page is left out with its caption, and a label
// marked leftOutNote shows, on every page, how many columns were left out
// (its caption's %o), and only when some were.

#include <QColor>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace ctl {

// The rows a report prints, read by row number (from 0) and field number.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual qint64 rowCount() const = 0;
    // The field of that name, without regard to case; -1 when there is none.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QString text(qint64 row, int field) const = 0;
};

struct ReportItem {
    enum Kind { Label, TextBox, Line };
    QString name;
    Kind kind = Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QString caption;   // labels
    bool pageFields = false; // labels: the caption's %p, %P and %i are filled in
    bool leftOutNote = false; // labels: shown only when columns are left out; %o is their number
    QString dataField; // text boxes
    bool visible = true;
    bool bold = false;
    QColor foreColor = Qt::black;
    QColor backColor;  // invalid: transparent
};

struct ReportSection {
    QString name;
    int height = 0;
    std::vector<ReportItem> items;
};

// One thing drawn on a page, in twips from the page's printable top left.
struct DrawnItem {
    ReportItem::Kind kind;
    QRectF rect;
    QString text;
    bool bold = false;
    QColor foreColor;
    QColor backColor;
};

class Report {
public:
    enum Section { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };
    // Page margins, in twips (one inch each side).
    static constexpr int kLeftMarginTwips = 1440;
    static constexpr int kRightMarginTwips = 1440;
    static constexpr int kTopMarginTwips = 1440;
    static constexpr int kBottomMarginTwips = 1440;

    Report();

    ReportSection &section(Section s) { return m_sections[s]; }
    const ReportSection &section(Section s) const { return m_sections[s]; }
    // The item of that name in any section; raises when there is none.
    ReportItem &Item(const QString &name);

    int ReportWidth = 8928;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QString Title;
    QString FontName = QStringLiteral("Arial");
    double FontSize = 8.25;

    void SetDataSource(std::shared_ptr<ReportSource> source) { m_source = std::move(source); }
    const std::shared_ptr<ReportSource> &DataSource() const { return m_source; }

    // The page the report prints on: A4-sized Letter as the printer gives,
    // in the report's orientation, with the margins above.
    QPageLayout pageLayout(const QPageSize &size = QPageSize(QPageSize::Letter)) const;
    int PageCount(const QPageLayout &layout) const;
    // The visible detail columns that cannot start on the page: too little
    // of the page is left at their left edge to show the start of a text.
    int ColumnsLeftOut(const QPageLayout &layout) const;
    // What page `page` (from 1) shows.
    QVector<DrawnItem> PageItems(int page, const QPageLayout &layout) const;
    // Draws a page with the painter set up for the device's resolution;
    // the painter's origin is the page's printable top left.
    void PaintPage(QPainter &painter, int page, const QPageLayout &layout, double dotsPerInchX,
                   double dotsPerInchY) const;
    // Told after each page printed how many of how many are done; false
    // stops the printing there.
    using PagePrinted = std::function<bool(int printed, int total)>;
    // Prints pages first to last (1-based, 0 for all) on a printer or PDF
    // writer; the device's layout is set to the report's.
    void Print(QPagedPaintDevice &device, int first = 0, int last = 0, const PagePrinted &printed = {}) const;
    // Where an item's text is drawn: inside its box by a small inset. A line
    // of lineHeight that overflows the box by less than a screen pixel gets
    // a box as tall as the line, centred where the old one was: the text
    // stays where it was, and is not clipped for a sliver no one can see
    // (a clip costs every text its own graphics state in a PDF).
    static QRectF TextRect(const QRectF &box, qreal lineHeight);

private:
    struct Pages {
        int firstPageRows = 0;
        int rowsPerPage = 0;
        int count = 1;
    };
    Pages pages(const QPageLayout &layout) const;
    int contentHeight(const QPageLayout &layout) const;
    struct PageFrame {
        int page = 1;
        int pageCount = 1;
        int width = 0;    // the printable width, in twips
        int leftOut = 0;  // detail columns that do not fit it
    };
    void addSection(QVector<DrawnItem> &out, const ReportSection &s, int top, const PageFrame &frame,
                    qint64 row) const;
    QString fieldText(const ReportItem &item, qint64 row) const;

    std::vector<ReportSection> m_sections;
    std::shared_ptr<ReportSource> m_source;
};

} // namespace ctl
