#pragma once

// A session for tests of dialect branches that no test server speaks: it wraps
// a real session, records every statement and schema request with the name of
// the connection it ran on, and answers the texts a test scripted itself
// (rows, an error or a property) instead of passing them on.

#include "platform/ado/Connection.h"
#include "platform/ado/Session.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace qwtest {

struct RecordedStatement {
    QString connection; // the label of the session it ran on
    QString sql;        // the text, or "OpenSchema <kind>" for a schema request (which a
                        // script answers by that text too)
    bool escapeScanOff = false; // sent to be read as written (EscapeScan::Off)
};

// What a scripted text answers: rows with their columns, or an error.
struct ScriptedAnswer {
    QVector<ado::ColumnInfo> columns;
    QVector<QVector<QVariant>> rows;
    qint64 recordsAffected = -1;
    std::optional<long> errorNumber; // set: the statement fails with errorText
    QString errorText;

    // Columns named `names`, all of type adVarWChar unless `types` says.
    static ScriptedAnswer table(const QStringList &names, const QVector<QVector<QVariant>> &rows,
                                const QVector<int> &types = {});
    static ScriptedAnswer failure(long number, const QString &text);
};

// Shared by every session of one test: the script and what was recorded.
class StatementScript {
public:
    // Answers a statement whose text is `sql` (compared ignoring case and
    // surrounding blanks).
    void answerText(const QString &sql, const ScriptedAnswer &answer);
    // Answers any statement for which `matches` is true; later rules are
    // tried first.
    void answerWhen(std::function<bool(const QString &)> matches, const ScriptedAnswer &answer);
    // A connection property every recording session reports instead of the
    // real session's ("DBMS Name", ...).
    void setProperty(const QString &name, const QVariant &value);

    // Also records "BeginTrans", "CommitTrans" and "RollbackTrans" as they
    // are called (off unless asked for).
    void setRecordTransactions(bool on) { m_recordTransactions = on; }
    // Every BeginTrans fails with this error, as on a provider without
    // transactions (until cleared with an empty answer).
    void refuseTransactions(const std::optional<ScriptedAnswer> &failure) { m_transactionFailure = failure; }
    const std::optional<ScriptedAnswer> &transactionFailure() const { return m_transactionFailure; }
    bool recordsTransactions() const { return m_recordTransactions; }

    const QList<RecordedStatement> &recorded() const { return m_recorded; }
    // The recorded texts of one connection, or of all when label is empty.
    QStringList statements(const QString &label = QString()) const;
    void clear() { m_recorded.clear(); }

    std::optional<ScriptedAnswer> answerFor(const QString &sql) const;
    std::optional<QVariant> propertyFor(const QString &name) const;
    void record(const QString &label, const QString &sql, bool escapeScanOff = false)
    {
        m_recorded.append({label, sql, escapeScanOff});
    }

private:
    QList<std::pair<std::function<bool(const QString &)>, ScriptedAnswer>> m_rules;
    QHash<QString, QVariant> m_properties;
    QList<RecordedStatement> m_recorded;
    bool m_recordTransactions = false;
    std::optional<ScriptedAnswer> m_transactionFailure;
};

class RecordingSession : public ado::Session {
public:
    RecordingSession(std::unique_ptr<ado::Session> inner, QString label, std::shared_ptr<StatementScript> script);

    void open(const QString &connectionString) override;
    void close() override;
    bool isOpen() const override;
    ado::ExecuteResult execute(const QString &sql, const QVector<QVariant> &parameters, ado::RowSink *sink,
                               ado::EscapeScan scan = ado::EscapeScan::Driver) override;
    void openSchema(ado::SchemaKind kind, const QVector<QVariant> &restrictions, ado::RowSink *sink) override;
    void beginTrans() override;
    void commitTrans() override;
    void rollbackTrans() override;
    QVariant property(const QString &name) override;

private:
    std::unique_ptr<ado::Session> m_inner;
    QString m_label;
    std::shared_ptr<StatementScript> m_script;
};

// While alive, every new ado::Connection gets a recording session around the
// session the previous default factory makes; sessions are labelled
// "connection 1", "connection 2", ... in the order they are made. The old
// factory comes back at the end.
class RecordingScope {
public:
    RecordingScope();
    ~RecordingScope();
    RecordingScope(const RecordingScope &) = delete;
    RecordingScope &operator=(const RecordingScope &) = delete;

    StatementScript &script() { return *m_script; }

private:
    std::shared_ptr<StatementScript> m_script;
    ado::SessionFactory m_previous;
    int m_made = 0;
};

} // namespace qwtest
