// Framing of the wire: messages come back whole however the bytes arrive,
// and a frame that cannot be right marks the stream corrupt.

#include "tests/support/QwTest.h"

#include "platform/ipc/SocketWriting.h"
#include "platform/ipc/Wire.h"
#include "platform/runtime/Error.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/mman.h>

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

// A frame's header written by hand, as the other end may send it.
QByteArray frameHeader(quint64 bodyBytes, Op op, quint32 id)
{
    QByteArray header(int(ipc::HeaderBytes), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(bodyBytes + sizeof(quint16) + sizeof(quint32)), header.data());
    qToBigEndian<quint16>(quint16(op), header.data() + 4);
    qToBigEndian<quint32>(id, header.data() + 6);
    return header;
}

// Hands bytes to a reader and collects the messages it gives out; false
// when the stream reads as corrupt.
bool feed(FrameReader &reader, const QByteArray &bytes, QVector<Message> &got)
{
    QBuffer slice;
    slice.setData(bytes);
    slice.open(QIODevice::ReadOnly);
    const bool read = reader.readFrom(&slice);
    while (std::optional<Message> m = reader.next())
        got.append(std::move(*m));
    return read && !reader.corrupt();
}

// Feeds a body's bytes ('x') in large pieces, as a socket hands them on.
bool feedBody(FrameReader &reader, quint64 bytes, QVector<Message> &got)
{
    static const QByteArray chunk(8 * 1024 * 1024, 'x');
    for (quint64 left = bytes; left > 0; left -= qMin<quint64>(left, chunk.size()))
        if (!feed(reader, chunk.left(qsizetype(qMin<quint64>(left, chunk.size()))), got))
            return false;
    return true;
}

// A line of /proc/self/status in KiB ("VmSize").
qint64 statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A device that takes every byte written to it and keeps only their count.
class CountingDevice : public QIODevice {
public:
    qint64 written = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 bytes) override
    {
        written += bytes;
        return bytes;
    }
};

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

    void lengthShorterThanAHeaderIsCorrupt()
    {
        const QByteArray good = framed({{Op::Done, 1, "ok"}});
        bool corrupt = false;
        const QVector<Message> got =
            readInChunks(good + QByteArray::fromHex("00000002" "0001" "00000001") + QByteArray(16, '\0'), 4, &corrupt);
        QVERIFY(corrupt);
        QCOMPARE(got.size(), 1); // what came before the bad frame is kept
    }

    // A frame over the limit is passed over unread and handed out refused,
    // with its id; the messages around it come whole, in order.
    void oversizedFrameIsRefusedAlone()
    {
        const quint64 bodyBytes = quint64(ipc::MaxBodyBytes) + 1;
        const QByteArray header = frameHeader(bodyBytes, Op::SessionWriteRows, 9);

        FrameReader reader;
        QVector<Message> got;
        QVERIFY(feed(reader, framed({{Op::Done, 1, "before"}}) + header, got));
        QVERIFY(feedBody(reader, bodyBytes, got));
        QVERIFY(feed(reader, framed({{Op::Done, 2, "after"}}), got));

        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(0).body, QByteArray("before"));
        QCOMPARE(got.at(1).refused, Message::Refusal::TooLarge);
        QCOMPARE(got.at(1).id, 9u);
        QCOMPARE(got.at(1).declaredBytes, bodyBytes);
        QVERIFY(got.at(1).body.isEmpty());
        QVERIFY(ipc::refusalError(got.at(1)).Description().contains(QLatin1String("too large")));
        QCOMPARE(got.at(2).id, 2u);
        QCOMPARE(got.at(2).body, QByteArray("after"));
    }

    // A frame of exactly the largest body is read whole, and its header
    // alone makes no room for the body it declares: the body's memory grows
    // as its bytes come.
    void frameAtTheLimitIsReadWithoutReservingItUpFront()
    {
        const QByteArray header = frameHeader(ipc::MaxBodyBytes, Op::SessionWriteRows, 5);
        FrameReader reader;
        QVector<Message> got;
        const qint64 before = statusKiB("VmSize");
        QVERIFY(feed(reader, header + QByteArray(1024, 'x'), got));
        const qint64 grown = statusKiB("VmSize") - before;
        // Half the body: far above what a header may reserve, and above
        // the address space a thread's first allocation may add meanwhile.
        QVERIFY2(before > 0 && grown < qint64(ipc::MaxBodyBytes / 2 / 1024),
                 qPrintable(QStringLiteral("the header made room for %1 KiB").arg(grown)));
        QVERIFY(feedBody(reader, ipc::MaxBodyBytes - 1024, got));

        QCOMPARE(got.size(), 1);
        QCOMPARE(got.at(0).refused, Message::Refusal::None);
        QCOMPARE(got.at(0).id, 5u);
        QCOMPARE(got.at(0).body.size(), qsizetype(ipc::MaxBodyBytes));
    }

    // The sender writes a body of exactly the limit and refuses one over it,
    // a length the 32-bit frame cannot even carry included, before a byte
    // goes out.
    void senderKeepsToTheLimit_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("sent");
        QTest::newRow("at the limit") << qint64(ipc::MaxBodyBytes) << true;
        QTest::newRow("one byte over") << qint64(ipc::MaxBodyBytes) + 1 << false;
        QTest::newRow("600 MB") << qint64(600) * 1000 * 1000 << false;
        QTest::newRow("5 GB, over 32 bits") << qint64(5) * 1000 * 1000 * 1000 << false;
    }
    void senderKeepsToTheLimit()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, sent);
        // Untouched anonymous memory: reading it costs no memory.
        void *mapped = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        const auto unmap = qScopeGuard([&] { ::munmap(mapped, size_t(bytes)); });
        CountingDevice out;
        out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        try {
            ipc::writeMessage(&out, Message{Op::SessionWriteRows, 1,
                                            QByteArray::fromRawData(static_cast<const char *>(mapped), bytes)});
            QVERIFY2(sent, "the body went out");
        } catch (const rt::Error &error) {
            QVERIFY2(!sent, qPrintable(error.Description()));
            QVERIFY2(error.Description().contains(QLatin1String("too large")), qPrintable(error.Description()));
        }
        QCOMPARE(out.written, sent ? ipc::HeaderBytes + bytes : 0);
    }

    // A body of the largest size a reader keeps is read into again; a
    // larger one's memory goes back with it.
    void keepsOnlyModestBodiesForTheNextMessage_data()
    {
        QTest::addColumn<int>("firstBytes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("1 MiB") << 1024 * 1024 << true;
        QTest::newRow("16 MiB") << 16 * 1024 * 1024 << false;
    }
    void keepsOnlyModestBodiesForTheNextMessage()
    {
        QFETCH(int, firstBytes);
        QFETCH(bool, kept);
        FrameReader reader;
        QBuffer first;
        first.setData(framed({{Op::Rows, 1, QByteArray(firstBytes, 'r')}}));
        first.open(QIODevice::ReadOnly);
        QVERIFY(reader.readFrom(&first));
        std::optional<Message> big = reader.next();
        QVERIFY(big);
        const qsizetype capacity = big->body.capacity();
        QVERIFY(capacity >= firstBytes);
        reader.recycle(std::move(big->body));

        QBuffer second;
        second.setData(framed({{Op::Rows, 2, "small"}}));
        second.open(QIODevice::ReadOnly);
        QVERIFY(reader.readFrom(&second));
        const std::optional<Message> small = reader.next();
        QVERIFY(small);
        QCOMPARE(small->body, QByteArray("small"));
        QCOMPARE(small->body.capacity() == capacity, kept);
    }

    // Messages written from their pieces to a real socket whose reader has
    // not read yet: the connection takes part of the first at once and the
    // socket keeps the rest, so every later message waits behind it. All
    // arrive whole and in order, however much the connection took.
    void piecesWrittenToASocketArriveWholeAndInOrder()
    {
        QTemporaryDir dir;
        QLocalServer listener;
        QVERIFY(listener.listen(dir.filePath(QStringLiteral("wire"))));
        QLocalSocket writer;
        writer.connectToServer(listener.fullServerName());
        QVERIFY(writer.waitForConnected(5000));
        QVERIFY(listener.waitForNewConnection(5000));
        QLocalSocket *reader = listener.nextPendingConnection();
        QVERIFY(reader);

        // Larger than any socket buffer, with bytes that tell their place.
        QByteArray large(24 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 7 + i / 4093);
        const QByteArray head("head");
        ipc::writeMessage(&writer, Op::Rows, 1, {head, large});
        QVERIFY(writer.bytesToWrite() > 0); // the connection did not take it all
        // The reader empties the connection while the rest still waits in
        // the writer's socket: the next message must not overtake it.
        FrameReader frames;
        QVERIFY(reader->waitForReadyRead(5000));
        QVERIFY(frames.readFrom(reader));
        ipc::writeMessage(&writer, Op::Rows, 2, {QByteArrayView("small"), QByteArrayView("")});
        ipc::writeMessage(&writer, Message{Op::Done, 3, "end"});

        QVector<Message> got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < 3 && clock.elapsed() < 20000) {
            writer.waitForBytesWritten(10);
            reader->waitForReadyRead(10);
            QVERIFY(frames.readFrom(reader));
            while (std::optional<Message> m = frames.next())
                got.append(*m);
        }
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(0).id, 1u);
        QVERIFY(got.at(0).body == head + large);
        QCOMPARE(got.at(1).id, 2u);
        QCOMPARE(got.at(1).body, QByteArray("small"));
        QCOMPARE(got.at(2).op, Op::Done);
        QCOMPARE(got.at(2).body, QByteArray("end"));
    }
};

QW_TEST_MAIN(TestWire)
#include "tst_wire.moc"
