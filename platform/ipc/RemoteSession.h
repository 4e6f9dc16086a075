#pragma once

// A database session held by the recordset server. Every call crosses the
// socket and waits for its answer without taking user input; rows arrive
// in batches while the server fetches them. The connection string crosses
// only the socket. When the server ends, the session reports closed and
// its calls fail; opening it again starts a new server.

#include "platform/ado/Session.h"
#include "platform/ipc/Wire.h"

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

    ado::RowWriteResult writeRows(const QString &sql, const ado::RowBatch &rows,
                                  const ado::RowTarget &target = {}) override;
    QVector<ado::StatementOutcome> executeEach(const QStringList &statements, bool stopAtError, int budgetMs) override;
    QVector<ado::DescribedResult> describeEach(const QStringList &statements, ado::EscapeScan scan) override;
    QVector<ado::CompiledText> compileEach(const QStringList &texts, bool stopAtChange) override;

    QVariant property(const QString &name) override;

    // The session's id in the server, for requests that run on it; 0 when
    // it is not open there.
    quint32 serverId() const;
    // Its database went away (a call or a request said so): the server lets
    // its session go, and this one reports closed, so that the next use
    // opens it again.
    void forgetLost();
    // True when the session was lost (its server or its database went
    // away) while a transaction the user began was open on it, as the
    // server last told: the database rolled that transaction back. Told
    // once: forgetLostTransaction clears it.
    bool lostTransaction() const;
    void forgetLostTransaction();

private:
    quint32 requireOpen() const;
    // A call on this session; one that finds its database lost leaves it closed.
    QByteArray call(Op op, const QByteArray &body, ado::RowSink *sink = nullptr);

    quint32 m_id = 0;
    quint64 m_generation = 0;
    // The server's id of the session last opened, kept once it is lost.
    quint32 m_lastOpened = 0;
};

} // namespace ipc
