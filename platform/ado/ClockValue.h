#pragma once

// Dates, times of day and timestamps as the database holds them: the text
// the database writes, kept as it came. A date or a timestamp without a zone
// is a reading of a clock, not an instant, so it is never converted through
// the local time zone: no reading then falls into a daylight-saving gap or a
// repeated hour, and microseconds, a file's 'T' or a stored text's form stay
// as they were. A timestamp with a zone keeps the offset its text has.
//
// The forms read (those PostgreSQL writes and reads, and ISO 8601):
//   date       2024-02-29        (a year of four or more digits, from 1)
//   time       13:14, 13:14:15, 13:14:15.123456   (24:00:00 too)
//   timestamp  a date, then ' ' or 'T', then a time
//   offset     after a time: Z, +05, -04:30, +0530, +05:30:00
//   era        " BC" at the end of a date or a timestamp
//   infinity   infinity, -infinity
// Nothing else is a clock text: not surrounding blanks, not a month by name.

#include <QByteArray>
#include <QDate>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <optional>

class QDataStream;

namespace ado {

// The fields of a clock text, read without any time zone.
struct ClockFields {
    bool hasDate = false;
    bool hasTime = false;
    bool hasOffset = false;
    // 'infinity' or '-infinity': no fields at all.
    bool unbounded = false;
    QDate date;                // proleptic Gregorian; a year BC is negative
    qint64 microseconds = 0;   // since midnight; 24:00:00 is a whole day
    int offsetSeconds = 0;     // east of UTC

    // The time of day to the millisecond, for the runtime's date forms;
    // invalid for 24:00:00.
    QTime time() const;
};

// Reads text as a clock text: true, with its fields in *fields when given,
// when it is one of the forms above. Reads without allocating: an import
// asks for every value.
bool readClockText(QByteArrayView text, ClockFields *fields = nullptr);
bool readClockText(QStringView text, ClockFields *fields = nullptr);

class ClockValue {
public:
    ClockValue() = default;

    // The text if it is a clock text, kept as it is.
    static std::optional<ClockValue> fromText(QByteArrayView text);
    static std::optional<ClockValue> fromText(QStringView text);
    // A clock text the caller has read already (a cell of a batch).
    static ClockValue fromCheckedText(QByteArrayView text) { return ClockValue(text.toByteArray()); }
    // The form this program writes when a value comes as fields: a date
    // 2024-02-29, a time 13:14:15 and a timestamp 2024-02-29 13:14:15, a
    // fraction with the digits it needs (.5, .123456); a year before 1 in
    // the era form. Either part may be left out (an invalid date, or
    // microseconds below zero).
    static ClockValue fromParts(const QDate &date, qint64 microseconds);
    // A QDate, QTime or QDateTime by its fields alone: whatever zone a
    // QDateTime names, none is applied. Nothing for an invalid one or a
    // value of another type.
    static std::optional<ClockValue> fromQtValue(const QVariant &value);

    const QByteArray &text() const { return m_text; }
    QString toString() const { return QString::fromLatin1(m_text); }
    ClockFields fields() const;

    friend bool operator==(const ClockValue &a, const ClockValue &b) { return a.m_text == b.m_text; }
    friend bool operator!=(const ClockValue &a, const ClockValue &b) { return !(a == b); }
    friend QDataStream &operator<<(QDataStream &out, const ClockValue &value);
    friend QDataStream &operator>>(QDataStream &in, ClockValue &value);

private:
    explicit ClockValue(QByteArray text) : m_text(std::move(text)) {}
    QByteArray m_text;
};

// The most characters a clock text may have: longer ones are no clock text.
constexpr qsizetype MaxClockTextLength = 64;

} // namespace ado

Q_DECLARE_METATYPE(ado::ClockValue)
