#pragma once

// What the readers of a result share: the kinds of value a column holds as
// its ADO type says, and the batches rows are handed to a sink in.

#include "platform/ado/AdoEnums.h"
#include "platform/ado/ClockValue.h"
#include "platform/ado/RowBatch.h"
#include "platform/ado/Session.h"

namespace ado {

// The cell a column's values become. Dates, times and timestamps are read
// as the text the database holds (Clock).
enum class ValueKind { Integer, Bool, Double, Decimal, Text, Binary, Clock };

inline ValueKind valueKindFor(int adoType)
{
    switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adBigInt:
    case adTinyInt:
    case adUnsignedTinyInt:
        return ValueKind::Integer;
    case adBoolean:
        return ValueKind::Bool;
    case adSingle:
    case adDouble:
        return ValueKind::Double;
    case adNumeric:
        return ValueKind::Decimal;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return ValueKind::Binary;
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
        return ValueKind::Clock;
    default:
        return ValueKind::Text;
    }
}

// A date, time or timestamp as the driver or the database wrote it: a clock
// text, or a text of any other form (a column of SQLite holds any), kept as
// text.
inline void addClockOrText(RowBatch &batch, const char *data, qsizetype size)
{
    if (readClockText(QByteArrayView(data, size)))
        batch.addClock(data, size);
    else
        batch.addUtf8(data, size);
}

// Hands rows to a sink in batches as they are read.
class BatchEmitter {
public:
    // A batch is handed to the sink once it holds this many bytes or rows,
    // so that rows stream to the recordset server's client while the fetch
    // goes on. Batches stay small all along: larger ones (whole huge pages)
    // stored a result faster in process, but through the recordset server
    // they made the first rows on screen three times later and the whole
    // result slower.
    static constexpr qsizetype BatchBytes = 256 * 1024;
    static constexpr int BatchRows = 16384;
    // The last row of a batch may run past its bytes by this much before
    // the buffer has to grow.
    static constexpr qsizetype BatchSlack = 16 * 1024;

    BatchEmitter(RowSink &sink, int columns) : m_sink(sink), m_columns(columns) { startBatch(); }
    // The batch a row is about to go to. Its room is taken with its first
    // row, so that a result without rows (a zero-row probe of a table's
    // columns) maps and touches no memory for one.
    RowBatch &batch()
    {
        if (!m_reserved) {
            // Room for a full batch up front, so that rows are appended
            // without the buffer being moved as it grows.
            m_batch.reserve(BatchRows, BatchBytes + BatchSlack);
            m_reserved = true;
        }
        return m_batch;
    }
    void rowDone()
    {
        m_batch.endRow();
        if (m_batch.rowCount() >= BatchRows || m_batch.dataSize() >= BatchBytes)
            flush();
    }
    void flush()
    {
        if (m_batch.isEmpty())
            return;
        m_batch.squeeze();
        m_sink.rows(std::move(m_batch));
        startBatch();
    }

private:
    void startBatch()
    {
        m_batch = RowBatch(m_columns);
        m_reserved = false;
    }

    RowSink &m_sink;
    int m_columns;
    RowBatch m_batch;
    bool m_reserved = false;
};

} // namespace ado
