#pragma once

// The report's preview: a modeless window that shows one page at a time,
// drawn when it is shown, with page navigation and Print. Its memory does
// not grow with the number of pages.

#include "platform/controls/Report.h"

#include <QWidget>
#include <memory>

class QLabel;
class QToolButton;
class QPushButton;

namespace ctl {

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(std::shared_ptr<Report> report, QWidget *parent = nullptr);

    const std::shared_ptr<Report> &report() const { return m_report; }
    int Page() const { return m_page; }
    int PageCount() const { return m_pageCount; }
    void SetPage(int page);

    QToolButton *cmdFirst;
    QToolButton *cmdPrevious;
    QToolButton *cmdNext;
    QToolButton *cmdLast;
    QLabel *lblPage;
    QPushButton *cmdPrint;

    QSize sizeHint() const override;

public slots:
    // The printer dialog, then the chosen pages. A long report prints page
    // by page with the program answering between: the preview shows how far
    // it got and takes no input, and a close waits for the printing's end.
    void PrintReport();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class Canvas;
    void update();
    // Lays the pages out on paper of this size.
    void setPageSize(const QPageSize &size);

    bool m_printing = false;
    bool m_closeAsked = false;

    std::shared_ptr<Report> m_report;
    QPageLayout m_layout;
    int m_page = 1;
    int m_pageCount = 1;
    Canvas *m_canvas = nullptr;
};

} // namespace ctl
