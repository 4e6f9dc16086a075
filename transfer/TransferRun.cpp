#include "transfer/TransferRun.h"

#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RowBatchBuffer.h"
#include "platform/ado/TableSink.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/Error.h"
#include "transfer/RunControl.h"
#include "transfer/TransferWindows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QWidget>
#include <chrono>
#include <future>

namespace transfer {

QVector<ado::ColumnInfo> ColumnsOf(ado::Connection &connection, const QString &quotedSource, ado::EscapeScan scan)
{
    ado::TableSink sink;
    connection.session().execute(QStringLiteral("SELECT * FROM ") + quotedSource + QStringLiteral(" WHERE 1=0"), {},
                                 &sink, scan);
    return sink.infos;
}

bool OpenTransactionInTheWay(ado::Connection &destination, const QString &title)
{
    bool open = false;
    try {
        open = destination.UserTransactionOpen();
    } catch (const rt::Error &) {
        // A lost connection is told by the run's own first step.
    }
    if (open)
        rt::MsgBox(QStringLiteral("A transaction is open on this connection (begun with a statement in an SQL window). "
                                  "The ")
                       + title.toLower()
                       + QStringLiteral(" would commit it or become part of it, so it was not started. Commit or roll "
                                        "back that transaction first, then start the ")
                       + title.toLower() + QStringLiteral(" again."),
                   rt::vbOKOnly | rt::vbExclamation, title);
    return open;
}

TransferRun::TransferRun(ado::Connection &destination, std::function<long()> tolerance, LogStyle style, QString title,
                         RunControl *control)
    : m_destination(destination), m_tolerance(std::move(tolerance)), m_style(style), m_title(std::move(title)),
      m_control(control)
{
}

TransferRun::~TransferRun()
{
    rollback();
}

bool TransferRun::begin()
{
    try {
        m_destination.BeginTrans();
        m_inTransaction = true;
        return true;
    } catch (const rt::Error &) {
        const int answer = rt::MsgBox(
            QStringLiteral("The connection is not allowing a transaction to begin.")
                + QStringLiteral(" If you continue without a transaction session all modification cannot be rolled back.")
                + QStringLiteral(" Would you like to contuinue wihtout a trasaction session?"),
            rt::vbYesNo | rt::vbExclamation, QStringLiteral("Transaction session faild"));
        return answer == rt::vbYes;
    }
}

bool TransferRun::step(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const rt::Error &error) {
        fail(error);
        return false;
    }
}

void TransferRun::fail(const rt::Error &error)
{
    m_failed = true;
    const bool undone = m_inTransaction;
    rollback();
    if (error.Number() == ado::ErrorNumber::Cancelled)
        rt::MsgBox(QStringLiteral("The ") + m_title.toLower() + QStringLiteral(" was cancelled")
                       + (undone ? QStringLiteral(", and nothing of it was stored.")
                                 : QStringLiteral("; the records written before, without a transaction, stay stored.")),
                   rt::vbOKOnly | rt::vbInformation, m_title);
    else
        rt::MsgBox(error.Description(), rt::vbOKOnly | rt::vbExclamation, m_title);
}

bool TransferRun::cancelled()
{
    fail(ado::cancelledError());
    return false;
}

void TransferRun::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    try {
        m_destination.RollbackTrans();
    } catch (const rt::Error &) {
        // A connection that went away has dropped the transaction with it.
    }
}

bool TransferRun::record(const RowError &error)
{
    ++m_errors;
    ++(error.valueLeftOut ? m_leftOut : m_rejected);
    if (m_style == LogStyle::Lines) {
        m_log += QStringLiteral("\r\nRecord ") + QString::number(error.line) + QLatin1Char(')') + error.description;
    } else {
        m_log += QStringLiteral("\r\n\r\nError [")
            + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) + QStringLiteral("] - ")
            + QString::number(error.number) + QStringLiteral("\r\nRecord ") + QString::number(error.line)
            + QStringLiteral(": ") + error.description;
    }
    const long tolerance = m_tolerance();
    const bool ends = m_style == LogStyle::Lines ? tolerance >= 0 : tolerance > 0;
    if (ends && m_errors > tolerance) {
        m_exceeded = true;
        return false;
    }
    return true;
}

bool TransferRun::write(RowWriter &writer, const RowBlock &block)
{
    QVector<RowError> rejected;
    try {
        rejected = writer.write(block);
    } catch (const rt::Error &error) {
        fail(error);
        return false;
    }
    for (const RowError &error : inLineOrder(block.errors, rejected)) {
        if (!record(error))
            return false;
    }
    return true;
}

namespace {

// How often the windows paint while a block is being made.
constexpr auto kPaintInterval = std::chrono::milliseconds(50);

// The block being made beside the window, which paints meanwhile (a block
// may take long: a line of hundreds of megabytes passed over).
RowBlock awaited(std::future<RowBlock> &making)
{
    while (making.wait_for(kPaintInterval) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return making.get();
}

} // namespace

bool TransferRun::writeAll(RowWriter &writer, const std::function<RowBlock()> &next, const std::function<bool()> &atEnd,
                           const std::function<void()> &afterBlock)
{
    // The blocks made one after another fill the same pages.
    const ado::RowBatchBuffer::Filling filling;
    try {
        std::future<RowBlock> first = std::async(std::launch::async, next);
        RowBlock block = awaited(first);
        for (;;) {
            const bool last = atEnd();
            std::future<RowBlock> ahead;
            if (!last)
                ahead = std::async(std::launch::async, next);
            const bool written = write(writer, block);
            if (!written) {
                if (ahead.valid())
                    ahead.wait();
                return false;
            }
            if (afterBlock)
                afterBlock();
            // The status window's clip plays on; the user's input waits.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (m_control && m_control->cancelRequested()) {
                if (ahead.valid())
                    ahead.wait();
                return cancelled();
            }
            if (last)
                return true;
            block = awaited(ahead);
        }
    } catch (const rt::Error &error) {
        // Reading the source failed: the run cannot go on, whatever the tolerance.
        fail(error);
        return false;
    }
}

void TransferRun::closeStatus(QWidget *status)
{
    if (status)
        status->close();
}

void TransferRun::abandon(QWidget *status)
{
    if (m_exceeded && m_style == LogStyle::Lines) {
        rt::MsgBox(QStringLiteral("Errors have exceeded tolerance level."), rt::vbOKOnly);
        if (!m_inTransaction) {
            rt::MsgBox(QStringLiteral("Changes have not been rolled back."), rt::vbOKOnly);
            ShowLog(m_log);
        }
    }
    SetStatusText(status, QStringLiteral("Canceling..."));
    rollback();
    closeStatus(status);
    if (m_exceeded && m_style == LogStyle::Dated) {
        if (rt::MsgBox(QStringLiteral("Too many errors occurred. You you like to view the log?"),
                       rt::vbYesNo | rt::vbExclamation, QStringLiteral("Errors"))
            == rt::vbYes)
            ShowLog(m_log);
    }
}

void TransferRun::refuse(QWidget *status, const QString &text)
{
    rollback();
    closeStatus(status);
    if (rt::MsgBox(text + QStringLiteral(" Would you like to view the log?"), rt::vbYesNo | rt::vbExclamation, m_title)
        == rt::vbYes)
        ShowLog(m_log);
}

QString TransferRun::passedOver(qint64 handed, qint64 written) const
{
    const qint64 passed = handed - m_rejected - written;
    if (passed <= 0)
        return {};
    return QStringLiteral(" The database took %1 more record%2 without storing %3 (a trigger or a rule can do that).")
        .arg(passed)
        .arg(passed == 1 ? QString() : QStringLiteral("s"))
        .arg(passed == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

bool TransferRun::finish(QWidget *status, const QString &closing)
{
    // Past here the run can no longer be cancelled: writeAll has seen the
    // last request that could come before its end.
    if (m_control)
        m_control->committing();
    if (m_inTransaction) {
        m_inTransaction = false;
        try {
            m_destination.CommitTrans();
        } catch (const rt::Error &error) {
            closeStatus(status);
            rt::MsgBox(QStringLiteral("The changes could not be committed, so nothing was stored.\r\n")
                           + error.Description(),
                       rt::vbOKOnly | rt::vbExclamation, m_title);
            return false;
        }
    }
    closeStatus(status);
    // Whenever a line was refused or a value left out, the log that names
    // them is offered: the flat-file import in its closing message, the
    // table transfer before it.
    if (m_errors > 0 && m_style == LogStyle::Lines) {
        if (rt::MsgBox(closing + QStringLiteral(" Would you like to view the log?"), rt::vbYesNo | rt::vbExclamation,
                       m_title)
            == rt::vbYes)
            ShowLog(m_log);
        return true;
    }
    if (m_errors > 0 && m_style == LogStyle::Dated
        && rt::MsgBox(QStringLiteral("Tolerable errors occurred. You you like to view the log?"),
                      rt::vbYesNo | rt::vbExclamation, QStringLiteral("Errors"))
            == rt::vbYes)
        ShowLog(m_log);
    rt::MsgBox(closing, rt::vbOKOnly | rt::vbInformation, m_title);
    return true;
}

} // namespace transfer
