#include "viewers/RecordsetGridSource.h"

#include "platform/runtime/Dates.h"
#include "platform/runtime/Numbers.h"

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
    case QMetaType::Float:
        return rt::CStr(value.toDouble());
    case QMetaType::QDateTime:
        return rt::DateText(value.toDateTime());
    case QMetaType::QDate:
        return rt::DateText(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        return rt::DateText(QDateTime(rt::ZeroDate(), value.toTime()));
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

QString RecordsetGridSource::wholeValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const auto timeText = [](const QTime &time) {
        return time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    };
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        return when.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(when.time());
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return timeText(value.toTime());
    default:
        return valueText(value);
    }
}
