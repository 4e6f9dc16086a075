// The server's request queue: every request runs once, no earlier than the
// delay after it was queued, in the order it was queued.

#include "tests/support/QwTest.h"

#include "recordset_server/RequestQueue.h"

#include <QElapsedTimer>

class TestRequestQueue : public QObject {
    Q_OBJECT
private slots:
    void runsEachOnceInQueueOrderAfterTheDelay()
    {
        halyard::RequestQueue queue;
        QVector<quint32> ran;
        QVector<qint64> ranAt;
        QElapsedTimer clock;
        clock.start();
        QVector<qint64> queuedAt;
        connect(&queue, &halyard::RequestQueue::run, this, [&](const halyard::frmMAin &request) {
            ran.append(request.requestId);
            ranAt.append(clock.elapsed());
        });
        for (quint32 id = 1; id <= 3; ++id) {
            halyard::frmMAin request;
            request.requestId = id;
            queuedAt.append(clock.elapsed());
            queue.enqueue(request);
        }
        QCOMPARE(queue.pending(), 3);
        QVERIFY(ran.isEmpty()); // nothing runs inside the call that queued it
        QTRY_COMPARE(ran.size(), 3);
        QCOMPARE(ran, (QVector<quint32>{1, 2, 3}));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(ranAt.at(i) - queuedAt.at(i) >= halyard::RequestDelayMs, "a request ran before its delay");

        // A request queued while another runs waits for its own delay.
        halyard::frmMAin late;
        late.requestId = 4;
        const qint64 lateAt = clock.elapsed();
        queue.enqueue(late);
        QTRY_COMPARE(ran.size(), 4);
        QCOMPARE(ran.last(), 4u);
        QVERIFY2(ranAt.last() - lateAt >= halyard::RequestDelayMs, "the late request ran before its delay");
        QCOMPARE(queue.pending(), 0);
    }
};

QW_TEST_MAIN(TestRequestQueue)
#include "tst_requestqueue.moc"
