#pragma once

// The columnar report the result windows print: the fixed design of thirty
// column slots (a caption label in the page header and a text box in the
// detail band each), fitted at run time to the columns of a grid, and its
// preview.

#include "platform/ado/Recordset.h"
#include "platform/controls/Report.h"

#include <QString>
#include <QVector>
#include <memory>

class QWidget;

namespace viewers {

// A recordset's rows as report rows, read without moving the recordset.
class RecordsetReportSource : public ctl::ReportSource {
public:
    explicit RecordsetReportSource(const ado::RecordsetPtr &rs);
    qint64 rowCount() const override { return qint64(m_ids.size()); }
    int fieldIndex(const QString &name) const override;
    QString text(qint64 row, int field) const override;

private:
    ado::RecordsetPtr m_rs;
    std::vector<qint64> m_ids;
};

// The report's thirty column slots.
constexpr int kReportColumnSlots = 30;

// One grid column as the report places it: left edge and width in twips.
struct ReportColumn {
    QString caption;
    int left = 0;
    int width = 0;
};

// The design: sections, title, the thirty hidden slots, the rules and the
// footer with its page fields and the count of the columns that did not fit
// the page (shown only when some did not).
std::shared_ptr<ctl::Report> NewColumnReport();
// Shows the first thirty columns at their places, binds each text box to
// the field its caption names (the unused ones to the first column's),
// turns the page to landscape when the columns and margins are wider than
// the report, and sets the title.
void FitColumns(ctl::Report &report, const QVector<ReportColumn> &columns, const QString &title);
// Opens the preview window.
void ShowReport(const std::shared_ptr<ctl::Report> &report, QWidget *opener);

// True for a statement that only reads (SELECT, WITH ... SELECT, VALUES, ...):
// printing runs its statement again, which it must not do to one that
// changes data.
bool IsQueryText(const QString &sql);

} // namespace viewers
