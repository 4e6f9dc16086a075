#include "platform/ado/Session.h"

#include "platform/ado/AdoErrors.h"

#include <QElapsedTimer>

namespace ado {

QVector<StatementOutcome> Session::executeEach(const QStringList &statements, bool stopAtError, int budgetMs)
{
    QVector<StatementOutcome> outcomes;
    QElapsedTimer clock;
    clock.start();
    for (const QString &sql : statements) {
        if (!outcomes.isEmpty() && clock.elapsed() >= budgetMs)
            break;
        StatementOutcome &outcome = outcomes.emplace_back();
        try {
            outcome.recordsAffected = execute(sql, {}, nullptr).recordsAffected;
        } catch (const rt::Error &error) {
            outcome.error = error;
            // A session that went away fails every statement after this one
            // too, as does one whose run the user stopped: the caller hears
            // it once and decides.
            if (stopAtError || !isOpen() || error.Number() == ErrorNumber::Cancelled)
                break;
        }
    }
    return outcomes;
}

namespace {
// Keeps a result's columns and lets its rows go.
class ColumnsOnly : public RowSink {
public:
    explicit ColumnsOnly(QVector<ColumnInfo> &columns) : m_columns(columns) {}
    void columns(const QVector<ColumnInfo> &columns) override { m_columns = columns; }
    void rows(RowBatch &&) override {}

private:
    QVector<ColumnInfo> &m_columns;
};
} // namespace

QVector<ColumnInfo> Session::describe(const QString &sql, EscapeScan scan)
{
    QVector<ColumnInfo> columns;
    ColumnsOnly sink(columns);
    execute(sql, {}, &sink, scan);
    return columns;
}

QVector<DescribedResult> Session::describeEach(const QStringList &statements, EscapeScan scan)
{
    QVector<DescribedResult> results;
    for (const QString &sql : statements) {
        DescribedResult &result = results.emplace_back();
        try {
            result.columns = describe(sql, scan);
        } catch (const rt::Error &error) {
            result.error = error;
            if (!isOpen() || error.Number() == ErrorNumber::Cancelled)
                break;
        }
    }
    return results;
}

} // namespace ado
