#pragma once

// The request object of the recordset server. A request returns at once;
// the server runs it about 10 ms later, after every request queued before
// it by any object, and the answer arrives as one event on this object.
//
// The connection is lent to the request: the request keeps it alive until
// its answer has been handled. A statement request records the connection's
// cursor location, sets the one asked for, and sets the recorded one back
// after the answer's event (also after a failure); so a handler of
// RecordsetOpened still sees the location it asked for.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Recordset.h"

#include <QObject>
#include <memory>
#include <vector>

namespace ado { class Connection; }

namespace halyard {

class RecordRequest;

class clsHalyard : public QObject {
    Q_OBJECT
public:
    explicit clsHalyard(QObject *parent = nullptr);
    ~clsHalyard() override;

    // Queues the statement; never fails (a failure arrives as ErrorOccured).
    void OpenRec(const QString &strSQL, const std::shared_ptr<ado::Connection> &Conn,
                 int CursorLoc = ado::adUseServer);
    // Queues Conn.OpenSchema(RecType); the cursor location is left alone.
    // Throws rt::Error when the request cannot be queued.
    void OpenSchemaRec(int RecType, const std::shared_ptr<ado::Connection> &Conn);
    // Stops the statements this object asked for that have not ended: they
    // raise no more events, and the server stops fetching their rows, so
    // that the next request on the connection runs at once. The cursor
    // location each one changed is still set back.
    void CancelRec();

signals:
    // A statement's rows are arriving: raised after each block, with the
    // recordset open on the rows so far; the same recordset, complete,
    // comes with RecordsetOpened (or the request fails). Raised as the rows
    // come in, also while the program waits for a call, so a receiver only
    // shows them and never calls the server itself.
    void RowsArrived(ado::RecordsetPtr Rec);
    // Rec is closed when the statement returned no rows.
    void RecordsetOpened(ado::RecordsetPtr Rec);
    void ErrorOccured(long ErrorNumber, const QString &ErrorDescription);

private:
    std::vector<std::weak_ptr<RecordRequest>> m_statements; // while they run
};

} // namespace halyard
