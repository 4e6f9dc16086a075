#pragma once

// A database session held by the recordset server. Every call crosses the
// socket and waits for its answer without taking user input; rows arrive
// in batches while the server fetches them. The connection string crosses
// only the socket. When the server ends, the session reports closed and
// its calls fail; opening it again starts a new server.

#include "platform/ado/Session.h"

namespace ipc {

class RemoteSession : public ado::Session {
public:
    RemoteSession() = default;
    ~RemoteSession() override;

    void open(const QString &connectionString) override;
    void close() override;
    bool isOpen() const override;

    ado::ExecuteResult execute(const QString &sql, const QVector<QVariant> &parameters, ado::RowSink *sink,
                               ado::EscapeScan scan = ado::EscapeScan::Driver) override;
    void openSchema(ado::SchemaKind kind, const QVector<QVariant> &restrictions, ado::RowSink *sink) override;

    void beginTrans() override;
    void commitTrans() override;
    void rollbackTrans() override;

    ado::RowWriteResult writeRows(const QString &sql, const ado::RowBatch &rows) override;
    QVector<ado::StatementOutcome> executeEach(const QStringList &statements, bool stopAtError, int budgetMs) override;

    QVariant property(const QString &name) override;

    // The session's id in the server, for requests that run on it; 0 when
    // it is not open there.
    quint32 serverId() const;

private:
    quint32 requireOpen() const;

    quint32 m_id = 0;
    quint64 m_generation = 0;
};

} // namespace ipc
