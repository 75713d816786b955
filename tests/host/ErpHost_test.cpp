#include "ErpHostProcess.h"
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
    static void SetUpTestSuite() { database_ = std::make_unique<HostTestDatabase>(); }
    static void TearDownTestSuite() { database_.reset(); }
    static HostTestDatabase &database() { return *database_; }

private:
    static inline std::unique_ptr<HostTestDatabase> database_;
};

TEST_F(ErpHostTest, CallsTheExportsInOrderAndTheLibraryConsumesTheSessionRows)
{
    database().execute(QStringLiteral("insert into xerma.xerma_session (name, c_value, n_value) values ('OTHER', 'kept', 1)"));
    struct Caso {
        QStringList opcoes;
        QString abertura;
    };
    for (const Caso &caso : {Caso{{}, QStringLiteral("erp_host: Ex_F_ProducaoAutomatizada")},
                             Caso{{QStringLiteral("--modal")}, QStringLiteral("erp_host: Ex_F_ProducaoAutomatizada modal")}}) {
        SCOPED_TRACE(caso.abertura.toStdString());
        const HostRun run = runHost(QStringList{QStringLiteral("--connect"), database().connectionString(),
                                                QStringLiteral("--quit-after"), QStringLiteral("1")}
                                    + caso.opcoes);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.steps, (QStringList{QStringLiteral("erp_host: DBSync"), caso.abertura, QStringLiteral("erp_host: LibExit")}))
            << run.output.toStdString() << run.errors.toStdString();
        EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma.xerma_session where name like '*BDE*%'")).toInt(), 0);
        EXPECT_EQ(database().value(QStringLiteral("select count(*) from xerma.xerma_session where name = 'OTHER'")).toInt(), 1);
    }
}

TEST_F(ErpHostTest, ScreenshotIsWrittenAndTheStationCloses)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("station.png"));
    const HostRun run = runHost({QStringLiteral("--connect"), database().connectionString(), QStringLiteral("--screenshot"),
                                 arquivo, QStringLiteral("--quit-after"), QStringLiteral("60")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(QImage(arquivo).isNull());
    EXPECT_TRUE(run.steps.contains(QStringLiteral("erp_host: LibExit")));
}

TEST_F(ErpHostTest, LineIsChosenThroughTheWindowsLineList)
{
    database().execute(QStringLiteral("delete from xerma.xerma_session"));
    const HostRun unknown = runHost({QStringLiteral("--connect"), database().connectionString(), QStringLiteral("--line"),
                                     QStringLiteral("99"), QStringLiteral("--quit-after"), QStringLiteral("60")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.errors.contains(QStringLiteral("line 99 is not among the user's automated lines")))
        << unknown.errors.toStdString();
    EXPECT_TRUE(unknown.steps.contains(QStringLiteral("erp_host: LibExit")));
}

// The modal station as a plant starts it: the line runs until the station is closed (here by
// SIGTERM, which stops the line and closes the window as the operator would).
TEST_F(ErpHostTest, ModalStationKeepsRunningAfterItsStartUntilItIsClosed)
{
    const quint16 port = freePort();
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
    EXPECT_FALSE(stationLog(logFolder).contains(QStringLiteral("fim da execução")));

    host.terminate();
    const HostRun run = finishHost(host);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.steps, (QStringList{QStringLiteral("erp_host: DBSync"), QStringLiteral("erp_host: Ex_F_ProducaoAutomatizada modal"),
                                      QStringLiteral("erp_host: LibExit")}))
        << run.output.toStdString();
    EXPECT_TRUE(stationLog(logFolder).contains(QStringLiteral("fim da execução")));
    controller.waitForDisconnected(5000);
    EXPECT_EQ(controller.state(), QAbstractSocket::UnconnectedState);
}

TEST(ErpHostUsageTest, HelpAndBadArguments)
{
    const HostRun help = runHost({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("erp_host.ini"))) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("--line"))) << help.output.toStdString();

    const HostRun badLine = runHost({QStringLiteral("--connect"), QStringLiteral("Driver=x"), QStringLiteral("--line"), QStringLiteral("abc")});
    EXPECT_EQ(badLine.exitCode, 2);
    EXPECT_TRUE(badLine.errors.contains(QStringLiteral("--line")));

    const HostRun noDatabase = runHost({QStringLiteral("--connect"), QStringLiteral("Driver={No Such Driver};Password=SECRET42")});
    EXPECT_EQ(noDatabase.exitCode, 1);
    EXPECT_FALSE(noDatabase.errors.contains(QStringLiteral("SECRET42")));
    EXPECT_TRUE(noDatabase.steps.isEmpty());
}

} // namespace
