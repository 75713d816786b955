#include "DriverLogging.h"

#include "HostConnection.h"

#include <odbcinst.h>

#include <QStringList>

namespace {

QString registeredValue(const QString &driver, const char *key)
{
    char value[64] = {};
    SQLGetPrivateProfileString(driver.toUtf8().constData(), key, "", value, sizeof value, "odbcinst.ini");
    return QString::fromLatin1(value).trimmed();
}

bool on(const QString &value)
{
    bool number = false;
    const int level = value.toInt(&number);
    return number ? level != 0 : value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString driverLogsOn(const QString &connectionString)
{
    const QString driver = HostConnection::connectionStringValue(connectionString, QStringLiteral("Driver"));
    if (driver.isEmpty())
        return {};
    QStringList logs;
    for (const char *key : {"CommLog", "Debug"}) {
        // A log the registration turns on still leaves its file when the connection string turns
        // it off: the driver opens it before it reads the string.
        if (on(registeredValue(driver, key))
            || on(HostConnection::connectionStringValue(connectionString, QString::fromLatin1(key))))
            logs << QString::fromLatin1(key);
    }
    return logs.join(QLatin1Char(','));
}
