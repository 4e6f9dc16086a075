#pragma once

// The server's deferred requests. Each request waits in one queue, shared
// by every object of every client, and runs once, on the server's one
// thread, no earlier than RequestDelayMs after it was queued; requests run
// in the order they were queued, each to its end.
//
// A call on a session that arrives while requests wait is held in the same
// queue and handed back right after the requests before it have run, so
// that statements reach a session in the order the program sent them.

#include "platform/ipc/Wire.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>

namespace halyard {

// The delay between queuing a request and running it.
constexpr int RequestDelayMs = 10;

// One queued request: what the request window of the server held.
struct frmMAin {
    enum class Kind { Statement, Schema, TableDefinition };
    Kind kind = Kind::Statement;
    quint32 requestId = 0;   // the answer's id, naming the object that asked
    quint32 sessionId = 0;   // the caller's connection, lent for the request
    QString strSQL;          // the statement, or the table name
    int RecType = -1;        // -1 for a statement, else the schema kind
    bool isRecordRequest = false;
    qint64 dueMs = 0;
};

class RequestQueue : public QObject {
    Q_OBJECT
public:
    explicit RequestQueue(QObject *parent = nullptr);

    void enqueue(frmMAin request);
    // Holds a call behind the requests queued before it; with none queued
    // it is released at the next turn of the event loop.
    void hold(ipc::Message call);
    int pending() const { return int(m_queue.size()); }
    // Takes a request that has not run yet, or a call held behind them, out
    // of the queue; false when none with that id waits.
    bool remove(quint32 requestId);

signals:
    // Runs one request; the receiver answers it.
    void run(const halyard::frmMAin &request);
    // Hands back a held call, whose turn has come.
    void release(const ipc::Message &call);

private:
    void arm();
    void tmrExecute_Timer();

    struct Entry {
        frmMAin request;
        std::optional<ipc::Message> call; // set for a held call
    };

    std::deque<Entry> m_queue;
    QTimer tmrExecute;
    QElapsedTimer m_clock;
};

} // namespace halyard
