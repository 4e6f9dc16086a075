#include "platform/controls/PropertyBag.h"

#include "platform/runtime/Error.h"

#include <QDataStream>
#include <QIODevice>

namespace ctl {

namespace {
// Marks the stream as a property bag and its layout, so that a file of some
// other kind is refused instead of being read as garbage.
constexpr quint32 BagMagic = 0x4B505042;
constexpr quint16 BagLayout = 1;
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;
} // namespace

qsizetype PropertyBag::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? defaultValue : m_entries[i].second;
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value,
                                const QVariant &defaultValue)
{
    const qsizetype i = indexOf(name);
    if (defaultValue.isValid() && value == defaultValue) {
        if (i >= 0)
            m_entries.removeAt(i);
        return;
    }
    if (i >= 0)
        m_entries[i].second = value;
    else
        m_entries.append({name, value});
}

bool PropertyBag::Contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QStringList PropertyBag::Keys() const
{
    QStringList keys;
    for (const auto &entry : m_entries)
        keys << entry.first;
    return keys;
}

QByteArray PropertyBag::Contents() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << BagMagic << BagLayout << quint32(m_entries.size());
    for (const auto &entry : m_entries)
        out << entry.first << entry.second;
    return bytes;
}

void PropertyBag::SetContents(const QByteArray &contents)
{
    QDataStream in(contents);
    in.setVersion(StreamVersion);
    quint32 magic = 0;
    quint16 layout = 0;
    quint32 count = 0;
    in >> magic >> layout >> count;
    if (in.status() != QDataStream::Ok || magic != BagMagic || layout != BagLayout)
        throw rt::Error(rt::ErrorNumber::InvalidPropertyValue,
                        QStringLiteral("The stored properties are not readable."), QStringLiteral("PropertyBag"));
    QList<QPair<QString, QVariant>> entries;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString name;
        QVariant value;
        in >> name >> value;
        entries.append({name, value});
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        throw rt::Error(rt::ErrorNumber::InvalidPropertyValue,
                        QStringLiteral("The stored properties are damaged."), QStringLiteral("PropertyBag"));
    m_entries = entries;
}

} // namespace ctl
