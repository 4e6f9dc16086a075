#pragma once

// One run of a transfer dialog's writing: the destination transaction
// (rolled back on every way out that does not commit it), the error count
// against the tolerance, the log, and the messages that close the run.

#include "transfer/RowWriter.h"

#include <QString>
#include <functional>

class QWidget;
namespace ado { class Connection; }
namespace rt { class Error; }

namespace transfer {

class RunControl;

// Whether a transaction the user began with a statement of their own is open
// on the destination: a run would end it (a transaction of the run's own
// cannot begin inside it without committing it) or, without one, write into
// it, so the run is refused with a message that says why. False when none
// is open, or the database cannot tell.
bool OpenTransactionInTheWay(ado::Connection &destination, const QString &title);

// The columns of a table or query, read with a query that returns no rows.
QVector<ado::ColumnInfo> ColumnsOf(ado::Connection &connection, const QString &quotedSource,
                                   ado::EscapeScan scan = ado::EscapeScan::Driver);

class TransferRun {
public:
    // How errors are logged and how a run ended by them is told: the flat
    // file's "Record n)..." lines, or the table transfer's dated entries.
    enum class LogStyle { Lines, Dated };

    // tolerance: read at each error. For the flat file's Lines a negative
    // one never ends the run and any other ends it once the errors exceed
    // it (0 at the first); for the table transfer's Dated one of 0 or less
    // never ends it.
    // control, when given, is the dialog's hold on the run: a cancel it
    // asks for ends the run, with nothing stored.
    TransferRun(ado::Connection &destination, std::function<long()> tolerance, LogStyle style, QString title,
                RunControl *control = nullptr);
    ~TransferRun();
    TransferRun(const TransferRun &) = delete;
    TransferRun &operator=(const TransferRun &) = delete;

    // Begins the transaction. When the connection refuses one, the user is
    // asked whether to go on without; false when the answer is No.
    bool begin();
    bool inTransaction() const { return m_inTransaction; }

    // Runs a step that the run cannot go on without; its failure is shown
    // as what it is and false returned.
    bool step(const std::function<void()> &work);

    // Writes blocks made by next until atEnd says the last one was made,
    // making the next block while the current one is written, and letting
    // the window paint between blocks. False when the run must end: the
    // errors exceeded the tolerance, the writing failed, or the user
    // cancelled it (already shown).
    // afterBlock, when given, runs after each block is written.
    bool writeAll(RowWriter &writer, const std::function<RowBlock()> &next, const std::function<bool()> &atEnd,
                  const std::function<void()> &afterBlock = {});

    // Logs an error of the run against the tolerance; false when it ends the run.
    bool record(const RowError &error);
    // The rows refused and the values left out of their rows, so far.
    qint64 rejected() const { return m_rejected; }
    qint64 leftOut() const { return m_leftOut; }
    // What the closing message adds when the database stored fewer of the
    // handed rows than it did not refuse (a trigger or a rule passed them
    // over); empty when it stored them all.
    QString passedOver(qint64 handed, qint64 written) const;

    // Ends a run that cannot finish: rolls back, tells the user about the
    // exceeded tolerance where that ended it, and closes the status window.
    void abandon(QWidget *status);
    // Commits, then offers the log of the tolerated errors and shows the
    // closing message (the flat-file import offers the log in it). A
    // refused commit is shown as the failure it is; false then.
    bool finish(QWidget *status, const QString &closing);
    // Ends a run that had rows to store and stored none: rolls back, closes
    // the status window and tells the user why, offering the log.
    void refuse(QWidget *status, const QString &text);

private:
    bool write(RowWriter &writer, const RowBlock &block);
    // Ends a run the user cancelled; false.
    bool cancelled();
    void rollback();
    void fail(const rt::Error &error);
    void closeStatus(QWidget *status);

    ado::Connection &m_destination;
    std::function<long()> m_tolerance;
    LogStyle m_style;
    QString m_title;
    RunControl *m_control = nullptr;
    bool m_inTransaction = false;
    bool m_exceeded = false;
    bool m_failed = false;
    int m_errors = 0;
    qint64 m_rejected = 0;
    qint64 m_leftOut = 0;
    QString m_log;
};

} // namespace transfer
