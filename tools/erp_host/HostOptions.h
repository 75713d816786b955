#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the host was asked to do, from its command line and its INI file beside it.
struct HostOptions {
    QString connectionString;   // ODBC connection string of the ERP database
    bool modal = false;
    bool check = false;          // check the installation and print a table instead of opening the station
    std::optional<double> line;  // production line to select
    bool start = false;          // press "Iniciar" once the line is selected
    bool restartAutomatically = false;   // check "Reiniciar Processo Automaticamente"
    QString screenshot;          // PNG file
    QString statisticsScreenshot;   // PNG file of the statistics window of the selected line
    std::optional<int> quitAfterSeconds;
    int language = 1;            // interface language handed over: 1 pt, 2 es, 3 en
    int company = 1;             // the default company handed over

    // Parses the arguments (the INI file fills what they leave out). On a usage error or
    // --help, returns nothing and sets the text to print and the exit code.
    static std::optional<HostOptions> parse(const QStringList &arguments, QString &message, int &exitCode);

    static QString iniFilePath();
};
