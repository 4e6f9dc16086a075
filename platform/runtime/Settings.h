#pragma once

#include <QString>

// The per-user settings store: values kept as text under an application name
// and a section. Keys, sections and application names are compared without
// regard to case. The program keeps its own values under the application's
// title, section "Settings" (the short forms below).

namespace rt {

// The section the program's own settings live in.
inline const QString SettingsSection = QStringLiteral("Settings");

// The application title settings are kept under (the application name).
QString AppTitle();

// The value of a key, or defaultValue when the key is absent.
QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue = {});
void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value);
// Removes one key; with an empty key, the whole section. Removing what is not
// there does nothing.
void DeleteSetting(const QString &appName, const QString &section, const QString &key = {});

// The same, under the application's title and section "Settings".
QString GetSetting(const QString &key, const QString &defaultValue = {});
void SaveSetting(const QString &key, const QString &value);
void DeleteSetting(const QString &key);

} // namespace rt
