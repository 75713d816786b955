/*
 * Exercises the search for the COM port a scale is attached to, with pseudo-terminals as the ports
 * and a database row as the stored setting. A test writes scale text at the a() end of a pair,
 * while the COM map names the b() end as the station's port. It then runs the detection and checks
 * the port object's name and open state, the stored port and the recorded messages. The rows are
 * inserted once for the whole suite, so tests depend on SetUp to bring the stored port back to
 * COM1.
 */
#include "peripherals/DeteccaoPortaSerial.h"

#include "support/QtPrinters.h"
#include "db/Query.h"
#include "support/MensagensRegistradas.h"
#include "peripherals/PortaSerial.h"
#include "support/EsperaCondicao.h"
#include "support/PtyPair.h"
#include "support/ErpTestDatabase.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>

namespace {

// Station DETECCAO of company 1 with one scale item (9301) that asks for detection; COM1 to COM3
// are three pseudo-terminals, the rest do not exist.
class DeteccaoPortaSerialTest : public ErpDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        database().execute("insert into xerma_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) "
                           "values (9300, 1, 'DETECCAO')");
        database().execute("insert into xerma_pcp.parametro_balanca_item (id_parametro_balanca_item, "
                           "id_parametro_balanca, padrao, comunicacao, detectar_porta_serial, porta) "
                           "values (9301, 9300, 1, 'S', 1, 'COM1')");
    }

    void SetUp() override
    {
        for (const auto &pty : ptys)
            ASSERT_TRUE(pty->pronto());
        // Some tests store COM3 or COM12 in the shared row; without this reset a later check of
        // the stored port would depend on the order of the tests.
        database().execute("update xerma_pcp.parametro_balanca_item set porta = 'COM1' where id_parametro_balanca_item = 9301");
    }

    static QString portaGravada()
    {
        Query q;
        q.setSql("select porta from xerma_pcp.parametro_balanca_item where id_parametro_balanca_item = 9301");
        q.open();
        return q.field("porta").toString();
    }

    // Builds the record by hand instead of loading it, so the port given to the detection can
    // differ from the stored one.
    static TParametrizacaoPeriferico itemEm(const QString &porta)
    {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacao = porta;
        p.detectar_porta_serial = 1;
        p.id_parametro_balanca_item = Variant(9301.0);
        return p;
    }

    // The scale's text waits at the station's end of the pair: the detection listens on each
    // port for a moment only, less than socat may take to pass bytes on a loaded machine.
    static bool textoEsperaEm(const QString &dispositivo)
    {
        // FIONREAD counts the waiting bytes without reading them, so the text is still there for
        // the detection. O_NONBLOCK keeps the open from waiting, and a failed open skips the ioctl
        // and is tried again on the next poll.
        return esperaCondicao([&] {
            const int fd = ::open(QFile::encodeName(dispositivo).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
            int esperando = 0;
            const bool ha = fd >= 0 && ::ioctl(fd, FIONREAD, &esperando) == 0 && esperando > 0;
            if (fd >= 0)
                ::close(fd);
            return ha;
        });
    }

    // The pairs must be declared before the map: members are initialised in declaration order, and
    // the map's initialiser already calls b() on each pair.
    std::unique_ptr<PtyPair> ptys[3] = {std::make_unique<PtyPair>(), std::make_unique<PtyPair>(),
                                        std::make_unique<PtyPair>()};
    MapaPortasCom mapa{{1, ptys[0]->b()}, {2, ptys[1]->b()}, {3, ptys[2]->b()}};
    MensagensRegistradas mensagens;
};

TEST_F(DeteccaoPortaSerialTest, ScaleAnsweringOnTheThirdPortIsFoundAndStored)
{
    // The literal is split after \x02 because a hex escape takes every hex digit that follows, and
    // E001234 would become part of it.
    EscritorContinuo balanca(ptys[2]->a(), "\x02" "E001234\r");
    ASSERT_TRUE(textoEsperaEm(ptys[2]->b()));
    PortaSerial porta;
    porta.setPorta("COM1");

    DetectaPortaSerialBalanca(itemEm("COM1"), &porta);

    EXPECT_EQ(porta.Porta(), "COM3");
    EXPECT_TRUE(porta.isOpen());
    EXPECT_EQ(portaGravada(), "COM3");
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST_F(DeteccaoPortaSerialTest, ScaleAnsweringOnItsOwnPortStoresNothing)
{
    EscritorContinuo balanca(ptys[1]->a(), "E001234\r");
    ASSERT_TRUE(textoEsperaEm(ptys[1]->b()));
    PortaSerial porta;
    porta.setPorta("COM2");

    DetectaPortaSerialBalanca(itemEm("COM2"), &porta);

    EXPECT_EQ(porta.Porta(), "COM2");
    EXPECT_TRUE(porta.isOpen());
    // The item was given as COM2 while the row says COM1, so a needless store would show here.
    EXPECT_EQ(portaGravada(), "COM1");
}

TEST_F(DeteccaoPortaSerialTest, NoAnswerAnywhereWarnsTheOperator)
{
    PortaSerial porta;
    porta.setPorta("COM1");

    DetectaPortaSerialBalanca(itemEm("COM1"), &porta);

    EXPECT_EQ(mensagens.textos(), QStringList(QString::fromUtf8("Atenção! Balança não localizada! Verifique se a "
                                                                "Balança está ligada e conectada na Estação de Trabalho!!")));
    EXPECT_TRUE(mensagens.todasSaoAdvertencias());
    EXPECT_EQ(portaGravada(), "COM1");
}

TEST_F(DeteccaoPortaSerialTest, ItemWithoutDetectionIsLeftAlone)
{
    // A scale sends on COM3 here too; what leaves the port closed and named COM1 is the detection
    // flag of 0.
    EscritorContinuo balanca(ptys[2]->a(), "E001234\r");
    PortaSerial porta;
    porta.setPorta("COM1");
    TParametrizacaoPeriferico p = itemEm("COM1");
    p.detectar_porta_serial = 0;

    DetectaPortaSerialBalanca(p, &porta);

    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(porta.Porta(), "COM1");
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST_F(DeteccaoPortaSerialTest, TestReturnsWhatCameOrNothing)
{
    PortaSerial porta;
    EXPECT_EQ(TestaPortaSerial(&porta, "COM7"), "");   // no such device
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(TestaPortaSerial(&porta, "COM2"), "");   // a silent port stays open
    EXPECT_TRUE(porta.isOpen());

    // The port object is still open on COM2, so this call also covers moving an open port to
    // another name. left(7) compares STX to the comma and leaves out the 5 and the byte 0xE7,
    // which is not valid UTF-8 on its own.
    escreve(ptys[0]->a(), "\x02" "E0012,5\xe7");
    ASSERT_TRUE(textoEsperaEm(ptys[0]->b()));
    EXPECT_EQ(TestaPortaSerial(&porta, "COM1").left(7), QString::fromUtf8("\x02" "E0012,"));
}

TEST_F(DeteccaoPortaSerialTest, StoringABlankNameDoesNothing)
{
    GravaPortaSerialBalanca(itemEm("COM1"), "  ");
    EXPECT_EQ(portaGravada(), "COM1");
    // The same call with a real name does store it, which shows that the blank name was what
    // stopped the first one.
    GravaPortaSerialBalanca(itemEm("COM1"), "COM12");
    EXPECT_EQ(portaGravada(), "COM12");
}

} // namespace
