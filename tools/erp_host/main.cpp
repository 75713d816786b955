// The ERP's desktop host, as far as the station needs it: connects to the ERP database, leaves
// its connection parameters in the session table, loads the station library from its own
// folder and calls DBSync, Ex_F_ProducaoAutomatizada and LibExit in this order.

#include "HostConnection.h"
#include "HostOptions.h"
#include "StationCheck.h"
#include "StationDriver.h"
#include "StationLibrary.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>

namespace {

// Without a display the program runs on the offscreen platform.
void chooseOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void say(const char *step)
{
    std::printf("erp_host: %s\n", step);
    std::fflush(stdout);
}

QString password(const QString &connectionString)
{
    QString value = HostConnection::connectionStringValue(connectionString, QStringLiteral("Password"));
    return value.isEmpty() ? HostConnection::connectionStringValue(connectionString, QStringLiteral("PWD")) : value;
}

QList<QPair<QString, QString>> sessionParameters(const HostOptions &options)
{
    const QString server = HostConnection::connectionStringValue(options.connectionString, QStringLiteral("Database"));
    QString user = HostConnection::connectionStringValue(options.connectionString, QStringLiteral("Username"));
    if (user.isEmpty())
        user = HostConnection::connectionStringValue(options.connectionString, QStringLiteral("UID"));
    // The password stays out of the session table: the station opens a connection of its own
    // only when the database went away, and gets the password in this process (below).
    return {{QStringLiteral("SERVER NAME"), server},
            {QStringLiteral("USER NAME"), user},
            {QStringLiteral("LANGUAGE"), QString::number(options.language)},
            {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
            {QStringLiteral("ODBC CONNECTION"), HostConnection::withoutPassword(options.connectionString)}};
}

// The station reopens its connection after the database went away with the host's password,
// which it reads as its installation setting database/password: handed over in this process's
// own environment, never written anywhere. A setting given already is left as it is.
void handPasswordToStation(const HostOptions &options)
{
    const QString secret = password(options.connectionString);
    if (!secret.isEmpty() && qEnvironmentVariableIsEmpty("STATION_DATABASE_PASSWORD"))
        qputenv("STATION_DATABASE_PASSWORD", secret.toUtf8());
}

int run(QApplication &app, const HostOptions &options)
{
    HostConnection connection(options.connectionString);
    connection.writeSessionParameters(sessionParameters(options));
    handPasswordToStation(options);

    StationLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libstation.so")));

    int exitCode = 0;
    StationDriver driver(options);
    QObject::connect(&driver, &StationDriver::failed, &app, [&exitCode](const QString &message) {
        std::fprintf(stderr, "erp_host: %s\n", qPrintable(message));
        exitCode = 1;
    });

    // SIGTERM or SIGINT closes the station as the operator would, then the library is released.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, &driver, &StationDriver::closeStation);

    say("DBSync");
    library.DBSync(connection.handle());

    driver.begin();
    say(options.modal ? "Ex_F_ProducaoAutomatizada modal" : "Ex_F_ProducaoAutomatizada");
    library.Ex_F_ProducaoAutomatizada(options.modal);
    if (!options.modal) {
        if (QWidget *window = StationDriver::stationWindow()) {
            QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
            app.exec();
        }
    }

    say("LibExit");
    library.LibExit();
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    chooseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("erp_host"));
    QApplication::setQuitOnLastWindowClosed(false);

    QString message;
    int exitCode = 0;
    const std::optional<HostOptions> options = HostOptions::parse(QApplication::arguments(), message, exitCode);
    if (!options) {
        std::fprintf(exitCode == 0 ? stdout : stderr, "%s\n", qPrintable(message));
        return exitCode;
    }
    try {
        return options->check ? runStationCheck(*options) : run(app, *options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "erp_host: %s\n", error.what());
        return 1;
    }
}
