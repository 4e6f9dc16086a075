#pragma once

// The program's handling of request answers: the recordset built as rows
// stream in, the events raised on the object that asked (unless it is gone,
// when the answer is dropped quietly), and the cursor location set back.

#include "platform/ado/Connection.h"
#include "platform/ipc/ServerLink.h"

#include <QPointer>

namespace halyard {

class clsHalyard;

// The server id of the session behind a connection; 0 when it has none open.
quint32 ServerSessionId(const std::shared_ptr<ado::Connection> &Conn);

// The error a request gets for a connection that is missing.
rt::Error MissingConnectionError();

class RecordRequest : public ipc::RequestHandler {
public:
    RecordRequest(clsHalyard *owner, std::shared_ptr<ado::Connection> conn, QString source);

    // Statement requests set this: the location to set back afterwards.
    // Their rows are announced while they stream (clsHalyard::RowsArrived).
    void restoreCursorTo(int cursorLocation);
    // The id the request was posted under.
    void setId(quint32 id) { m_id = id; }
    // Stops the request: its rows and end reach nobody any more, and the
    // server is told to stop fetching them. The cursor location is still
    // set back when the server has answered.
    void cancel();
    bool ended() const { return m_ended; }

    void columns(const QVector<ado::ColumnInfo> &columns) override;
    void rows(ado::RowBatch &&batch) override;
    void done(ipc::BodyReader &results) override;
    void failed(const rt::Error &error) override;

private:
    void raiseError(const rt::Error &error);
    void restore();

    QPointer<clsHalyard> m_owner;
    std::shared_ptr<ado::Connection> m_conn;
    QString m_source;
    bool m_restore = false;
    bool m_streams = false;
    bool m_cancelled = false;
    bool m_ended = false;
    quint32 m_id = 0;
    int m_recordedLocation = ado::adUseServer;
    ado::RecordsetPtr m_recordset;
    ado::RowSink *m_sink = nullptr;
};

} // namespace halyard
