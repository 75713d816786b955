/*
 * Turns the command line and erp_host.ini into one HostOptions value, or into a text to print and
 * an exit code. Values on the command line win over the INI file, which supplies only the
 * connection string, the language and the company; built-in defaults come last for those two.
 * Syntax errors and the help request are settled before the INI file is read, and the numbers and
 * the connection string are checked after it. The application object must exist first, because the
 * INI path is taken from the program's folder.
 */
#include "HostOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

// Appears above the option list in helpText(), so it is printed for --help and also after a syntax
// error. The quotes around the sample connection value matter: in an INI file QSettings takes an
// unquoted semicolon as the start of a comment and would cut the string after its first entry.
const char *const kUsage = R"(Opens the automated production station of the ERP at this workstation.

At a station, the plant's IT staff put the ERP connection into erp_host.ini beside this
program, once:

  [database]
  connection="Driver={PostgreSQL Unicode};Servername=db-host;Port=5432;Database=erp;Username=station01;Password=...;UseServerSidePrepare=0;CommLog=0;Debug=0"
  [session]
  language=1
  company=1

and the operator's shortcut runs:

  erp_host            (the station window; the program ends when the window is closed)
  erp_host --check    (checks the station and each line it may run; exit status 0 when nothing FAILs)

A running station cannot be closed from its window: the operator presses "Parar" first.
SIGTERM or Ctrl+C stops the line, closes the station and ends the program.

When the database goes away (a restart, a dropped network), the station opens a connection of
its own once the database answers again, with this connection string: the password reaches it
in this program's environment only. A station PC that runs a line unattended starts with
--line ID --start --restart-automatically.

The library libstation.so and the station settings station.ini live in this program's folder.
Without a display the program runs on Qt's offscreen platform.)";

} // namespace

// Based on the executable's folder, not the working directory, so a shortcut may start the program
// from anywhere.
QString HostOptions::iniFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("erp_host.ini"));
}

// On success message and exitCode are left untouched, so the caller should read them only when
// nothing is returned. The exit code is 0 for help and 2 for each refused input.
std::optional<HostOptions> HostOptions::parse(const QStringList &arguments, QString &message, int &exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kUsage));
    parser.addHelpOption();
    // The third argument, a value name, is what makes an option take a value; options without one,
    // such as --modal, are plain switches.
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("ODBC connection string of the ERP database (default: erp_host.ini)."),
                                     QStringLiteral("string"));
    const QCommandLineOption modal(QStringLiteral("modal"), QStringLiteral("Open the station modally (after the clock check)."));
    const QCommandLineOption line(QStringLiteral("line"), QStringLiteral("Select this production line."), QStringLiteral("ID"));
    // Does not depend on --line: without it, StationDriver presses the button with whatever line
    // the window has selected.
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Start the automation at once, as the operator pressing \"Iniciar\"."));
    const QCommandLineOption restart(
        QStringLiteral("restart-automatically"),
        QStringLiteral("Check \"Reiniciar Processo Automaticamente\" (an unattended line): a run that ends on an error "
                       "starts again by itself, after a lost database connection as soon as the database answers."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the window once its grid is filled, then close it."),
                                        QStringLiteral("FILE"));
    // May be combined with --screenshot; StationDriver then saves the window's picture first and
    // opens the statistics after it.
    const QCommandLineOption statisticsScreenshot(
        QStringLiteral("statistics-screenshot"),
        QStringLiteral("Open the statistics of the selected line from the station's \"Estatísticas\" button and save a "
                       "picture of them once they are read, then close the station."),
        QStringLiteral("FILE"));
    // Counted from StationDriver::begin(), not from the moment the window shows.
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Close the station after this many seconds."),
                                       QStringLiteral("SECONDS"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("Interface language handed to the station: 1 Portuguese, 2 Spanish, 3 English."),
                                      QStringLiteral("N"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Default company handed to the station."),
                                     QStringLiteral("CODE"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Check the installation (database, peripheral parameters, serial ports, label "
                                                  "printer, line controllers, tag server) and print one OK/WARN/FAIL row per "
                                                  "item; the exit status is 1 when an item FAILs."));
    parser.addOptions({connect, check, modal, line, start, restart, screenshot, statisticsScreenshot, quitAfter, language, company});

    // parse() only reports an error, where QCommandLineParser::process() would print it and end
    // the program itself. An unknown option or a missing value ends here.
    if (!parser.parse(arguments)) {
        message = parser.errorText() + QLatin1Char('\n') + parser.helpText();
        exitCode = 2;
        return std::nullopt;
    }
    // Answered before the connection string is required, so --help works on a PC that has no INI
    // file yet.
    if (parser.isSet(QStringLiteral("help"))) {
        message = parser.helpText();
        exitCode = 0;
        return std::nullopt;
    }

    QSettings ini(iniFilePath(), QSettings::IniFormat);
    HostOptions options;
    // An option that is given counts even when it is empty: --connect "" does not fall back to the
    // INI file and ends in the missing connection error below.
    options.connectionString = parser.isSet(connect) ? parser.value(connect) : ini.value(QStringLiteral("database/connection")).toString();
    options.modal = parser.isSet(modal);
    options.check = parser.isSet(check);
    options.start = parser.isSet(start);
    options.restartAutomatically = parser.isSet(restart);
    // An option that was not given yields an empty string, which StationDriver reads as no picture
    // wanted.
    options.screenshot = parser.value(screenshot);
    options.statisticsScreenshot = parser.value(statisticsScreenshot);
    // With language=1 in the INI file, --language 3 gives 3; with neither present the result is 1.
    // The company follows the same order.
    options.language = (parser.isSet(language) ? parser.value(language) : ini.value(QStringLiteral("session/language"), 1).toString()).toInt();
    options.company = (parser.isSet(company) ? parser.value(company) : ini.value(QStringLiteral("session/company"), 1).toString()).toInt();

    bool ok = true;
    if (parser.isSet(line)) {
        // Kept as a double because StationDriver compares it with the line list's item data as
        // doubles. "12" gives 12.0, while "A" clears ok and is refused.
        options.line = parser.value(line).toDouble(&ok);
        if (!ok) {
            message = QStringLiteral("--line needs a line number, not \"%1\"").arg(parser.value(line));
            exitCode = 2;
            return std::nullopt;
        }
    }
    if (parser.isSet(quitAfter)) {
        options.quitAfterSeconds = parser.value(quitAfter).toInt(&ok);
        // Zero is accepted and closes the station as soon as the timer can fire; -1 and text that
        // is no integer are refused.
        if (!ok || *options.quitAfterSeconds < 0) {
            message = QStringLiteral("--quit-after needs a number of seconds");
            exitCode = 2;
            return std::nullopt;
        }
    }
    // Applies to --check too, which also needs a database. It comes last, so a malformed number is
    // reported before a missing connection.
    if (options.connectionString.isEmpty()) {
        message = QStringLiteral("No ERP connection: give --connect \"...\" or put [database] connection=... into %1")
                      .arg(iniFilePath());
        exitCode = 2;
        return std::nullopt;
    }
    return options;
}
