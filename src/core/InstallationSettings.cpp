/*
 * Reads and writes text settings in an INI file, with environment variables taking precedence on
 * reading. Each call works out the path again, so no state is kept here.
 */
#include "core/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace InstallationSettings {
namespace {

QString environmentName(const QString &key)
{
    QString name = QStringLiteral("STATION_") + key.toUpper();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

} // namespace

QString filePath()
{
    const QString explicitPath = qEnvironmentVariable("STATION_SETTINGS");
    if (!explicitPath.isEmpty())
        return explicitPath;
    // The program's folder is known only once an application object exists.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(folder).filePath(QStringLiteral("station.ini"));
}

QString value(const QString &key, const QString &fallback)
{
    const QByteArray name = environmentName(key).toLocal8Bit();
    // A variable set to empty text still wins over the file.
    if (qEnvironmentVariableIsSet(name.constData()))
        return qEnvironmentVariable(name.constData());
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(key, fallback).toString();
}

void setValue(const QString &key, const QString &value)
{
    // Only the file changes: a variable for the same key keeps hiding the new value.
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace InstallationSettings
