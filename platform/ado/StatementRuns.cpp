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

} // namespace ado
