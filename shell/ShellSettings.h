#pragma once

#include <QString>

// The shell's values in the per-user settings store (section "Settings").
namespace shellsettings {

QString Get(const QString &key, const QString &defaultValue = {});
void Save(const QString &key, const QString &value);

} // namespace shellsettings
