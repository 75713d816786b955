// erp_host --check run as plant IT runs it, against the real parts: the test database, listeners
// on loopback, pseudo-terminals, the private CUPS scheduler and the PLC simulator.

#include "ErpHostProcess.h"
#include "HostTestDatabase.h"
#include "support/PtyPair.h"
#include "support/PlcSimulator.h"
#include "support/PortaLivre.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

using Rows = std::map<QString, QString>;   // item prefix -> OK / WARN / FAIL

// The status of the first row whose item starts with the prefix; empty when there is none.
QString status(const HostRun &run, const QString &prefix)
{
    // A row holds its status in the first four columns and its item from column 6 on, so "OK
    // database" yields "OK" after trimming. Lines of six characters or fewer have no item and are
    // skipped.
    for (const QString &line : run.output.split(QLatin1Char('\n')))
        if (line.size() > 6 && line.mid(6).startsWith(prefix))
            return line.left(4).trimmed();
    // An empty status equals none of OK, WARN and FAIL, so a row that is missing altogether fails
    // the comparison in expectRows.
    return {};
}

// Checks just the listed rows; others in the output are ignored. Each mismatch prints the whole
// output, and the loop goes on to the next row.
void expectRows(const HostRun &run, const Rows &rows)
{
    for (const auto &[prefix, expected] : rows)
        EXPECT_EQ(status(run, prefix), expected) << prefix.toStdString() << "\n" << run.output.toStdString()
                                                 << run.errors.toStdString();
}

// A queue of the private CUPS scheduler, the default printer of the checked process only.
class CupsQueue {
public:
    // After -p, the -E option enables the queue and lets it accept jobs. The name must be unique
    // in the scheduler, as the destructor deletes the queue by that name.
    explicit CupsQueue(const QString &name) : name_(name) { lp(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name_, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("socket://127.0.0.1:9")}); }
    ~CupsQueue() { lp(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_}); }
    // A copy would delete the same queue a second time.
    CupsQueue(const CupsQueue &) = delete;
    CupsQueue &operator=(const CupsQueue &) = delete;
    void reject() const { lp(QStringLiteral("cupsreject"), {name_}); }
    const QString &name() const { return name_; }

private:
    static void lp(const QString &program, const QStringList &arguments)
    {
        // A failing command is recorded with EXPECT, because ASSERT returns from the function and
        // cannot be used in the constructor and destructor that lead here.
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(30000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    QString name_;
};

// One database serves the whole suite, while SetUp gives each case a station name of its own and
// TearDown switches the lines off again. A test adds its rows with parameters() and line(), runs
// the host program with check() and compares the printed rows. Tests that loop over cases call
// SetUp and TearDown themselves.
class StationCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        database_ = std::make_unique<HostTestDatabase>();
        // Only the lines a test makes are the user's lines to check.
        database_->execute(QStringLiteral("update xerma_pcp.linha_producao set ativa = 0"));
    }
    static void TearDownTestSuite() { database_.reset(); }
    static HostTestDatabase &database() { return *database_; }

    void SetUp() override
    {
        // The counter is static and goes up with each SetUp, so names such as CHECK-1 and CHECK-2
        // do not repeat and parameters stored for an earlier case do not apply to this one.
        station_ = QStringLiteral("CHECK-%1").arg(++stations_);
        printerFile_ = folder_.filePath(QStringLiteral("label.prn"));
        // Creates the empty file that cases name as their printer port, so that the path exists
        // when the check looks at it.
        QFile file(printerFile_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The line rows stay in the shared database; inactive, they add nothing to the next case's
    // check.
    void TearDown() override { database().execute(QStringLiteral("update xerma_pcp.linha_producao set ativa = 0")); }

    // This station's peripheral parameters (company 1), with a reader port and a printer port.
    void parameters(const QString &reader, const QString &printer, const QString &tagServer = {})
    {
        // The first arg call fills the id; the second fills the remaining four in one pass, so a
        // percent sign inside a value is not taken for a placeholder. The id follows the station
        // counter, so call this at most once per SetUp.
        database().execute(QStringLiteral("insert into xerma_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao,"
                                          " porta_leitor, porta_impressora_1, plc_tag_server, plc_tag_identificador,"
                                          " plc_tag_read_item1, plc_tag_write_item1) values (%1, 1, '%2', %3, %4, %5,"
                                          " 'ns=1;s=Linha01.Identificador', 'ns=1;s=Linha01.Leitura', 'ns=1;s=Linha01.ERPDisponivel')")
                               .arg(9800 + stations_)
                               .arg(station_, quoted(reader), quoted(printer), quoted(tagServer)));
    }
    // Adds the quotes itself or gives a bare null for empty text, so its placeholders must stand
    // unquoted in the SQL.
    static QString quoted(const QString &text) { return text.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + text + QLatin1Char('\''); }

    // A line of the connected user; its rows start with the returned prefix.
    QString line(const QString &supplier = {}, const QString &host = {}, int port = 0)
    {
        // Ids run from 990001 upwards across the whole suite, because the rows of earlier cases
        // are never deleted.
        const int id = 990000 + ++lines_;
        database().execute(QStringLiteral("insert into xerma_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
                                          " ativa, utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao,"
                                          " port_automatizacao, timeout_pesagem, imprime_etiqueta_erro)"
                                          " values (%1, 1, 'LINHA DE TESTE', 1, 1, %2, %3, %4, 7000, 0)")
                               .arg(id)
                               .arg(quoted(supplier), quoted(host), port ? QString::number(port) : QStringLiteral("null")));
        // Ties the line to the database user running this statement; the check logs in with the
        // same connection string unless a case brings its own.
        database().execute(QStringLiteral("insert into xerma_pcp.usuario_linha_producao (id_linha_producao, usuario)"
                                          " values (%1, trim(user))").arg(id));
        // The trailing space ends the id, so the prefix cannot match a longer number, and item
        // text can be appended directly.
        return QStringLiteral("line %1 ").arg(id);
    }

    // Runs the host program with --check for the current station and waits for its result. A
    // connection given by the case replaces the test connection entirely, and the suffix is then
    // not used.
    HostRun check(const QProcessEnvironment &extra = {}, const QString &connectionSuffix = {}, QString connection = {})
    {
        // The case's own log settings stand in for the test connection's (the first one counts).
        if (connection.isEmpty())
            connection = database().connectionString().remove(QStringLiteral("CommLog=0;Debug=0;")) + connectionSuffix;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("ClientName"), station_);
        environment.insert(QStringLiteral("STATION_LOG_PASTA"), folder_.path());
        // Inserted last, so a case's variables win over the station name and log folder set above.
        environment.insert(extra);
        QProcess host;
        startHost(host, {QStringLiteral("--check"), QStringLiteral("--connect"), connection},
                  environment);
        return finishHost(host);
    }

    QString station_;
    QTemporaryDir folder_;
    QString printerFile_;

private:
    // Static, because GoogleTest builds a new fixture object for each test, while the database and
    // the counters must last through the suite.
    static inline std::unique_ptr<HostTestDatabase> database_;
    static inline int stations_ = 0;
    static inline int lines_ = 0;
};

QProcessEnvironment environment(std::initializer_list<std::pair<QString, QString>> variables)
{
    QProcessEnvironment result;
    for (const auto &[name, value] : variables)
        result.insert(name, value);
    return result;
}

TEST_F(StationCheckTest, DatabaseRows)
{
    // One station and one line serve all the cases here; these differ in environment, connection
    // and clock alone.
    parameters({}, printerFile_);
    line();
    QTemporaryDir empty;
    // A settings file that exists but is empty, for the case that expects the role password to be
    // reported as missing while the database still answers.
    QFile settings(empty.filePath(QStringLiteral("station.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    struct Case {
        const char *name;
        QProcessEnvironment extra;
        QString connection;
        double clockOffsetDays;
        Rows rows;
        int exitCode;
    };
    const PortaRecusada nobodyThere;
    // Offsets are in days: 4.0 / 24 is about 0.167, past the 0.125 limit, and -2.0 / 24 is about
    // -0.083, within it. An empty connection means the test database. The expected exit code is 1
    // as soon as one row fails.
    const Case cases[] = {
        {"all set", {}, {}, 0,
         {{"role password", "OK"}, {"database", "OK"}, {"clock", "OK"}, {"station " + station_, "OK"}}, 0},
        {"no role password", environment({{"STATION_SETTINGS", settings.fileName()}}), {}, 0,
         {{"role password", "FAIL"}, {"database", "OK"}}, 1},
        {"server clock 4 hours ahead", {}, {}, 4.0 / 24, {{"database", "OK"}, {"clock", "FAIL"}}, 1},
        {"server clock 2 hours behind", {}, {}, -2.0 / 24, {{"clock", "OK"}}, 0},
        {"database not there", {},
         QStringLiteral("Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=%1;Database=erp;Username=station;Password=SECRET-42;")
             .arg(nobodyThere.numero()),
         0, {{"database", "FAIL"}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, zero included, so that the four-hour shift does not carry over to the
        // cases after it.
        database().execute(QStringLiteral("update xerma.relogio_servidor set deslocamento_dias = %1").arg(c.clockOffsetDays));
        const HostRun run = check(c.extra, {}, c.connection);
        expectRows(run, c.rows);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString() << run.errors.toStdString();
        // The password occurs in the connection string of the last case, whose failed connection
        // must not bring it into the output or the error text.
        EXPECT_FALSE((run.output + run.errors).contains(QStringLiteral("SECRET-42")));
    }
    // TearDown leaves the clock alone, so it is put back here for the tests that share the
    // database.
    database().execute(QStringLiteral("update xerma.relogio_servidor set deslocamento_dias = 0"));
}

// The driver's registration in a private odbcinst.ini: a WARN only, the check still passes.
// The registration decides: a connection string that turns a registered log off still leaves
// the driver's file behind.
TEST_F(StationCheckTest, DriverLogsWarnWhenTheRegistrationOrTheConnectionStringTurnsThemOn)
{
    parameters({}, printerFile_);
    line();
    // The driver as the tests' own registration names it (where ODBCSYSINI points).
    const QString driver = QSettings(qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc")) + QStringLiteral("/odbcinst.ini"),
                                     QSettings::IniFormat)
                               .value(QStringLiteral("PostgreSQL Unicode/Driver"))
                               .toString();
    // The registration written below replaces the system's own, so without the driver's path the
    // database row could not be OK.
    ASSERT_FALSE(driver.isEmpty());
    struct Case {
        const char *commLog;
        const char *debug;
        QString connectionSuffix;
        const char *expected;
    };
    // With CommLog=1 and Debug=1 registered, a suffix turning both off still warns, and Debug=1 in
    // the suffix warns although the registration has both at 0. The one OK case has both at 0 and
    // no suffix.
    for (const Case &c : {Case{"1", "0", {}, "WARN"}, Case{"1", "1", QStringLiteral("CommLog=0;Debug=0;"), "WARN"},
                          Case{"0", "1", QStringLiteral("CommLog=0;"), "WARN"}, Case{"0", "0", {}, "OK"},
                          Case{"0", "0", QStringLiteral("Debug=1;"), "WARN"}}) {
        SCOPED_TRACE(std::string(c.commLog) + "/" + c.debug + " " + c.connectionSuffix.toStdString());
        QTemporaryDir odbc;
        QFile ini(odbc.filePath(QStringLiteral("odbcinst.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[PostgreSQL Unicode]\nDriver=%1\nCommLog=%2\nDebug=%3\n").arg(driver, c.commLog, c.debug).toUtf8());
        ini.close();
        // ODBCSYSINI makes the checked process read the private registration, and TMPDIR points it
        // to the same folder, which is removed at the end of the case.
        const HostRun run = check(environment({{"ODBCSYSINI", odbc.path()}, {"TMPDIR", odbc.path()}}), c.connectionSuffix);
        expectRows(run, {{"ODBC driver logs", c.expected}, {"database", "OK"}});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    }
}

TEST_F(StationCheckTest, StationWithoutParametersFails)
{
    // No parameters() call: the station name is new, so no peripheral row can exist for it. The
    // station row is still OK, and the missing parameters alone bring the exit code to 1.
    line();
    const HostRun run = check();
    expectRows(run, {{"station " + station_, "OK"}, {"peripheral parameters (company 1)", "FAIL"}});
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(StationCheckTest, SerialPortsAndLabelPrinter)
{
    PtyPair pty;
    ASSERT_TRUE(pty.pronto());
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    // The process id in the names keeps test programs that run at the same time from sharing a
    // queue.
    CupsQueue accepting(QStringLiteral("check_accepting_%1").arg(getpid()));
    CupsQueue rejecting(QStringLiteral("check_rejecting_%1").arg(getpid()));
    rejecting.reject();
    struct Case {
        QString reader;
        QString printer;
        QString defaultPrinter;
        Rows rows;
    };
    const PortaRecusada noPrinter;
    // COM7 is no device path; the environment below maps it to the pseudo-terminal. For TSPRN the
    // outcome follows the default printer, OK for the accepting queue and FAIL for the rejecting
    // one. With no printer configured the row is a WARN.
    const Case cases[] = {
        {pty.a(), QStringLiteral("tcp://127.0.0.1:%1").arg(printer.serverPort()), {},
         {{"serial port " + pty.a(), "OK"}, {"label printer tcp://", "OK"}}},
        {QStringLiteral("COM7"), printerFile_, {}, {{"serial port COM7", "OK"}, {"label printer " + printerFile_, "OK"}}},
        {folder_.filePath(QStringLiteral("ttyGONE")), QStringLiteral("tcp://127.0.0.1:%1").arg(noPrinter.numero()), {},
         {{"serial port " + folder_.filePath(QStringLiteral("ttyGONE")), "FAIL"}, {"label printer tcp://", "FAIL"}}},
        {{}, folder_.filePath(QStringLiteral("no/such/lp0")), {}, {{"label printer", "FAIL"}}},
        {{}, QStringLiteral("TSPRN"), accepting.name(), {{"label printer TSPRN", "OK"}}},
        {{}, QStringLiteral("TSPRN"), rejecting.name(), {{"label printer TSPRN", "FAIL"}}},
        {{}, {}, {}, {{"label printer", "WARN"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.reader + " " + c.printer + " " + c.defaultPrinter).toStdString());
        // Called by hand to get a new station for each case; the one GoogleTest's own SetUp made
        // before the loop stays unused.
        SetUp();
        parameters(c.reader, c.printer);
        line();
        const HostRun run = check(environment({{"STATION_SERIAL_COM7", pty.a()}, {"PRINTER", c.defaultPrinter}}));
        expectRows(run, c.rows);
        // The exit code follows from the expected rows: one FAIL gives 1, while the WARN of the
        // case without a printer still gives 0.
        const bool fails = std::any_of(c.rows.begin(), c.rows.end(), [](const auto &row) { return row.second == "FAIL"; });
        EXPECT_EQ(run.exitCode, fails ? 1 : 0) << run.output.toStdString();
        TearDown();
    }
}

TEST_F(StationCheckTest, LineControllerAddresses)
{
    QTcpServer controller;
    ASSERT_TRUE(controller.listen(QHostAddress::LocalHost));
    QTcpServer taken;
    // Holds the port on all interfaces, so the line that is configured with it cannot listen
    // there.
    ASSERT_TRUE(taken.listen(QHostAddress::Any));
    struct Case {
        QString supplier;
        QString host;
        int port;
        Rows rows;   // items after the line's prefix
    };
    const PortaRecusada noController;
    const PortaLivre forTheLine;
    // For Aplipack, host and port are the controller the station connects to. For Torfresma, the
    // port is the station's own and the host is the peer, each with a row of its own: a taken port
    // with localhost gives FAIL and OK, and a name under .invalid, which never resolves, gives OK
    // and FAIL.
    const Case cases[] = {
        {QStringLiteral("Aplipack"), QStringLiteral("127.0.0.1"), controller.serverPort(), {{"(LINHA DE TESTE) Aplipack", "OK"}}},
        {QStringLiteral("Aplipack"), QStringLiteral("127.0.0.1"), noController.numero(), {{"(LINHA DE TESTE) Aplipack", "FAIL"}}},
        {QStringLiteral("Torfresma"), QStringLiteral("127.0.0.1"), forTheLine.numero(),
         {{"(LINHA DE TESTE) Torfresma port", "OK"}, {"(LINHA DE TESTE) Torfresma peer", "OK"}}},
        {QStringLiteral("Torfresma"), QStringLiteral("localhost"), taken.serverPort(),
         {{"(LINHA DE TESTE) Torfresma port", "FAIL"}, {"(LINHA DE TESTE) Torfresma peer", "OK"}}},
        {QStringLiteral("Torfresma"), QStringLiteral("no-such-peer.invalid"), forTheLine.numero(),
         {{"(LINHA DE TESTE) Torfresma port", "OK"}, {"(LINHA DE TESTE) Torfresma peer", "FAIL"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.supplier + " " + c.host + ":" + QString::number(c.port)).toStdString());
        SetUp();
        parameters({}, printerFile_);
        const QString prefix = line(c.supplier, c.host, c.port);
        Rows rows;
        bool fails = false;
        for (const auto &[item, expected] : c.rows) {
            rows[prefix + item] = expected;
            fails = fails || expected == "FAIL";
        }
        const HostRun run = check();
        expectRows(run, rows);
        EXPECT_EQ(run.exitCode, fails ? 1 : 0) << run.output.toStdString();
        TearDown();
    }
}

TEST_F(StationCheckTest, AsuanTagServer)
{
    struct Case {
        QStringList options;
        bool stopped;
        Rows rows;
    };
    // The omitted tag is the write item that parameters() stores for the station, so the server
    // row stays OK and the tags row fails. For the stopped server just the server row is compared.
    const Case cases[] = {
        {{}, false, {{"(LINHA DE TESTE) Asuan tag server", "OK"}, {"(LINHA DE TESTE) Asuan tags", "OK"}}},
        {{QStringLiteral("--omit"), QStringLiteral("Linha01.ERPDisponivel")}, false,
         {{"(LINHA DE TESTE) Asuan tag server", "OK"}, {"(LINHA DE TESTE) Asuan tags", "FAIL"}}},
        {{}, true, {{"(LINHA DE TESTE) Asuan tag server", "FAIL"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString() + (c.stopped ? " stopped" : ""));
        PlcSimulator plc(c.options);
        ASSERT_TRUE(plc.started()) << plc.failure().toStdString();
        // Stopped after a successful start, so the station gets a real endpoint at which nothing
        // answers any more.
        if (c.stopped)
            plc.stop();
        SetUp();
        parameters({}, printerFile_, plc.endpoint());
        const QString prefix = line(QStringLiteral("Asuan"));
        Rows rows;
        for (const auto &[item, expected] : c.rows)
            rows[prefix + item] = expected;
        const HostRun run = check();
        expectRows(run, rows);
        // The conditional operator binds last, so the expected code is 1 when the server is
        // stopped or a tag is omitted, and 0 otherwise.
        EXPECT_EQ(run.exitCode, c.stopped || !c.options.isEmpty() ? 1 : 0) << run.output.toStdString();
        TearDown();
    }
}

} // namespace
