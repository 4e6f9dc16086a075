#include "viewers/RecordsetGridSource.h"

#include "platform/ado/ClockValue.h"
#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"

#include <charconv>
#include <cmath>

namespace {

// An offset east of UTC as PostgreSQL writes it: +02, -03:30, +00:53:28.
QString offsetText(int seconds)
{
    const int magnitude = qAbs(seconds);
    QString text = QLatin1String(seconds < 0 ? "-" : "+")
                   + QStringLiteral("%1").arg(magnitude / 3600, 2, 10, QLatin1Char('0'));
    if (magnitude % 3600)
        text += QStringLiteral(":%1").arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    if (magnitude % 60)
        text += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// A date, time or timestamp in the runtime's general date form, read from
// its clock fields. What that form cannot tell apart is written beside it,
// so that the grid never shows two values alike or a value that is not
// there: a year before 1 with its era (3/15/0044 BC), a timestamp with time
// zone with its offset (two instants of an hour the clock repeats show the
// same reading). Infinity and 24:00:00 stand as the database wrote them.
QString clockText(const ado::ClockValue &value)
{
    const ado::ClockFields f = value.fields();
    const QTime time = f.time();
    if (f.unbounded || (f.hasTime && !time.isValid()))
        return value.toString();
    QString text;
    const bool beforeChrist = f.hasDate && f.date.year() < 0;
    if (!f.hasDate) {
        text = rt::DateText(rt::ZeroDate(), time);
    } else if (!beforeChrist) {
        text = rt::DateText(f.date, f.hasTime ? time : QTime(0, 0));
    } else {
        // The year's number as its era counts it; the date itself may not
        // exist in that year of ours (29 February of 1 BC, a leap year).
        text = QStringLiteral("%1/%2/%3")
                   .arg(f.date.month())
                   .arg(f.date.day())
                   .arg(-f.date.year(), 4, 10, QLatin1Char('0'));
        if (f.hasTime && time != QTime(0, 0))
            text += QLatin1Char(' ') + rt::DateText(rt::ZeroDate(), time);
    }
    if (f.hasOffset)
        text += QLatin1Char(' ') + offsetText(f.offsetSeconds);
    if (beforeChrist)
        text += QLatin1String(" BC");
    return text;
}

// The fewest digits that read back as the same number; the words the
// databases read for the doubles that are no number.
template<typename Real>
QString shortestText(Real value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, written.ptr - text);
}

} // namespace

RecordsetGridSource::RecordsetGridSource(const ado::RecordsetPtr &rec)
{
    if (!rec || rec->State() != ado::adStateOpen)
        return;
    const int fields = rec->Fields().Count();
    for (int c = 0; c < fields; ++c) {
        if (rec->Fields().Item(c).Type() == ado::adChapter) {
            m_chapterFields << c;
            continue;
        }
        m_columnFields << c;
        m_names << rec->Fields().Item(c).Name();
    }
    m_columns = int(m_columnFields.size());
    const qint64 position = rec->AbsolutePosition();
    m_firstPosition = position > 0 ? position : 1;
    if (rec->Eof())
        m_firstPosition = rec->RecordCount() + 1;
    m_reader = rec->Clone();
    // A clone starts unfiltered: it shows the rows its original shows.
    if (!rec->Filter().isEmpty())
        m_reader->setFilter(rec->Filter());
}

int RecordsetGridSource::columnCount() const
{
    return m_columns;
}

QString RecordsetGridSource::columnName(int column) const
{
    return m_names.value(column);
}

qint64 RecordsetGridSource::rowCount() const
{
    return m_reader ? qMax<qint64>(0, m_reader->RecordCount() - m_firstPosition + 1) : 0;
}

QString RecordsetGridSource::text(qint64 row, int column) const
{
    return valueText(value(row, column));
}

QVariant RecordsetGridSource::value(qint64 row, int column) const
{
    if (!m_reader || column < 0 || column >= m_columns)
        return {};
    const qint64 position = m_firstPosition + row;
    if (m_reader->AbsolutePosition() != position)
        m_reader->setAbsolutePosition(position);
    return m_reader->Fields().Item(m_columnFields[column]).Value();
}

std::shared_ptr<ctl::HFlexGridSource> RecordsetGridSource::chapter(qint64 row, int index) const
{
    if (!m_reader || index < 0 || index >= m_chapterFields.size() || row < 0 || row >= rowCount())
        return {};
    const qint64 position = m_firstPosition + row;
    if (m_reader->AbsolutePosition() != position)
        m_reader->setAbsolutePosition(position);
    const auto child = m_reader->Fields().Item(m_chapterFields[index]).Value().value<ado::RecordsetPtr>();
    if (!child || child->State() != ado::adStateOpen)
        return {};
    // A chapter shows all its rows, wherever its own position stands.
    auto reader = child->Clone();
    return std::make_shared<RecordsetGridSource>(reader);
}

QString RecordsetGridSource::valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        // The runtime's form has no words for the doubles that are no
        // number: they are shown as the databases write them.
        const double real = value.toDouble();
        return std::isfinite(real) ? rt::CStr(real) : shortestText(real);
    }
    case QMetaType::QDateTime:
        return rt::DateText(value.toDateTime());
    case QMetaType::QDate:
        return rt::DateText(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        return rt::DateText(QDateTime(rt::ZeroDate(), value.toTime()));
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        if (value.typeId() == qMetaTypeId<ado::ClockValue>())
            return clockText(*static_cast<const ado::ClockValue *>(value.constData()));
        return value.toString();
    }
}

QString RecordsetGridSource::wholeValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return ado::ClockValue::fromQtValue(value).value_or(ado::ClockValue()).toString();
    case QMetaType::Double:
        return shortestText(value.toDouble());
    case QMetaType::Float:
        return shortestText(value.toFloat());
    case QMetaType::QByteArray:
        return QStringLiteral("\\x") + QString::fromLatin1(value.toByteArray().toHex());
    default:
        if (value.typeId() == qMetaTypeId<ado::ClockValue>())
            return static_cast<const ado::ClockValue *>(value.constData())->toString();
        return valueText(value);
    }
}
