#pragma once

#include <QString>

// The ODBC driver's own logs (CommLog, Debug) a connection with this string would write: those
// its registration in odbcinst.ini turns on, and those the connection string turns on. The names
// of the logs that are on, empty when none is (or the string names no driver).
QString driverLogsOn(const QString &connectionString);
