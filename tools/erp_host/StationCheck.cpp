/*
 * Checks an installation and prints one row per item as the results come in. The host reports on
 * the driver's logs and the database itself, then hands its open connection to the station
 * library, whose results return through a callback into the same table. The table remembers
 * whether a row failed, and that decides the exit code.
 */
#include "StationCheck.h"

#include "DriverLogging.h"
#include "HostConnection.h"
#include "HostOptions.h"
#include "StationLibrary.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <optional>

namespace {

// The values index the names in row() and match the status numbers the library reports.
enum Status { Ok = 0, Warn = 1, Fail = 2 };

struct Table {
    bool failed = false;

    void row(int status, const QString &item, const QString &hint)
    {
        static const char *const names[] = {"OK", "WARN", "FAIL"};
        // A status outside 0 to 2 counts as a failure: 7 prints FAIL and sets the exit code to 1.
        const int known = status >= Ok && status <= Fail ? status : Fail;
        failed = failed || known == Fail;
        // simplified() folds line breaks in a driver message into spaces, keeping each item on one
        // row.
        std::printf("%-4s  %-50s  %s\n", names[known], item.toUtf8().constData(), hint.simplified().toUtf8().constData());
        std::fflush(stdout);
    }

    // A plain function pointer carries no object, so the table travels as the context argument and
    // is cast back here.
    static void fromLibrary(void *table, int status, const char *item, const char *hint)
    {
        static_cast<Table *>(table)->row(status, QString::fromUtf8(item), QString::fromUtf8(hint));
    }
};

void checkDriverLogs(Table &table, const QString &connectionString)
{
    const QString logs = driverLogsOn(connectionString);
    if (logs.isEmpty())
        table.row(Ok, QStringLiteral("ODBC driver logs"), QStringLiteral("off"));
    else
        table.row(Warn, QStringLiteral("ODBC driver logs"),
                  QStringLiteral("%1 on: every connection leaves a log file in /tmp; set CommLog=0 and Debug=0 in the "
                                 "driver's registration (odbcinst.ini) and leave them out of the connection string")
                      .arg(logs));
}

} // namespace

int runStationCheck(const HostOptions &options)
{
    Table table;
    // Done before connecting, so this row appears even when the database cannot be reached. Logs
    // that are on only warn and leave the exit code alone.
    checkDriverLogs(table, options.connectionString);
    std::optional<HostConnection> connection;
    try {
        connection.emplace(options.connectionString);
    } catch (const std::exception &error) {
        table.row(Fail, QStringLiteral("database"), QStringLiteral("cannot connect: %1").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    // Declared after the connection and so destroyed before it, which keeps the handle valid for
    // as long as the library object exists.
    StationLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libstation.so")));
    library.Ex_VerificaEstacao(connection->handle(), &Table::fromLibrary, &table);
    library.LibExit();
    return table.failed ? 1 : 0;
}
