#pragma once

#include <QString>

// The settings of one installation, kept in "station.ini" beside the host program (or the file
// named by STATION_SETTINGS). Every key can be overridden by an environment variable named
// STATION_ + the key in upper case with '/' as '_': "database/role_password" is read from
// STATION_DATABASE_ROLE_PASSWORD first. Secrets read here are never logged or written back.
namespace InstallationSettings {

QString filePath();
QString value(const QString &key, const QString &fallback = {});
void setValue(const QString &key, const QString &value);

} // namespace InstallationSettings
