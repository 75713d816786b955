/*
 * Checks how scales and readers are connected from a parameter record, tested for a connection and
 * closed again. The serial cases use a pair of linked ports: one end is mapped to COM5 and opened
 * by the station, the test writes into the other, and a DataPacket turns the bytes into packets.
 * The network cases use real sockets on loopback, among them a listener whose full queue delays a
 * connection. Warnings are collected by MensagensRegistradas, which must exist before the call
 * that may report. Closing a serial port stores its settings, so a later connection without
 * parameters depends on an earlier close.
 */
#include "peripherals/ConexoesPerifericos.h"
#include "support/PortaLivre.h"

#include "support/QtPrinters.h"

#include "peripherals/ClienteSocket.h"
#include "peripherals/DataPacket.h"
#include "support/EsperaEventos.h"
#include "peripherals/PortaSerial.h"
#include "support/MensagensRegistradas.h"
#include "support/PortaLivre.h"
#include "support/PtyPair.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace {

// The reader has its own set of fields, ending in Leitor, apart from the scale's fields in
// balancaEm. Parametrizado must be true, or the stored settings are used instead of these.
TParametrizacaoPeriferico leitorEm(const QString &porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = porta;
    p.BitsSegundosLeitor = 19200;
    p.BitsDadosLeitor = 8;
    p.BitsParadaLeitor = 1;
    p.ParidadeLeitor = ppNenhum;
    p.ControleFluxoLeitor = cfNenhum;
    p.StringInicioLeitor = "<";
    p.StringFimLeitor = ">";
    return p;
}

// A network scale on loopback at the port given.
TParametrizacaoPeriferico balancaDeRede(quint16 porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = "I";
    p.balancaIP = "127.0.0.1";
    // The record holds the port in a signed 16-bit field. A port above 32767 turns negative, 50000
    // into -15536 for example, but keeps its bits, so converting it back to quint16 gives the same
    // port.
    p.balancaIpPorta = qint16(porta);
    return p;
}

// Rate, data bits, stop bits and parity all differ from QSerialPort's defaults of 9600, 8, 1 and
// none, so a setting that is not applied shows up.
TParametrizacaoPeriferico balancaEm(const QString &porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = porta;
    p.BitsSegundos = 1200;
    p.BitsDados = 7;
    p.BitsParada = 2;
    p.Paridade = ppPar;
    p.ControleFluxo = cfNenhum;
    return p;
}

// The order of the members matters: mapa is built from pty.b(), so pty must come before it, and
// the temporary folder is created first and removed last.
class ConexoesPerifericosTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running on a pair that could not be
    // opened.
    void SetUp() override { ASSERT_TRUE(pty.pronto()); }

    PastaTemporariaDeTeste temporaria;
    PtyPair pty;
    // Number 5 makes the name "COM5" lead to this end of the pair; "COM6" is left without a device
    // for the tests of a missing port.
    MapaPortasCom mapa{{5, pty.b()}};
    MensagensRegistradas mensagens;
};

TEST_F(ConexoesPerifericosTest, ReaderPacketsArriveBetweenTheStartAndStopTexts)
{
    PortaSerial porta;
    DataPacket pacote;
    QStringList recebidos;
    QObject::connect(&pacote, &DataPacket::OnPacket, [&](const QString &p) { recebidos << p; });

    ASSERT_TRUE(ConfiguraPortaLeitor(&porta, &pacote, leitorEm("COM5")));
    EXPECT_TRUE(porta.isOpen());
    EXPECT_EQ(porta.Porta(), "COM5");
    EXPECT_EQ(porta.baudRate(), 19200);
    EXPECT_EQ(pacote.ComPort(), &porta);

    // "ruido" and "lixo" stand outside the markers and must vanish. The wait ends at two or more
    // packets, and the exact comparison then catches one made from the noise.
    escreve(pty.a(), "ruido<0012345670123456789>lixo<00765432109876543210>");
    ASSERT_TRUE(esperaAte([&] { return recebidos.size() >= 2; }));
    EXPECT_EQ(recebidos, QStringList({"0012345670123456789", "00765432109876543210"}));
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST_F(ConexoesPerifericosTest, ReaderTakesOnlyItsShortRateTable)
{
    // A rate outside the reader's table leaves the port at the 9600 set beforehand and the
    // connection still succeeds: 1200 and 57600 end as 9600, while 2400 and 38400 are taken. The
    // scale does accept 1200.
    for (auto [taxa, esperada] : {std::pair{1200, 9600}, std::pair{2400, 2400}, std::pair{38400, 38400},
                                  std::pair{57600, 9600}}) {
        // A new port for each rate: the previous one closes when it is destroyed, and COM5 could
        // not be opened again while still held.
        PortaSerial porta;
        porta.setBaudRate(9600);
        DataPacket pacote;
        TParametrizacaoPeriferico p = leitorEm("COM5");
        p.BitsSegundosLeitor = taxa;
        ASSERT_TRUE(ConfiguraPortaLeitor(&porta, &pacote, p));
        EXPECT_EQ(porta.baudRate(), esperada) << taxa;
    }
}

TEST_F(ConexoesPerifericosTest, MissingReaderPortIsReportedByName)
{
    PortaSerial porta;
    DataPacket pacote;
    EXPECT_FALSE(ConfiguraPortaLeitor(&porta, &pacote, leitorEm("COM6")));
    // For the reader an empty name is reported like a missing port, with nothing between the
    // quotes; for the scale it gives no message.
    EXPECT_FALSE(ConfiguraPortaLeitor(&porta, &pacote, leitorEm("")));
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(mensagens.textos(),
              QStringList({QString::fromUtf8("Porta de Comunicação parametrizada \"COM6\" não existe ou está indisponível."),
                           QString::fromUtf8("Porta de Comunicação parametrizada \"\" não existe ou está indisponível.")}));
    EXPECT_TRUE(mensagens.todasSaoAdvertencias());
}

TEST_F(ConexoesPerifericosTest, SerialScaleTakesTheRecordsSettingsAndFramesItsStrings)
{
    PortaSerial porta;
    DataPacket pacote;
    // ConfiguraPortaBalanca receives only the port, so the packet's port and its start and stop
    // texts are set here by the caller.
    pacote.setComPort(&porta);
    pacote.setStartString(QString(QChar(2)));
    pacote.setStopString(QString(QChar(13)));
    QStringList recebidos;
    QObject::connect(&pacote, &DataPacket::OnPacket, [&](const QString &p) { recebidos << p; });

    ASSERT_TRUE(ConfiguraPortaBalanca(&porta, balancaEm("COM5")));
    EXPECT_EQ(porta.baudRate(), 1200);
    EXPECT_EQ(porta.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(porta.stopBits(), QSerialPort::TwoStop);
    EXPECT_EQ(porta.parity(), QSerialPort::EvenParity);

    // The literal is split after \x02 because the characters that follow are hexadecimal digits
    // and would be read as part of the escape. The second record has no carriage return, so it
    // must not be delivered.
    escreve(pty.a(), "\x02" "E001234\r\x02" "E001");
    ASSERT_TRUE(esperaAte([&] { return !recebidos.isEmpty(); }));
    EXPECT_EQ(recebidos, QStringList("E001234"));
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST_F(ConexoesPerifericosTest, ScaleSettingTables)
{
    struct Caso {
        double bitsParada;
        QSerialPort::StopBits parada;
        TParidadePeriferico paridade;
        QSerialPort::Parity paridadeSerial;
        TControleFluxo fluxo;
        QSerialPort::FlowControl fluxoSerial;
        qint32 taxa;
        qint32 taxaEsperada;
        qint32 dados;
        QSerialPort::DataBits dadosEsperados;
    };
    // The last two rows hold values outside the tables: 3 or 0 stop bits become two, 9 data bits
    // become 8, and a rate of 1000 leaves the port's own rate.
    const Caso casos[] = {
        {1, QSerialPort::OneStop, ppNenhum, QSerialPort::NoParity, cfNenhum, QSerialPort::NoFlowControl, 110, 110, 5, QSerialPort::Data5},
        {1.5, QSerialPort::OneAndHalfStop, ppImpar, QSerialPort::OddParity, cfHardware, QSerialPort::HardwareControl, 256000, 256000, 6, QSerialPort::Data6},
        {3, QSerialPort::TwoStop, ppMarca, QSerialPort::MarkParity, cfSoftware, QSerialPort::SoftwareControl, 1000, 4800, 9, QSerialPort::Data8},
        {0, QSerialPort::TwoStop, ppEspaco, QSerialPort::SpaceParity, cfNenhum, QSerialPort::NoFlowControl, 56000, 56000, 8, QSerialPort::Data8},
    };
    for (const Caso &c : casos) {
        // The stop bits differ in every row, so this value tells which row failed.
        SCOPED_TRACE(c.bitsParada);
        PortaSerial porta;
        // No row asks for 4800, so finding it afterwards shows that the rate was left untouched.
        porta.setBaudRate(4800);
        TParametrizacaoPeriferico p = balancaEm("");   // settings only, nothing opened
        p.BitsParada = c.bitsParada;
        p.Paridade = c.paridade;
        p.ControleFluxo = c.fluxo;
        p.BitsSegundos = c.taxa;
        p.BitsDados = c.dados;
        // With an empty port name the result is false although the settings have been applied, and
        // no message is given.
        EXPECT_FALSE(ConfiguraPortaBalanca(&porta, p));
        EXPECT_FALSE(porta.isOpen());
        EXPECT_EQ(porta.stopBits(), c.parada);
        EXPECT_EQ(porta.parity(), c.paridadeSerial);
        EXPECT_EQ(porta.flowControl(), c.fluxoSerial);
        EXPECT_EQ(porta.baudRate(), c.taxaEsperada);
        EXPECT_EQ(porta.dataBits(), c.dadosEsperados);
    }
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST_F(ConexoesPerifericosTest, PortHeldByThisOrAnotherProgramCountsAsMissing)
{
    EXPECT_TRUE(PortaSerialExiste("COM5"));
    EXPECT_TRUE(PortaSerialExiste(pty.b()));
    EXPECT_FALSE(PortaSerialExiste("COM6"));

    {
        // The block ends the life of the open port, which closes it, so that COM5 is free again
        // for the check after it.
        PortaSerial aberta;
        aberta.setPorta("COM5");
        ASSERT_TRUE(aberta.open(QIODevice::ReadWrite));
        EXPECT_FALSE(PortaSerialExiste("COM5"));
        EXPECT_FALSE(PortaSerialExiste(pty.b()));   // another name of the same device
    }
    EXPECT_TRUE(PortaSerialExiste("COM5"));

    QProcess outroPrograma;
    // The exclusive lock on the device stands for another program's use of the port. The sleep
    // keeps it held during the checks and ends by itself if the test is cut short.
    outroPrograma.start("flock", {"--exclusive", pty.dispositivoB(), "sleep", "60"});
    ASSERT_TRUE(outroPrograma.waitForStarted());
    // flock takes the lock before it runs sleep; wait until it holds it.
    while (PortaSerialExiste("COM5") && outroPrograma.state() == QProcess::Running)
        QThread::msleep(10);
    // The loop above also ends when flock exits early, for instance because it cannot take the
    // lock; the test then fails here instead of waiting forever.
    EXPECT_FALSE(PortaSerialExiste("COM5"));

    PortaSerial porta;
    EXPECT_FALSE(ConfiguraPortaBalanca(&porta, balancaEm("COM5")));
    EXPECT_EQ(mensagens.textos(),
              QStringList(QString::fromUtf8("Porta de Comunicação parametrizada \"COM5\" não existe ou está indisponível.")));
    outroPrograma.kill();
    outroPrograma.waitForFinished();
}

TEST_F(ConexoesPerifericosTest, CloseStoresThePortSettingsAndAnUnparametrizedStationReadsThemBack)
{
    {
        PortaSerial porta;
        ASSERT_TRUE(ConfiguraPortaBalanca(&porta, balancaEm("COM5")));
        // The settings are written on closing, not on opening, so this call has to come before the
        // file is looked for and read back.
        FechaConexao(&porta);
        EXPECT_FALSE(porta.isOpen());
    }
    EXPECT_TRUE(QFileInfo::exists(temporaria.caminho() + "/KALOMIRE/PORT.INI"));

    PortaSerial porta;
    TParametrizacaoPeriferico semParametros;
    // Nothing in this record names a port: COM5, 1200, 7 bits and even parity can only come from
    // the stored file.
    ASSERT_TRUE(ConfiguraPortaBalanca(&porta, semParametros));
    EXPECT_EQ(porta.Porta(), "COM5");
    EXPECT_EQ(porta.baudRate(), 1200);
    EXPECT_EQ(porta.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(porta.parity(), QSerialPort::EvenParity);
    // Releases COM5 for the reader below, since a port held open in this program counts as
    // missing.
    FechaConexao(&porta);

    PortaSerial leitor;
    DataPacket pacote;
    // The reader falls back to the same stored settings, although it was a scale's port that wrote
    // them.
    EXPECT_TRUE(ConfiguraPortaLeitor(&leitor, &pacote, semParametros));
    EXPECT_EQ(leitor.Porta(), "COM5");
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST_F(ConexoesPerifericosTest, UnknownDeviceIsReported)
{
    QTimer outroObjeto;
    // The record is a valid one, so the refusal comes from the device alone; a null device gets
    // the same message as an object of another type.
    EXPECT_FALSE(ConfiguraPortaBalanca(&outroObjeto, balancaEm("COM5")));
    EXPECT_FALSE(ConfiguraPortaBalanca(nullptr, balancaEm("COM5")));
    const QString texto = QString::fromUtf8("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
    EXPECT_EQ(mensagens.textos(), QStringList({texto, texto}));
}

TEST(ConexoesPerifericosRede, NetworkScaleClientConnectsAndIsChecked)
{
    MensagensRegistradas mensagens;
    QTcpServer balanca;
    ASSERT_TRUE(balanca.listen(QHostAddress::LocalHost));
    const TParametrizacaoPeriferico p = balancaDeRede(balanca.serverPort());

    QTcpSocket cliente;
    // For a socket, false does not mean failure: the connection is under way, and
    // VerificaConexaoSocket tells whether it was made. The server need not accept, as the system
    // completes the connection in the listening queue.
    EXPECT_FALSE(ConfiguraPortaBalanca(&cliente, p));
    EXPECT_TRUE(VerificaConexaoSocket(&cliente));
    EXPECT_EQ(cliente.state(), QAbstractSocket::ConnectedState);

    FechaConexao(&cliente);
    EXPECT_EQ(cliente.state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST(ConexoesPerifericosRede, UnreachableNetworkScaleIsReportedWithItsAddress)
{
    MensagensRegistradas mensagens;
    const PortaRecusada recusada;
    const quint16 porta = recusada.numero();
    // Unlike balancaDeRede, this record leaves balancaComunicacao unset; the address and port are
    // still passed to the socket.
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaIP = "127.0.0.1";
    p.balancaIpPorta = qint16(porta);

    ClienteSocket cliente;
    EXPECT_FALSE(ConfiguraPortaBalanca(&cliente, p));
    EXPECT_FALSE(VerificaConexaoSocket(&cliente));
    EXPECT_EQ(cliente.Host(), "127.0.0.1");
    EXPECT_EQ(cliente.Port(), porta);
    // Both calls return false, but a single warning is expected. Its port is the unsigned number,
    // even where the record's signed field is negative.
    EXPECT_EQ(mensagens.textos(),
              QStringList(QString::fromUtf8("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está indisponível.")
                              .arg(porta)));
    EXPECT_TRUE(mensagens.todasSaoAdvertencias());
}

// A listener that accepts only when told to. With a backlog of 0 its queue holds one connection;
// the kernel drops further connection requests while it is full, and the client tries again
// about a second later: a connection that takes longer than the station's wait.
class OuvinteLento {
public:
    OuvinteLento()
    {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        // The checks run in order and stop at the first failure. The port was left at zero, so
        // bind lets the system choose one, and getsockname must come after it to learn which.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&endereco), tamanho) != 0 || ::listen(fd_, 0) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
            throw std::runtime_error("cannot listen on loopback");
        porta_ = ntohs(endereco.sin_port);
    }
    ~OuvinteLento()
    {
        for (int aceita : aceitas_)
            ::close(aceita);
        ::close(fd_);
    }
    // A copy would close the same descriptors a second time.
    OuvinteLento(const OuvinteLento &) = delete;
    OuvinteLento &operator=(const OuvinteLento &) = delete;

    quint16 porta() const { return porta_; }
    bool temConexaoNaFila() const
    {
        // A listening socket is readable when a finished connection waits to be accepted; the
        // timeout of 0 makes this a look without waiting.
        pollfd espera{fd_, POLLIN, 0};
        return ::poll(&espera, 1, 0) == 1;
    }
    void aceitaUma()
    {
        // Blocks while the queue is empty, so a connection should be waiting. The accepted
        // descriptor is kept until destruction, because closing it would disconnect the other
        // side.
        const int aceita = ::accept(fd_, nullptr, nullptr);
        if (aceita >= 0)
            aceitas_.push_back(aceita);
    }

private:
    int fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    quint16 porta_ = 0;
    std::vector<int> aceitas_;
};

TEST(ConexoesPerifericosRede, ASlowConnectionIsReportedAndCarriesOnInTheBackground)
{
    MensagensRegistradas mensagens;
    OuvinteLento balanca;
    QTcpSocket ocupante;
    // This first connection takes the only place in the queue, so the scale client's request below
    // goes unanswered.
    ocupante.connectToHost(QHostAddress::LocalHost, balanca.porta());
    ASSERT_TRUE(esperaAte([&] { return balanca.temConexaoNaFila(); })) << "the listener's queue is full";

    const TParametrizacaoPeriferico p = balancaDeRede(balanca.porta());
    ClienteSocket cliente;
    EXPECT_FALSE(ConfiguraPortaBalanca(&cliente, p));
    EXPECT_FALSE(VerificaConexaoSocket(&cliente));
    EXPECT_EQ(mensagens.textos(),
              QStringList(QString::fromUtf8("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está indisponível.")
                              .arg(balanca.porta())));
    EXPECT_EQ(cliente.state(), QAbstractSocket::ConnectingState) << "the attempt is not given up";

    // Accepts the occupying connection, not the client's. That frees the queue, and the client
    // gets in with its next retry; retries come at growing intervals, hence the long wait.
    balanca.aceitaUma();
    EXPECT_TRUE(esperaAte([&] { return cliente.state() == QAbstractSocket::ConnectedState; }, 30000))
        << "connected once the scale answered";
}

TEST(ConexoesPerifericosRede, AServerIsClosedWithTheConnectionsItAccepted)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    QTcpSocket aceito, aguardando;
    aceito.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    ASSERT_TRUE(esperaAte([&] { return servidor.hasPendingConnections(); }));
    // Takes the first connection out of the pending list and leaves the second in it, so both
    // kinds must be closed with the server.
    servidor.nextPendingConnection();
    aguardando.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    ASSERT_TRUE(esperaAte([&] { return servidor.hasPendingConnections(); }));

    FechaConexao(&servidor);

    EXPECT_FALSE(servidor.isListening());
    // The clients learn of the closing through the event loop, so their states are waited for.
    EXPECT_TRUE(esperaAte([&] {
        return aceito.state() == QAbstractSocket::UnconnectedState && aguardando.state() == QAbstractSocket::UnconnectedState;
    }));
}

} // namespace
