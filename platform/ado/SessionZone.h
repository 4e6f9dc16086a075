#pragma once

// A timestamp with time zone as PostgreSQL's driver hands it over: the
// server writes it as the clock of the session's time zone with its offset,
// and the driver drops the offset, whatever form the value is asked in. The
// session's zone gives the offset back, so that the value keeps its instant
// wherever it goes (another session, another database, a file). A reading
// the zone shows twice (the hour its clock repeats in autumn) has two
// instants the driver's text cannot tell apart: it stays without an offset,
// and the session reads it back as the server reads such a reading.

#include "platform/ado/ClockValue.h"

#include <QByteArray>
#include <QHash>
#include <QTimeZone>

#include <optional>

namespace ado {

class SessionZone {
public:
    // The zone as PostgreSQL names it (SHOW TimeZone). A name this program
    // does not know gives no offsets.
    explicit SessionZone(const QByteArray &name);

    // The offset of a date and time of day read on the zone's clock, in
    // seconds east of UTC; nothing where the zone shows that reading twice
    // or never, or where it is unknown.
    std::optional<int> offsetAt(const QDate &date, qint64 microseconds);

    // text with the offset appended in PostgreSQL's form (+01, -03:30,
    // +00:53:28).
    static QByteArray withOffset(QByteArrayView text, int offsetSeconds);

private:
    std::optional<int> offsetOfReading(qint64 msecs) const;

    QTimeZone m_zone;
    // A zone without transitions has one offset for every reading.
    std::optional<int> m_fixed;
    // Offsets found for quarter hours without a transition, by the quarter
    // hour: a result's readings seldom spread over many.
    QHash<qint64, int> m_quarters;
};

} // namespace ado
