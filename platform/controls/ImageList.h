#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

namespace ctl {

// A list of images that bars and buttons refer to by position (from 0) or
// by key.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject *parent = nullptr) : QObject(parent) {}

    // Appends an image; returns its position.
    int Add(const QIcon &icon, const QString &key = {});
    int Count() const { return int(m_images.size()); }
    // The image at a position; a null icon outside the list.
    QIcon Image(int index) const;
    // The key of the image at a position; "" outside the list.
    QString Key(int index) const { return index >= 0 && index < m_images.size() ? m_images.at(index).key : QString(); }
    // The position of the image with this key (exact match), or -1.
    int IndexOf(const QString &key) const;
    void Clear() { m_images.clear(); }

private:
    struct Entry {
        QIcon icon;
        QString key;
    };
    QList<Entry> m_images;
};

} // namespace ctl
