#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace ctl {

// The store a host hands to a control when it saves or loads the control's
// design-time state. A value equal to its default is not stored; the latest
// write of a key decides what a later read of it returns. Keys keep the order
// of their first write.
class PropertyBag {
public:
    virtual ~PropertyBag() = default;

    virtual QVariant ReadProperty(const QString &name, const QVariant &defaultValue = {}) const;
    virtual void WriteProperty(const QString &name, const QVariant &value,
                               const QVariant &defaultValue = {});

    bool Contains(const QString &name) const;
    QStringList Keys() const;

    // The bag as bytes a host can keep in a file, and back; a damaged or
    // foreign content raises a run-time error and leaves the bag as it was.
    QByteArray Contents() const;
    void SetContents(const QByteArray &contents);

private:
    qsizetype indexOf(const QString &name) const;

    QList<QPair<QString, QVariant>> m_entries;
};

} // namespace ctl
