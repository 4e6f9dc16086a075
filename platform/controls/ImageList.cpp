#include "platform/controls/ImageList.h"

namespace ctl {

int ImageList::Add(const QIcon &icon, const QString &key)
{
    m_images.append({icon, key});
    return int(m_images.size()) - 1;
}

QIcon ImageList::Image(int index) const
{
    if (index < 0 || index >= m_images.size())
        return {};
    return m_images.at(index).icon;
}

int ImageList::IndexOf(const QString &key) const
{
    for (int i = 0; i < m_images.size(); ++i)
        if (!key.isEmpty() && m_images.at(i).key == key)
            return i;
    return -1;
}

} // namespace ctl
