#pragma once

// The wire between the program and its recordset server: length-prefixed
// binary messages over a local socket. Each message names an operation and
// the id of the call or request it belongs to; the body is a QDataStream in
// a fixed stream version, written and read by the helpers below.

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVariant>
#include <QVector>
#include <deque>
#include <optional>

class QIODevice;

namespace rt { class Error; }
namespace ado { struct ColumnInfo; struct RowWriteResult; struct StatementOutcome; struct DescribedResult; struct CompiledText; }

namespace ipc {

enum class Op : quint16 {
    // program -> server: calls on a database session (answered at once)
    SessionOpen = 1,
    SessionClose,
    SessionExecute,
    SessionOpenSchema,
    SessionBeginTrans,
    SessionCommitTrans,
    SessionRollbackTrans,
    SessionProperty,
    SessionWriteRows,
    SessionExecuteEach, // several statements, one answer (Session::executeEach)
    SessionDescribeEach, // several statements' columns, one answer (Session::describeEach)
    SessionCompileEach = 19, // several texts compiled, never run, one answer (Session::compileEach)
    // program -> server: the program's field-type catalogue objects
    CatalogueCreate = 20,
    CatalogueAdd,
    CatalogueItem,
    CatalogueCount,
    CatalogueRemove,
    CatalogueRelease,
    // program -> server: a row of the server's own catalogue
    ServerFieldType = 30,
    // program -> server: requests, run later from the server's queue
    QueueStatement = 40,
    QueueSchema,
    QueueTableDefinition,
    // program -> server: a table definition read at once
    TableDefinitionNow = 50,
    // program -> server: stop the request (or call) with this message's id.
    // Not answered itself: the request is answered as failed with
    // CancelledNumber, or as it ended when it ended first.
    Cancel = 60,

    // server -> program
    Columns = 100, // result columns of a call or request
    Rows,          // one batch of result rows
    Done,          // the call or request ended; body: its results
    Failed,        // the call or request failed; body: number, description, source
    // server -> program, unasked: whether a transaction the user began is
    // open on a session, sent when that changed after a statement of the
    // user's ran; id: the session; body: bool. Kept by the program for the
    // time the session is lost.
    SessionTransaction,
};

// The number of the failure that answers a cancelled request (the
// runtime's "operation was cancelled").
constexpr long CancelledNumber = -2146824576;
// The failure of what ran, or waited to run, when a signal from outside
// ended the server (the user cancelled nothing).
constexpr long EndedBySignalNumber = -2147023169;
// The runtime's "Out of memory": a message that could not get the memory it
// needs, at either end.
constexpr long OutOfMemoryNumber = 7;

struct Message {
    // Why a reader did not keep a message whose header it read: its body
    // was passed over, and only its operation and id are known.
    enum class Refusal : quint8 { None, TooLarge, NoMemory };

    Op op = Op::Done;
    quint32 id = 0;
    QByteArray body;
    Refusal refused = Refusal::None;
    // The body's length as its header gave it.
    quint64 declaredBytes = 0;
};

// Stream version shared by both ends; they are always built together.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

// Bytes of a frame before its body: length, operation, id.
constexpr quint32 HeaderBytes = sizeof(quint32) + sizeof(quint16) + sizeof(quint32);

// Largest message either end accepts, so that neither end holds more than
// this for one message. A longer frame is refused by itself: its body is
// passed over unread and the message answered as failed, while the stream
// and every other session on it go on.
constexpr quint32 MaxMessageBytes = 512u * 1024u * 1024u;
// The largest body a message carries: what a block of rows, a text or a
// value sent in one message must stay within.
constexpr quint32 MaxBodyBytes = MaxMessageBytes - (HeaderBytes - sizeof(quint32));

// The error of a body over MaxBodyBytes, refused before any of it is sent.
rt::Error tooLargeError(quint64 bodyBytes);
// The error that answers a message its reader refused.
rt::Error refusalError(const Message &message);

// Writes one framed message; throws tooLargeError, with nothing written,
// for a body over MaxBodyBytes.
void writeMessage(QIODevice *device, const Message &message);

// The bytes of a frame before its body, for a body of bodyBytes; throws
// tooLargeError for a body over MaxBodyBytes.
void writeFrameHeader(char *header, qsizetype bodyBytes, Op op, quint32 id);

// Collects bytes from a device and hands out whole messages. A body is read
// from the device straight into the message that carries it.
class FrameReader {
public:
    // Reads what the device has; false once the stream is corrupt.
    bool readFrom(QIODevice *device);
    // The next whole message; none when more bytes are needed or the
    // stream is corrupt (corrupt() tells which).
    std::optional<Message> next();
    bool corrupt() const { return m_corrupt; }
    // Takes back the body of a message that has been read, to read the next
    // body into its memory: a stream of large bodies then reuses one buffer
    // instead of faulting in fresh memory for each.
    void recycle(QByteArray &&body);

private:
    // Starts the message whose header has been read; false when the header
    // cannot be a message's.
    bool beginMessage();
    // Passes over the rest of the body of the message being read, which is
    // handed out refused once its last byte has gone by.
    void refuse(Message::Refusal why);

    std::deque<Message> m_ready;
    char m_header[HeaderBytes] = {};
    qsizetype m_headerRead = 0;
    // The message whose body is being read, once its header is in.
    std::optional<Message> m_reading;
    qsizetype m_bodyBytes = 0;
    // Bytes of a refused body still to pass over.
    qint64 m_skipBytes = 0;
    QByteArray m_spare;
    // A header that cannot be a message's: the stream is corrupt once the
    // messages before it have been handed out.
    bool m_badHeader = false;
    bool m_corrupt = false;
};

// Body helpers.
class BodyWriter {
public:
    BodyWriter();
    QDataStream &stream() { return m_stream; }
    QByteArray take() { return std::move(m_bytes); }

    template <typename T>
    BodyWriter &operator<<(const T &value)
    {
        m_stream << value;
        return *this;
    }

private:
    QByteArray m_bytes;
    QDataStream m_stream;
};

class BodyReader {
public:
    explicit BodyReader(const QByteArray &bytes);
    QDataStream &stream() { return m_stream; }

    template <typename T>
    T read()
    {
        T value{};
        m_stream >> value;
        return value;
    }

private:
    QDataStream m_stream;
};

void writeError(QDataStream &out, const rt::Error &error);
rt::Error readError(QDataStream &in);

// A count of items that follow in a body. A count that the rest of the body
// cannot hold, at minimumBytesEach bytes an item, marks the stream corrupt
// and reads as 0, so that no reader reserves room for what a frame claims.
quint32 readCount(QDataStream &in, quint32 minimumBytesEach);

// A value or a list of values (parameters, restrictions, keys): the scalar
// kinds a session binds, each as Qt writes it. Values of any other kind
// (lists, maps, user types) are refused before they are read, since Qt's
// own readers would trust the element counts they declare.
QVariant readValue(QDataStream &in);
QVector<QVariant> readValues(QDataStream &in);

// Throws rt::Error when a body did not decode as its operation expects.
void requireWhole(const QDataStream &in);

// The answer of a block of rows written (Session::writeRows).
void writeRowWriteResult(QDataStream &out, const ado::RowWriteResult &result);
ado::RowWriteResult readRowWriteResult(QDataStream &in);

// Texts counted before they are read, as readCount does.
void writeTexts(QDataStream &out, const QStringList &texts);
QStringList readTexts(QDataStream &in);

// The answer of statements run one after the other (Session::executeEach).
void writeOutcomes(QDataStream &out, const QVector<ado::StatementOutcome> &outcomes);
QVector<ado::StatementOutcome> readOutcomes(QDataStream &in);

// The answer of statements described one after the other (Session::describeEach).
void writeDescribed(QDataStream &out, const QVector<ado::DescribedResult> &results);
QVector<ado::DescribedResult> readDescribed(QDataStream &in);

// The answer of texts compiled one after the other (Session::compileEach).
void writeCompiled(QDataStream &out, const QVector<ado::CompiledText> &results);
QVector<ado::CompiledText> readCompiled(QDataStream &in);

void writeColumns(QDataStream &out, const QVector<ado::ColumnInfo> &columns);
QVector<ado::ColumnInfo> readColumns(QDataStream &in);

} // namespace ipc
