#include "platform/ado/SessionZone.h"

#include <QDateTime>

namespace ado {

namespace {

constexpr qint64 MsecsPerQuarterHour = 15 * 60 * 1000;
constexpr qint64 MsecsPerDay = 24 * 60 * 60 * 1000;
// The most readings the cache keeps before it starts again.
constexpr qsizetype MaxCachedQuarters = 4096;

// Digits of a two-digit field.
void putTwo(QByteArray &out, int value)
{
    out += char('0' + value / 10);
    out += char('0' + value % 10);
}

} // namespace

SessionZone::SessionZone(const QByteArray &name)
{
    const QByteArray trimmed = name.trimmed();
    if (trimmed.compare("UTC", Qt::CaseInsensitive) == 0 || trimmed.compare("Etc/UTC", Qt::CaseInsensitive) == 0
        || trimmed.compare("GMT", Qt::CaseInsensitive) == 0) {
        m_fixed = 0;
        return;
    }
    if (!QTimeZone::isTimeZoneIdAvailable(trimmed))
        return;
    m_zone = QTimeZone(trimmed);
    if (m_zone.isValid() && !m_zone.hasTransitions())
        m_fixed = m_zone.standardTimeOffset(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

std::optional<int> SessionZone::offsetOfReading(qint64 msecs) const
{
    // A reading L shows the instant L - o where the zone's offset at that
    // instant is o. Offsets change at most once within a day around it, so
    // the offsets a day before and after are the only candidates.
    std::optional<int> found;
    for (const qint64 probe : {msecs - MsecsPerDay, msecs + MsecsPerDay}) {
        const int candidate = m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(probe, Qt::UTC));
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(msecs - qint64(candidate) * 1000, Qt::UTC);
        if (m_zone.offsetFromUtc(instant) != candidate)
            continue;
        if (found && *found != candidate)
            return std::nullopt; // shown twice
        found = candidate;
    }
    return found;
}

std::optional<int> SessionZone::offsetAt(const QDate &date, qint64 microseconds)
{
    if (m_fixed)
        return m_fixed;
    if (!m_zone.isValid() || !date.isValid())
        return std::nullopt;
    // The reading as milliseconds on a clock that never changes.
    const qint64 msecs = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + microseconds / 1000;
    const qint64 quarter = msecs >= 0 ? msecs / MsecsPerQuarterHour : (msecs + 1) / MsecsPerQuarterHour - 1;
    if (const auto cached = m_quarters.constFind(quarter); cached != m_quarters.cend())
        return *cached;
    const std::optional<int> offset = offsetOfReading(msecs);
    // A quarter hour is cached when its first and last readings have the
    // same one offset: no transition falls inside it.
    const qint64 start = quarter * MsecsPerQuarterHour;
    if (offset && offsetOfReading(start) == offset && offsetOfReading(start + MsecsPerQuarterHour - 1) == offset) {
        if (m_quarters.size() >= MaxCachedQuarters)
            m_quarters.clear();
        m_quarters.insert(quarter, *offset);
    }
    return offset;
}

QByteArray SessionZone::withOffset(QByteArrayView text, int offsetSeconds)
{
    QByteArray out;
    out.reserve(text.size() + 9);
    // An era written after the clock stays last.
    const bool era = text.endsWith(" BC");
    out += era ? text.chopped(3) : text;
    out += offsetSeconds < 0 ? '-' : '+';
    const int magnitude = qAbs(offsetSeconds);
    putTwo(out, magnitude / 3600);
    if (magnitude % 3600) {
        out += ':';
        putTwo(out, magnitude / 60 % 60);
        if (magnitude % 60) {
            out += ':';
            putTwo(out, magnitude % 60);
        }
    }
    if (era)
        out += " BC";
    return out;
}

} // namespace ado
