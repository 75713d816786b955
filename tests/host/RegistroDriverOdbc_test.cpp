#include "ErpHostProcess.h"
#include "HostTestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

namespace {

// The PostgreSQL ODBC driver writes its log files into /tmp (whatever TMPDIR says), one per
// process, named after the program, the user and the process id.
QStringList driverLogsOf(qint64 processId)
{
    const QRegularExpression name(QStringLiteral("^psqlodbc_erp_host_\\D*%1\\.log$").arg(processId));
    QStringList found;
    for (const QString &file : QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("psqlodbc_*")}, QDir::Files))
        if (name.match(file).hasMatch())
            found << file;
    return found;
}

} // namespace

// A process that connects and disconnects with the tests' connection string, in the tests'
// environment, leaves no driver log behind.
TEST(RegistroDriverOdbc, AHostRunWithTheTestConnectionLeavesNoDriverLog)
{
    HostTestDatabase database;
    QProcess host;
    startHost(host, {QStringLiteral("--connect"), database.connectionString(), QStringLiteral("--quit-after"), QStringLiteral("0")});
    ASSERT_TRUE(host.waitForStarted());
    const qint64 processId = host.processId();
    const HostRun run = finishHost(host);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_TRUE(run.steps.contains(QStringLiteral("erp_host: LibExit"))) << run.output.toStdString();
    const QStringList logs = driverLogsOf(processId);
    for (const QString &file : logs)
        QFile::remove(QDir(QStringLiteral("/tmp")).filePath(file));
    EXPECT_TRUE(logs.isEmpty()) << logs.join(QLatin1Char(' ')).toStdString();
}
