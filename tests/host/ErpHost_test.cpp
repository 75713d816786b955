/*
 * Runs the built host program as a separate process and judges it from outside: by its exit code,
 * its printed steps, its station log and the rows it leaves in the database. Most tests let the
 * program end by itself and read the result of runHost, while the modal one starts it, connects as
 * the line's controller and then terminates it. The tests with a database share one for the whole
 * suite, so rows and settings that one test leaves are there for the next.
 */
#include "ErpHostProcess.h"
#include "support/PortaLivre.h"
#include "HostTestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

class ErpHostTest : public ::testing::Test {
protected:
    // Created once for the suite, so a test that needs a certain state has to set it up itself.
    static void SetUpTestSuite() { database_ = std::make_unique<HostTestDatabase>(); }
    static void TearDownTestSuite() { database_.reset(); }
    static HostTestDatabase &database() { return *database_; }

private:
    static inline std::unique_ptr<HostTestDatabase> database_;
};

TEST_F(ErpHostTest, CallsTheExportsInOrderAndTheLibraryConsumesTheSessionRows)
{
    // Has no *BDE* prefix, so it has to survive both runs below.
    database().execute(QStringLiteral("insert into xerma.xerma_session (name, c_value, n_value) values ('OTHER', 'kept', 1)"));
    struct Caso {
        QStringList opcoes;
        QString abertura;
    };
    // The two passes differ only in the --modal option and in the step that it changes; DBSync
    // before it and LibExit after it are expected in both.
    for (const Caso &caso : {Caso{{}, QStringLiteral("erp_host: Ex_F_ProducaoAutomatizada")},
                             Caso{{QStringLiteral("--modal")}, QStringLiteral("erp_host: Ex_F_ProducaoAutomatizada modal")}}) {
        SCOPED_TRACE(caso.abertura.toStdString());
        const HostRun run = runHost(QStringList{QStringLiteral("--connect"), database().connectionString(),
                                                QStringLiteral("--quit-after"), QStringLiteral("1")}
                                    + caso.opcoes);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // steps holds only the lines that begin with "erp_host: ", so other output does not
        // disturb this comparison, while a missing, extra or misplaced step does.
        EXPECT_EQ(run.steps, (QStringList{QStringLiteral("erp_host: DBSync"), caso.abertura, QStringLiteral("erp_host: LibExit")}))
            << run.output.toStdString() << run.errors.toStdString();
        EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma.xerma_session where name like '*BDE*%'")).toInt(), 0);
        EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma.xerma_session where name = 'OTHER'")).toInt(), 1);
    }
}

// What the host leaves in the session table, seen by a trigger before the library deletes it: its
// connection string for a connection of the station's own, never the password.
TEST_F(ErpHostTest, SessionRowsCarryTheConnectionStringWithoutThePassword)
{
    database().execute(QStringLiteral("create table xerma.sessao_vista (name varchar(100), c_value varchar(4000))"));
    database().execute(QStringLiteral(
        "create function xerma.copia_sessao() returns trigger language plpgsql as $$ begin"
        " insert into xerma.sessao_vista values (new.name, new.c_value); return new; end $$"));
    // Copies each row as it is inserted. By the time the host has ended the library has deleted
    // the originals, so the copy is the only place left to look.
    database().execute(QStringLiteral("create trigger copia_sessao after insert on xerma.xerma_session"
                                      " for each row execute function xerma.copia_sessao()"));
    // The braces make the semicolon part of the password. A cut at the first semicolon would leave
    // 42} behind, which the comparison with the whole connection string below would show.
    const HostRun run = runHost({QStringLiteral("--connect"), database().connectionString() + QStringLiteral("Password={SECRET;42}"),
                                 QStringLiteral("--quit-after"), QStringLiteral("1")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(database().value(QStringLiteral("select c_value from xerma.sessao_vista where name = '*BDE*ODBC CONNECTION'")).toString(),
              database().connectionString());
    // Searches the values of all the copied rows, since the password could also turn up under
    // another name.
    EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma.sessao_vista where c_value like '%SECRET%'")).toInt(), 0);
    EXPECT_FALSE(run.output.contains(QStringLiteral("SECRET")));
    // The trigger goes before the table: with the table dropped first, an insert into the session
    // table would fail inside the trigger's function.
    database().execute(QStringLiteral("drop trigger copia_sessao on xerma.xerma_session"));
    database().execute(QStringLiteral("drop table xerma.sessao_vista"));
}

TEST_F(ErpHostTest, ScreenshotIsWrittenAndTheStationCloses)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("station.png"));
    const HostRun run = runHost({QStringLiteral("--connect"), database().connectionString(), QStringLiteral("--screenshot"),
                                 arquivo, QStringLiteral("--quit-after"), QStringLiteral("60")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // QImage is null for a file that is missing as well as for one it cannot decode, so this
    // checks both.
    EXPECT_FALSE(QImage(arquivo).isNull());
    EXPECT_TRUE(run.steps.contains(QStringLiteral("erp_host: LibExit")));
}

TEST_F(ErpHostTest, LineIsChosenThroughTheWindowsLineList)
{
    // Clears what other tests have left in the shared session table, such as the OTHER row.
    database().execute(QStringLiteral("delete from xerma.xerma_session"));
    const HostRun unknown = runHost({QStringLiteral("--connect"), database().connectionString(), QStringLiteral("--line"),
                                     QStringLiteral("99"), QStringLiteral("--quit-after"), QStringLiteral("60")});
    // The line is refused only after the library has been started, so the program reports the
    // error with exit code 1 and still goes through LibExit.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.errors.contains(QStringLiteral("line 99 is not among the user's automated lines")))
        << unknown.errors.toStdString();
    EXPECT_TRUE(unknown.steps.contains(QStringLiteral("erp_host: LibExit")));
}

// The modal station as a plant starts it: the line runs until the station is closed (here by
// SIGTERM, which stops the line and closes the window as the operator would).
TEST_F(ErpHostTest, ModalStationKeepsRunningAfterItsStartUntilItIsClosed)
{
    const PortaLivre linePort;
    const quint16 port = linePort.numero();
    database().execute(QStringLiteral("update xerma_pcp.linha_producao set port_automatizacao = %1,"
                                      " host_automatizacao = null where id_linha_producao = 3")
                           .arg(port));
    QTemporaryDir logFolder;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("STATION_LOG_PASTA"), logFolder.path());
    QProcess host;
    startHost(host,
              {QStringLiteral("--connect"), database().connectionString(), QStringLiteral("--modal"), QStringLiteral("--line"),
               QStringLiteral("3"), QStringLiteral("--start"), QStringLiteral("--quit-after"), QStringLiteral("600")},
              environment);
    ASSERT_TRUE(host.waitForStarted());

    // The Torfresma controller connects once the station listens, and the station takes it.
    QTcpSocket controller;
    // Each poll connects again until the station listens, then waits for the log line, because a
    // connected socket alone does not show that the station has accepted it.
    const bool taken = whileHostRuns(host, [&] {
        if (controller.state() != QAbstractSocket::ConnectedState) {
            controller.abort();
            controller.connectToHost(QHostAddress::LocalHost, port);
            controller.waitForConnected(1000);
        }
        return stationLog(logFolder).contains(QStringLiteral("Torfresma: controlador conectado"));
    });
    EXPECT_TRUE(taken) << stationLog(logFolder).toStdString();
    EXPECT_EQ(host.state(), QProcess::Running) << host.readAllStandardError().toStdString();
    // The same text is expected after the end, so its absence here shows that the line was still
    // running.
    EXPECT_FALSE(stationLog(logFolder).contains(QStringLiteral("fim da execução")));

    // Sends SIGTERM. A process killed by the signal would make finishHost return -1, so the exit
    // code 0 below means that the host handled it and ended in order.
    host.terminate();
    const HostRun run = finishHost(host);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.steps, (QStringList{QStringLiteral("erp_host: DBSync"), QStringLiteral("erp_host: Ex_F_ProducaoAutomatizada modal"),
                                      QStringLiteral("erp_host: LibExit")}))
        << run.output.toStdString();
    EXPECT_TRUE(stationLog(logFolder).contains(QStringLiteral("fim da execução")));
    // The result is not checked because it is also false for a socket that is already
    // disconnected; the state below gives the answer.
    controller.waitForDisconnected(5000);
    EXPECT_EQ(controller.state(), QAbstractSocket::UnconnectedState);
}

// Uses no fixture, since none of these runs gets as far as a database.
TEST(ErpHostUsageTest, HelpAndBadArguments)
{
    const HostRun help = runHost({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("erp_host.ini"))) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("--line"))) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("--restart-automatically"))) << help.output.toStdString();

    // This connection string could not be opened either, which would end with 1 as below; exit
    // code 2 shows that the arguments are checked first.
    const HostRun badLine = runHost({QStringLiteral("--connect"), QStringLiteral("Driver=x"), QStringLiteral("--line"), QStringLiteral("abc")});
    EXPECT_EQ(badLine.exitCode, 2);
    EXPECT_TRUE(badLine.errors.contains(QStringLiteral("--line")));

    // The connection fails before DBSync, hence no steps at all, and the error text must not
    // repeat the password from the connection string.
    const HostRun noDatabase = runHost({QStringLiteral("--connect"), QStringLiteral("Driver={No Such Driver};Password=SECRET42")});
    EXPECT_EQ(noDatabase.exitCode, 1);
    EXPECT_FALSE(noDatabase.errors.contains(QStringLiteral("SECRET42")));
    EXPECT_TRUE(noDatabase.steps.isEmpty());
}

} // namespace
