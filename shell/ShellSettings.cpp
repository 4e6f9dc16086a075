#include "shell/ShellSettings.h"

#include <QSettings>

namespace shellsettings {

namespace {
const QString kSection = QStringLiteral("Settings/");
}

QString Get(const QString &key, const QString &defaultValue)
{
    return QSettings().value(kSection + key, defaultValue).toString();
}

void Save(const QString &key, const QString &value)
{
    QSettings().setValue(kSection + key, value);
}

} // namespace shellsettings
