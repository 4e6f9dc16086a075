// Framing of the wire: messages come back whole however the bytes arrive,
// and a frame that cannot be right marks the stream corrupt.

#include "tests/support/QwTest.h"

#include "platform/ipc/Wire.h"

#include <QBuffer>

using ipc::FrameReader;
using ipc::Message;
using ipc::Op;

namespace {

QByteArray framed(const QVector<Message> &messages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    for (const Message &m : messages)
        ipc::writeMessage(&buffer, m);
    return buffer.data();
}

// Feeds bytes to a reader in chunks of the given size and collects what it hands out.
QVector<Message> readInChunks(const QByteArray &bytes, int chunk, bool *corrupt)
{
    FrameReader reader;
    QVector<Message> out;
    *corrupt = false;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        QBuffer slice;
        slice.setData(bytes.mid(at, chunk));
        slice.open(QIODevice::ReadOnly);
        if (!reader.readFrom(&slice))
            *corrupt = true;
        while (std::optional<Message> m = reader.next())
            out.append(*m);
        if (reader.corrupt())
            *corrupt = true;
    }
    return out;
}

} // namespace

class TestWire : public QObject {
    Q_OBJECT
private slots:
    void messagesSurviveAnySplit_data()
    {
        QTest::addColumn<int>("chunk");
        for (int chunk : {1, 3, 7, 10, 64, 100000})
            QTest::addRow("%d bytes at a time", chunk) << chunk;
    }
    void messagesSurviveAnySplit()
    {
        QFETCH(int, chunk);
        ipc::BodyWriter body;
        body << QStringLiteral("Driver=SQLite3;Pwd=secret") << QVector<QVariant>{1, QString(), QVariant()};
        const QVector<Message> sent = {
            {Op::SessionOpen, 7, body.take()},
            {Op::Done, 8, {}},
            {Op::Rows, 0xFFFFFFFFu, QByteArray(5000, 'x')},
        };
        bool corrupt = false;
        const QVector<Message> got = readInChunks(framed(sent), chunk, &corrupt);
        QVERIFY(!corrupt);
        QCOMPARE(got.size(), sent.size());
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(got.at(i).op, sent.at(i).op);
            QCOMPARE(got.at(i).id, sent.at(i).id);
            QCOMPARE(got.at(i).body, sent.at(i).body);
        }
        ipc::BodyReader in(got.at(0).body);
        QCOMPARE(in.read<QString>(), QStringLiteral("Driver=SQLite3;Pwd=secret"));
        QCOMPARE(in.read<QVector<QVariant>>(), (QVector<QVariant>{1, QString(), QVariant()}));
    }

    void impossibleLengthsAreCorrupt_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("shorter than a header") << QByteArray::fromHex("00000002" "0001" "00000001");
        QTest::newRow("beyond the largest message") << QByteArray::fromHex("7fffffff" "0001" "00000001");
    }
    void impossibleLengthsAreCorrupt()
    {
        QFETCH(QByteArray, header);
        const QByteArray good = framed({{Op::Done, 1, "ok"}});
        bool corrupt = false;
        const QVector<Message> got = readInChunks(good + header + QByteArray(16, '\0'), 4, &corrupt);
        QVERIFY(corrupt);
        QCOMPARE(got.size(), 1); // what came before the bad frame is kept
    }
};

QW_TEST_MAIN(TestWire)
#include "tst_wire.moc"
