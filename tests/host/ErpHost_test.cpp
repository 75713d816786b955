#include "HostTestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QImage>

namespace {

// Runs the built host program beside the test program on the offscreen platform.
struct HostRun {
    int exitCode = -1;
    QStringList steps;   // "erp_host: ..." lines of its output
    QString output;
    QString errors;
};

HostRun runHost(const QStringList &arguments)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(environment);
    host.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("erp_host")), arguments);
    HostRun run;
    if (!host.waitForFinished(120000)) {
        host.kill();
        host.waitForFinished();
        run.errors = QStringLiteral("erp_host did not end");
        return run;
    }
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.output = QString::fromLocal8Bit(host.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(host.readAllStandardError());
    for (const QString &line : run.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("erp_host: ")))
            run.steps << line;
    return run;
}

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
