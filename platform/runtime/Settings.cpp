#include "platform/runtime/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace rt {

namespace {

// The stored spelling of a name that matches without regard to case, or the
// name itself when none does.
QString storedName(const QStringList &names, const QString &name)
{
    for (const QString &candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return name;
}

// The store is an INI file per application name in the user's config folder.
// Names are matched without regard to case, so an application name finds the
// file it was first saved under whatever its spelling now.
QSettings storeFor(const QString &appName)
{
    QString organization = QCoreApplication::organizationName();
    if (organization.isEmpty())
        organization = appName;
    const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, organization, appName).fileName();
    const QFileInfo file(path);
    const QStringList existing = file.dir().entryList({QStringLiteral("*.") + file.suffix()}, QDir::Files);
    const QString stored = storedName(existing, file.fileName());
    return QSettings(file.dir().filePath(stored), QSettings::IniFormat);
}

// Opens the section, matched without regard to case.
void enterSection(QSettings &settings, const QString &section)
{
    settings.beginGroup(storedName(settings.childGroups(), section));
}

} // namespace

QString AppTitle()
{
    return QCoreApplication::applicationName();
}

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    QSettings settings = storeFor(appName);
    enterSection(settings, section);
    const QString stored = storedName(settings.childKeys(), key);
    if (!settings.contains(stored))
        return defaultValue;
    return settings.value(stored).toString();
}

void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value)
{
    QSettings settings = storeFor(appName);
    enterSection(settings, section);
    settings.setValue(storedName(settings.childKeys(), key), value);
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    QSettings settings = storeFor(appName);
    if (key.isEmpty()) {
        settings.remove(storedName(settings.childGroups(), section));
        return;
    }
    enterSection(settings, section);
    settings.remove(storedName(settings.childKeys(), key));
}

QString GetSetting(const QString &key, const QString &defaultValue)
{
    return GetSetting(AppTitle(), SettingsSection, key, defaultValue);
}

void SaveSetting(const QString &key, const QString &value)
{
    SaveSetting(AppTitle(), SettingsSection, key, value);
}

void DeleteSetting(const QString &key)
{
    DeleteSetting(AppTitle(), SettingsSection, key);
}

} // namespace rt
