/*
 * Drives the library through its three C exports, as a host program would, against a real test
 * database. Each fixture test starts with DBSync and ends with LibExit in the base class, so the
 * library's globals are built and released around it. What would appear on screen lands in
 * recorder lists that the tests compare. The last two tests need no fixture.
 */
#include "HostBoundaryTest.h"

#include "host/LibraryGlobals.h"
#include "host/LibraryLifetime.h"
#include "station/TF_ProducaoAutomatizada.h"

#include <QCoreApplication>

#include <dlfcn.h>

namespace {

const QString kAvisoRelogio = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// Clock offsets are fractions of a day: 179 minutes give about 0.1243 and 181 about 0.1257, on
// either side of the 0.125 limit.
constexpr double minutos(int quantidade)
{
    return quantidade / 1440.0;
}

class ExportsTest : public HostBoundaryTest {
protected:
    void SetUp() override
    {
        DBSync(nullptr, host.handle(), nullptr);
        ASSERT_TRUE(dialogos.isEmpty()) << "DBSync failed";
    }
    void TearDown() override
    {
        // The database outlives the test, so a shifted clock left behind would reach the next one.
        database().setServerClockOffset(0);
        HostBoundaryTest::TearDown();
    }

    HostHandle host{database().connectionString()};
};

TEST_F(ExportsTest, ModalStationOpensOnlyWithinThreeHoursOfTheServerClock)
{
    struct Caso {
        const char *nome;
        double deslocamento;
        bool abre;
    };
    for (const Caso &caso : {Caso{"2h59 ahead", minutos(179), true}, Caso{"2h59 behind", -minutos(179), true},
                             Caso{"3h01 ahead", minutos(181), false}, Caso{"3h01 behind", -minutos(181), false}}) {
        SCOPED_TRACE(caso.nome);
        // The four cases share one fixture object, so the records of the previous case must go
        // first.
        mensagens.clear();
        janelasModais.clear();
        database().setServerClockOffset(caso.deslocamento);

        Ex_F_ProducaoAutomatizada(nullptr, true);

        if (caso.abre) {
            EXPECT_EQ(janelasModais, QStringList{"F_ProducaoAutomatizada"});
            EXPECT_TRUE(mensagens.isEmpty());
        } else {
            EXPECT_TRUE(janelasModais.isEmpty());
            EXPECT_EQ(mensagens, QStringList{kAvisoRelogio});
        }
        EXPECT_TRUE(dialogos.isEmpty());
        EXPECT_TRUE(F_ProducaoAutomatizada.isNull()) << "the modal window is destroyed afterwards";
    }
}

TEST_F(ExportsTest, ModelessStationNeverChecksTheClockAndDestroysItselfWhenClosed)
{
    database().setServerClockOffset(minutos(240));

    Ex_F_ProducaoAutomatizada(nullptr, false);

    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_TRUE(janelasModais.isEmpty());
    ASSERT_FALSE(F_ProducaoAutomatizada.isNull());
    EXPECT_TRUE(F_ProducaoAutomatizada->isVisible());

    F_ProducaoAutomatizada->close();
    // No event loop runs here, so the deferred deletion must be delivered by hand before the
    // pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F_ProducaoAutomatizada.isNull());
}

TEST_F(ExportsTest, LibExitAfterAModalStationReleasesOnlyTheSingletons)
{
    Ex_F_ProducaoAutomatizada(nullptr, true);
    ASSERT_EQ(janelasModais, QStringList{"F_ProducaoAutomatizada"});
    // TearDown calls LibExit once more, so the export has to accept a second call.
    LibExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_FALSE(LibraryLifetime::AplicacaoDaBiblioteca()) << "the test program's own application is used";
}

TEST_F(ExportsTest, LibExitClosesAStationLeftOpenWhileItsConnectionIsStillThere)
{
    Ex_F_ProducaoAutomatizada(nullptr, false);
    ASSERT_FALSE(F_ProducaoAutomatizada.isNull());
    bool conexaoAoFechar = false;
    // The signal fires during destruction, so the flag holds whether the data module existed at
    // that moment; it stays false if the window is never destroyed.
    QObject::connect(F_ProducaoAutomatizada.data(), &QObject::destroyed, [&conexaoAoFechar] {
        conexaoAoFechar = DataModule_Library != nullptr;
    });

    LibExit();

    EXPECT_TRUE(F_ProducaoAutomatizada.isNull()) << "the window goes with the library";
    EXPECT_TRUE(conexaoAoFechar) << "closed before the data module and its connection";
    EXPECT_EQ(DataModule_Library, nullptr);
}

TEST(ExportedSymbolsTest, TheThreeExportsHaveCLinkage)
{
    // A null name opens the running program itself; dlsym then looks for the plain names, which
    // C++ name mangling would hide.
    void *self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    for (const char *nome : {"DBSync", "Ex_F_ProducaoAutomatizada", "LibExit"})
        EXPECT_NE(dlsym(self, nome), nullptr) << nome;
    dlclose(self);
}

TEST(ClockCheckTest, BoundaryIsAnEighthOfADayEitherWay)
{
    const DateTime local = DateTime::fromParts(2024, 3, 22, 12, 0, 0);
    // Exactly three hours still passes in both directions; one minute more does not.
    EXPECT_TRUE(LibraryLifetime::RelogiosConferem(local + 0.125, local));
    EXPECT_TRUE(LibraryLifetime::RelogiosConferem(local - 0.125, local));
    EXPECT_FALSE(LibraryLifetime::RelogiosConferem(local + 0.125 + minutos(1), local));
    EXPECT_FALSE(LibraryLifetime::RelogiosConferem(local - 0.125 - minutos(1), local));
}

} // namespace
