/*
 * Checks how readings from the bar-code reader and the scale reach HandOverFields through
 * PeripheralEvents, and how the scale queries number a station's ports. The handlers are first
 * called directly, then fed by DataPacket over pseudo-terminals, then by a TCP socket on loopback.
 * A stored text replaces the field's value and raises its version, and the tests with real input
 * wait on that version because the data arrives through the event loop. The last group needs only
 * the database: it compares the rows of the list query with those of the default-scale query.
 */
#include "lines/PeripheralEvents.h"

#include "support/QtPrinters.h"
#include "db/Query.h"
#include "peripherals/ConexoesPerifericos.h"
#include "peripherals/DataPacket.h"
#include "support/EsperaEventos.h"
#include "support/MensagensRegistradas.h"
#include "peripherals/PortaSerial.h"
#include "support/PtyPair.h"
#include "peripherals/TBalanca.h"
#include "lines/HandOverFields.h"
#include "support/ErpTestDatabase.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Calls the handlers with no device behind them, so only the trimming and the storing are under
// test.
TEST(PeripheralEventsHandlers, PacketsAreTrimmedAndReplaceTheFieldWhole)
{
    HandOverFields campos;
    PeripheralEvents eventos(campos);
    // Character 2 is not whitespace to QString::trimmed(), so that call alone would leave it in
    // front of the digits. The handler has to drop leading control characters as well as blanks
    // and line ends.
    eventos.DataPacketLeitorPacket(QString::fromUtf8("\x02 0012345670123456789\t\r\n"));
    eventos.DataPacketBalancaPacket(" E001234 ");
    EXPECT_EQ(campos.value(HandOverFields::RetornoComPortLeitor), "0012345670123456789");
    EXPECT_EQ(campos.value(HandOverFields::RetornoComPortBalanca), "E001234");

    // A shorter packet must leave nothing of the 19 digits before it.
    eventos.DataPacketLeitorPacket("77");
    EXPECT_EQ(campos.value(HandOverFields::RetornoComPortLeitor), "77");
    // A packet of line ends alone trims to an empty text, yet it is still stored and counted:
    // three reader packets give version 3.
    eventos.DataPacketLeitorPacket("\r\n");
    EXPECT_EQ(campos.value(HandOverFields::RetornoComPortLeitor), "");
    EXPECT_EQ(campos.version(HandOverFields::RetornoComPortLeitor), 3u);

    // The code is passed by reference and starts non-zero, so the 0 expected below can only come
    // from the handler. It must also cope with a null socket.
    int codigoErro = 10061;
    eventos.ssClientBalancaError(nullptr, QAbstractSocket::ConnectionRefusedError, codigoErro);
    EXPECT_EQ(codigoErro, 0);
}

// Takes the whole serial path: bytes written to a pseudo-terminal pass through PortaSerial and
// DataPacket, and the handler stores the framed text.
TEST(PeripheralEventsSerial, ReaderAndScaleOnPseudoTerminalsReachTheirFields)
{
    PastaTemporariaDeTeste temporaria;
    PtyPair leitorPty, balancaPty;
    ASSERT_TRUE(leitorPty.pronto() && balancaPty.pronto());
    // Maps COM numbers to the b() ends. The test plays the devices on the a() ends.
    MapaPortasCom mapa{{4, leitorPty.b()}, {6, balancaPty.b()}};
    MensagensRegistradas mensagens;
    HandOverFields campos;
    PeripheralEvents eventos(campos);

    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = "COM4";
    p.StringFimLeitor = "\r";
    p.PortaComunicacao = "COM6";
    p.BitsSegundos = 9600;
    PortaSerial portaLeitor, portaBalanca;
    DataPacket pacoteLeitor, pacoteBalanca;
    // Handlers and framing are in place before any byte is written, so the first packet is already
    // cut and delivered correctly.
    eventos.conectaDataPacketLeitor(&pacoteLeitor);
    eventos.conectaDataPacketBalanca(&pacoteBalanca);
    ASSERT_TRUE(ConfiguraPortaLeitor(&portaLeitor, &pacoteLeitor, p));
    // The scale's packet is wired by hand because ConfiguraPortaBalanca receives only the port,
    // while ConfiguraPortaLeitor is given the packet too. Frames run from character 2 to character
    // 13.
    pacoteBalanca.setComPort(&portaBalanca);
    pacoteBalanca.setStartString(QString(QChar(2)));
    pacoteBalanca.setStopString(QString(QChar(13)));
    ASSERT_TRUE(ConfiguraPortaBalanca(&portaBalanca, p));

    escreve(leitorPty.a(), "0012345670123456789\r");
    escreve(balancaPty.a(), "\x02 E001234\r");
    // The two ports are independent, so the wait covers both fields and assumes no order of
    // arrival.
    ASSERT_TRUE(esperaAte([&] {
        return campos.version(HandOverFields::RetornoComPortLeitor) > 0
               && campos.version(HandOverFields::RetornoComPortBalanca) > 0;
    }));
    EXPECT_EQ(campos.value(HandOverFields::RetornoComPortLeitor), "0012345670123456789");
    EXPECT_EQ(campos.value(HandOverFields::RetornoComPortBalanca), "E001234");
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

// The field holds just the latest network chunk. Joining chunks is the work of TBalanca, which is
// why one objBalanca serves the whole loop.
TEST(PeripheralEventsRede, NetworkScaleChunksAreJoinedAndCutByTheScaleObject)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    HandOverFields campos;
    PeripheralEvents eventos(campos);
    QTcpSocket cliente;
    eventos.conectaClienteBalanca(&cliente);
    cliente.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    ASSERT_TRUE(esperaAte([&] { return servidor.hasPendingConnections(); }));
    // The socket is a child of servidor, which deletes it, so the test must not.
    QTcpSocket *balanca = servidor.nextPendingConnection();

    TBalanca objBalanca;
    objBalanca.setCaracterInicioString(2);
    // Seven is the length of "E001234", the text after the start character.
    objBalanca.setTamanhoBuffer(7);
    // The second chunk completes E00 + 1234, the third gives only E0056, and the fourth completes
    // it with 78. "lixo" comes before any start character and is dropped. The literals are split
    // after \x02 because the E would otherwise be read as another hex digit.
    const std::vector<QByteArray> pedacos = {"lixo\x02" "E00", "1234\x02" "E", "0056", "78\x02" "E\xe7"};
    QStringList strings;
    for (const QByteArray &pedaco : pedacos) {
        // Taken before the write, so the wait cannot be met by the previous chunk. Sending one
        // chunk at a time also keeps TCP from merging them.
        const quint64 versao = campos.version(HandOverFields::RetornossClientBalanca);
        balanca->write(pedaco);
        balanca->flush();
        ASSERT_TRUE(esperaAte([&] { return campos.version(HandOverFields::RetornossClientBalanca) > versao; }));
        const QString texto = campos.value(HandOverFields::RetornossClientBalanca);
        QString resultado;
        objBalanca.geraStringLeitura(texto, resultado);
        if (!resultado.isEmpty())
            strings << resultado;
    }
    // Only the last chunk is left in the field, with byte E7 decoded as ç.
    EXPECT_EQ(campos.value(HandOverFields::RetornossClientBalanca), QString::fromUtf8("78\x02" "Eç"));
    EXPECT_EQ(strings, QStringList({"E001234", "E005678"}));

    // A scale that goes away raises nothing.
    balanca->abort();
    ASSERT_TRUE(esperaAte([&] { return cliente.state() == QAbstractSocket::UnconnectedState; }));
}

// When a chunk exceeds the limit the oldest bytes go, since the current weight is at the end.
TEST(PeripheralEventsRede, OverlongNetworkChunkKeepsItsNewestPart)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    HandOverFields campos;
    PeripheralEvents eventos(campos);
    QList<qint64> cortes;
    QObject::connect(&eventos, &PeripheralEvents::textoBalancaCortado, [&](qint64 bytes) { cortes << bytes; });
    QTcpSocket cliente;
    eventos.conectaClienteBalanca(&cliente);
    cliente.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    ASSERT_TRUE(esperaAte([&] { return servidor.hasPendingConnections(); }));
    QTcpSocket *balanca = servidor.nextPendingConnection();

    const QByteArray antigo(6000, 'a');
    // The 8 characters after the b's are the start character and "E001234", so novo is exactly
    // tamanhoMaximoTexto long. With the 6000 a's in front, the cut must be 6000 bytes, reported
    // once.
    const QByteArray novo = QByteArray(HandOverFields::tamanhoMaximoTexto - 8, 'b') + "\x02" "E001234";
    balanca->write(antigo + novo);
    balanca->flush();
    ASSERT_TRUE(esperaAte([&] { return campos.version(HandOverFields::RetornossClientBalanca) > 0; }));
    EXPECT_EQ(campos.value(HandOverFields::RetornossClientBalanca), QString::fromLatin1(novo));
    EXPECT_EQ(cortes, QList<qint64>{6000});
}

// Stations of company 1, every item on a scale model:
//   UMA-PORTA    three items on COM1, the second one default
//   DUAS-PORTAS  a default item on COM2, one on COM4 and a network item
//   REDE-PADRAO  an item on COM2 and a default network item
//   SEM-PADRAO   one item that is not default
class ListaBalancaTest : public ErpDatabaseTest {
protected:
    // Hides the base function of the same name, so the base set-up runs only through the explicit
    // call. It comes first because the inserts need its database.
    static void SetUpTestSuite()
    {
        ErpDatabaseTest::SetUpTestSuite();
        database().execute("insert into xerma_pcp.balanca (id_balanca, descricao_balanca, nome_modelo_balanca) "
                           "values (951, 'Plataforma', 'MODELO A')");
        database().execute("insert into xerma_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) "
                           "values (9501, 1, 'UMA-PORTA'), (9502, 1, 'DUAS-PORTAS'), (9503, 1, 'REDE-PADRAO'), "
                           "(9504, 1, 'SEM-PADRAO')");
        // Items 951x belong to station 9501, 952x to 9502 and so on. Serial items ('S') have a
        // port and no address; network items ('I') have the reverse.
        database().execute(
            "insert into xerma_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, "
            "id_balanca, padrao, comunicacao, porta, ip, ip_porta) values "
            "(9511, 9501, 951, 0, 'S', 'COM1', null, null), (9512, 9501, 951, 1, 'S', 'COM1', null, null), "
            "(9513, 9501, 951, 0, 'S', 'COM1', null, null), "
            "(9521, 9502, 951, 0, 'S', 'COM4', null, null), (9522, 9502, 951, 1, 'S', 'COM2', null, null), "
            "(9523, 9502, 951, 0, 'I', null, '10.0.0.5', 9103), "
            "(9531, 9503, 951, 0, 'S', 'COM2', null, null), (9532, 9503, 951, 1, 'I', null, '10.0.0.5', 9103), "
            "(9541, 9504, 951, 0, 'S', 'COM1', null, null)");
    }

    // One result row. The defaulted comparison lets whole vectors be compared, order included, and
    // GoogleTest finds PrintTo by argument lookup to show rows on failure.
    struct Linha {
        int indice;
        QString porta;
        int item;
        bool operator==(const Linha &) const = default;
        friend void PrintTo(const Linha &l, std::ostream *os)
        {
            *os << "{" << l.indice << ", " << l.porta.toStdString() << ", " << l.item << "}";
        }
    };

    // Rows of the list query in the order it returns them. A null port reads as an empty text.
    static std::vector<Linha> lista(const QString &estacao)
    {
        Query q;
        PeripheralEvents::abreQ_ListaBalanca(q, 1, estacao);
        std::vector<Linha> linhas;
        for (q.first(); !q.eof(); q.next())
            linhas.push_back({q.field("INDICE").toInt(), q.field("PORTA").toString(),
                              q.field("ID_PARAMETRO_BALANCA_ITEM").toInt()});
        return linhas;
    }

    // Same reading for the default-scale query; an empty vector means the station has no default.
    static std::vector<Linha> padrao(const QString &estacao)
    {
        Query q;
        PeripheralEvents::abreQ_Balanca(q, 1, estacao);
        std::vector<Linha> linhas;
        for (q.first(); !q.eof(); q.next())
            linhas.push_back({q.field("INDICE").toInt(), q.field("PORTA").toString(),
                              q.field("ID_PARAMETRO_BALANCA_ITEM").toInt()});
        return linhas;
    }
};

// The list gives one row per port, here item 9511, while the default is 9512 on the same COM1. The
// two queries agree on INDICE, not on the item.
TEST_F(ListaBalancaTest, StationWithAllItemsOnOnePort)
{
    EXPECT_EQ(lista("UMA-PORTA"), (std::vector<Linha>{{0, "COM1", 9511}}));
    EXPECT_EQ(padrao("UMA-PORTA"), (std::vector<Linha>{{0, "COM1", 9512}}));

    Query q;
    // The fields are read without first(), so abreQ_Balanca must leave the query open on its row.
    PeripheralEvents::abreQ_Balanca(q, 1, "UMA-PORTA");
    EXPECT_EQ(q.field("DESCRICAO_BALANCA").toString(), "Plataforma");
    EXPECT_EQ(q.field("NOME_MODELO_BALANCA").toString(), "MODELO A");
    EXPECT_EQ(q.field("ID_BALANCA").toInt(), 951);
    EXPECT_EQ(q.field("ID_PARAMETRO_BALANCA").toInt(), 9501);
    EXPECT_EQ(q.field("PADRAO").toInt(), 1);
    EXPECT_EQ(q.field("CODIGO_EMPRESA").toInt(), 1);
}

// Numbers follow the port, not the item id: 9522 on COM2 comes before 9521 on COM4. The default
// keeps its number from the list, so the network default of REDE-PADRAO has 1, not 0.
TEST_F(ListaBalancaTest, PortsAreNumberedInOrderWithTheNetworkAddressLast)
{
    EXPECT_EQ(lista("DUAS-PORTAS"), (std::vector<Linha>{{0, "COM2", 9522}, {1, "COM4", 9521}, {2, "", 9523}}));
    EXPECT_EQ(padrao("DUAS-PORTAS"), (std::vector<Linha>{{0, "COM2", 9522}}));
    EXPECT_EQ(lista("REDE-PADRAO"), (std::vector<Linha>{{0, "COM2", 9531}, {1, "", 9532}}));
    EXPECT_EQ(padrao("REDE-PADRAO"), (std::vector<Linha>{{1, "", 9532}}));
}

// With no default marked, no other item is offered in its place, although the list still shows it.
TEST_F(ListaBalancaTest, StationWithoutDefaultItemOrRowGivesNoDefault)
{
    EXPECT_TRUE(padrao("SEM-PADRAO").empty());
    EXPECT_EQ(lista("SEM-PADRAO").size(), 1u);
    EXPECT_TRUE(padrao("NAO-EXISTE").empty());
    EXPECT_TRUE(lista("NAO-EXISTE").empty());
}

} // namespace
