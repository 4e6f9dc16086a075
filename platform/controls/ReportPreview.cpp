#include "platform/controls/ReportPreview.h"

#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Interaction.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ctl {

namespace {

// While printing, the event loop turns at least this often.
constexpr qint64 kMillisecondsBetweenEvents = 40;
// The page shows at this many screen pixels per inch, with a grey border.
constexpr double kPreviewDpi = 96.0;
constexpr int kBorderPixels = 12;

} // namespace

class ReportPreview::Canvas : public QWidget {
public:
    explicit Canvas(ReportPreview *owner) : QWidget(owner), m_owner(owner) {}

    QSize sizeHint() const override
    {
        const QSizeF inches = m_owner->m_layout.fullRect(QPageLayout::Inch).size();
        return QSize(int(inches.width() * kPreviewDpi), int(inches.height() * kPreviewDpi))
               + QSize(2 * kBorderPixels, 2 * kBorderPixels);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::gray);
        const QRect paper(QPoint(kBorderPixels, kBorderPixels), sizeHint() - QSize(2 * kBorderPixels, 2 * kBorderPixels));
        painter.fillRect(paper, Qt::white);
        const QRectF printable = m_owner->m_layout.paintRect(QPageLayout::Inch);
        painter.translate(paper.left() + printable.left() * kPreviewDpi, paper.top() + printable.top() * kPreviewDpi);
        m_owner->m_report->PaintPage(painter, m_owner->m_page, m_owner->m_layout, kPreviewDpi, kPreviewDpi);
    }

private:
    ReportPreview *m_owner;
};

ReportPreview::ReportPreview(std::shared_ptr<Report> report, QWidget *parent)
    : QWidget(parent, Qt::Window), m_report(std::move(report))
{
    setWindowTitle(QStringLiteral("Report Preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The pages as the printer lays them out, on its own paper.
    setPageSize(QPrinter().pageLayout().pageSize());

    auto *bar = new QHBoxLayout;
    const auto button = [&](const QString &text, const QString &name) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(name);
        bar->addWidget(b);
        return b;
    };
    cmdFirst = button(QStringLiteral("|<"), QStringLiteral("cmdFirst"));
    cmdPrevious = button(QStringLiteral("<"), QStringLiteral("cmdPrevious"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(lblPage);
    cmdNext = button(QStringLiteral(">"), QStringLiteral("cmdNext"));
    cmdLast = button(QStringLiteral(">|"), QStringLiteral("cmdLast"));
    bar->addStretch(1);
    cmdPrint = new QPushButton(QStringLiteral("&Print..."), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    bar->addWidget(cmdPrint);

    m_canvas = new Canvas(this);
    m_canvas->setFixedSize(m_canvas->sizeHint());
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);

    connect(cmdFirst, &QToolButton::clicked, this, [this] { SetPage(1); });
    connect(cmdPrevious, &QToolButton::clicked, this, [this] { SetPage(m_page - 1); });
    connect(cmdNext, &QToolButton::clicked, this, [this] { SetPage(m_page + 1); });
    connect(cmdLast, &QToolButton::clicked, this, [this] { SetPage(m_pageCount); });
    connect(cmdPrint, &QPushButton::clicked, this, &ReportPreview::PrintReport);
    update();
}

QSize ReportPreview::sizeHint() const
{
    return {m_canvas->sizeHint().width() + 40, qMin(m_canvas->sizeHint().height() + 60, 900)};
}

void ReportPreview::setPageSize(const QPageSize &size)
{
    m_layout = m_report->pageLayout(size);
    m_pageCount = m_report->PageCount(m_layout);
    m_page = qBound(1, m_page, m_pageCount);
    if (m_canvas)
        m_canvas->setFixedSize(m_canvas->sizeHint());
}

void ReportPreview::SetPage(int page)
{
    m_page = qBound(1, page, m_pageCount);
    update();
}

void ReportPreview::update()
{
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(m_page).arg(m_pageCount));
    cmdFirst->setEnabled(m_page > 1);
    cmdPrevious->setEnabled(m_page > 1);
    cmdNext->setEnabled(m_page < m_pageCount);
    cmdLast->setEnabled(m_page < m_pageCount);
    m_canvas->update();
}

void ReportPreview::PrintReport()
{
    QPrinter printer;
    printer.setPageSize(m_layout.pageSize());
    printer.setPageOrientation(m_report->Orientation);
    printer.setFromTo(1, m_pageCount);
    if (!rt::ShowPrinter(printer))
        return;
    // Paper chosen in the dialog is laid out here too, so that the pages
    // shown are the pages printed.
    if (!printer.pageLayout().pageSize().isEquivalentTo(m_layout.pageSize())) {
        setPageSize(printer.pageLayout().pageSize());
        update();
    }
    rt::HourglassGuard hourglass;
    const bool range = printer.printRange() == QPrinter::PageRange;
    QPointer<ReportPreview> alive(this);
    m_printing = true;
    setEnabled(false);
    const auto done = qScopeGuard([&] {
        if (!alive)
            return;
        m_printing = false;
        setEnabled(true);
        update();
        if (m_closeAsked)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const auto onPage = [&](int printed, int total) {
        if (sinceEvents.elapsed() < kMillisecondsBetweenEvents)
            return true;
        lblPage->setText(QStringLiteral("Printing page %1 of %2").arg(printed).arg(total));
        rt::DoEvents();
        sinceEvents.restart();
        // Only the program's end takes the preview away now.
        return !alive.isNull();
    };
    try {
        m_report->Print(printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0, onPage);
    } catch (const rt::Error &e) {
        // The rows went away while they printed (the other windows run on).
        printer.abort();
        rt::MsgBox(e.Description(), rt::vbExclamation, QStringLiteral("Print"));
        return;
    }
    if (!alive)
        printer.abort();
}

void ReportPreview::closeEvent(QCloseEvent *event)
{
    if (m_printing) {
        m_closeAsked = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace ctl
