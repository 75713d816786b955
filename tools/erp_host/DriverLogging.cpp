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
        QString value = HostConnection::connectionStringValue(connectionString, QString::fromLatin1(key));
        if (value.isEmpty())
            value = registeredValue(driver, key);
        if (on(value))
            logs << QString::fromLatin1(key);
    }
    return logs.join(QLatin1Char(','));
}
