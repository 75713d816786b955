/*
 * Closes, configures and reopens the scale and reader connections, telling them apart by their Qt
 * class at run time. Both set-up functions close the connection first, which also stores an open
 * serial port's settings, then apply either the station's settings or the stored ones, test the
 * port and open it. A network scale is only started here; VerificaConexaoSocket later gives it
 * time and reports the outcome. Failures become operator warnings and a false result.
 */
#include "peripherals/ConexoesPerifericos.h"

#include "peripherals/ClienteSocket.h"
#include "peripherals/ConfiguracaoPorta.h"
#include "peripherals/DataPacket.h"
#include "peripherals/PortaSerial.h"
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/file.h>

#include <algorithm>

namespace {

constexpr int esperaReconexaoMs = 250;
constexpr int esperaConexaoMs = 300;



// A rate outside the accepted list leaves the port's present rate in place: 57600 is applied for
// the scale but ignored for the reader, whose list ends at 38400.
void aplicaTaxa(QSerialPort &porta, qint32 taxa, std::initializer_list<qint32> aceitas)
{
    if (std::find(aceitas.begin(), aceitas.end(), taxa) != aceitas.end())
        porta.setBaudRate(taxa);
}

// The cast works because Qt's DataBits values equal the number of bits; anything outside 5 to 8
// changes nothing.
void aplicaBitsDados(QSerialPort &porta, qint32 bits)
{
    if (bits >= 5 && bits <= 8)
        porta.setDataBits(static_cast<QSerialPort::DataBits>(bits));
}

// Every value other than 1 and 1.5 selects two stop bits, so an unset 0 does too. Both constants
// are exact in binary, which makes the equality tests reliable.
void aplicaBitsParada(QSerialPort &porta, double bits)
{
    if (bits == 1.0)
        porta.setStopBits(QSerialPort::OneStop);
    else if (bits == 1.5)
        porta.setStopBits(QSerialPort::OneAndHalfStop);
    else
        porta.setStopBits(QSerialPort::TwoStop);
}

void aplicaParidade(QSerialPort &porta, TParidadePeriferico paridade)
{
    // There is no default: a value outside the enumeration leaves the port's parity as it was.
    switch (paridade) {
    case ppNenhum: porta.setParity(QSerialPort::NoParity); break;
    case ppPar: porta.setParity(QSerialPort::EvenParity); break;
    case ppImpar: porta.setParity(QSerialPort::OddParity); break;
    case ppMarca: porta.setParity(QSerialPort::MarkParity); break;
    case ppEspaco: porta.setParity(QSerialPort::SpaceParity); break;
    }
}

void aplicaFluxo(QSerialPort &porta, TControleFluxo fluxo)
{
    switch (fluxo) {
    case cfNenhum: porta.setFlowControl(QSerialPort::NoFlowControl); break;
    case cfHardware: porta.setFlowControl(QSerialPort::HardwareControl); break;
    case cfSoftware: porta.setFlowControl(QSerialPort::SoftwareControl); break;
    }
}

// Opens the port and empties both buffers; warns when it cannot be opened.
bool abrePorta(QSerialPort &porta)
{
    if (!porta.open(QIODevice::ReadWrite)) {
        MessageBoxes::advertencia(MensagemPortaInexistente(NomePorta(porta)));
        return false;
    }
    // Bytes left from before the opening would otherwise be taken for the first reading; clear()
    // needs an open port, hence the order.
    porta.clear(QSerialPort::AllDirections);
    return true;
}

bool configuraBalancaSerial(QSerialPort &porta, const TParametrizacaoPeriferico &p)
{
    if (!p.Parametrizado) {
        // The result is not needed: without a stored file the port keeps its own name and
        // settings. A port that was open has just been saved by FechaConexao, so it gets the same
        // values back.
        CarregaConfiguracaoPorta(porta, PastaConfiguracaoPortas(), arquivoConfiguracaoPortas);
    } else {
        DefineNomePorta(porta, p.PortaComunicacao);
        aplicaTaxa(porta, p.BitsSegundos,
                   {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000});
        aplicaBitsDados(porta, p.BitsDados);
        aplicaBitsParada(porta, p.BitsParada);
        aplicaParidade(porta, p.Paridade);
        aplicaFluxo(porta, p.ControleFluxo);
    }
    const QString nome = NomePorta(porta);
    // A scale port without a name is given up silently, with no warning to the operator.
    if (nome.isEmpty())
        return false;
    // The test opens the device through a second QSerialPort, so the port itself must still be
    // closed here, or its own lock would make it look missing.
    if (!PortaSerialExiste(nome)) {
        MessageBoxes::advertencia(MensagemPortaInexistente(nome));
        return false;
    }
    return abrePorta(porta);
}

void configuraBalancaRede(QTcpSocket &cliente, const TParametrizacaoPeriferico &p)
{
    cliente.abort();
    cliente.close();
    // Blocks the calling thread for 250 ms between dropping the old connection and starting the
    // new one.
    QThread::msleep(esperaReconexaoMs);
    if (auto *c = qobject_cast<ClienteSocket *>(&cliente)) {
        // The address is stored in the client before opening, so a later warning can name it even
        // if the connection never comes up.
        c->setHost(p.balancaIP);
        c->setPort(quint16(p.balancaIpPorta));
        c->Open();
    } else {
        cliente.connectToHost(p.balancaIP, quint16(p.balancaIpPorta));
    }
    // Qt reports at once only what can never connect (no address, bad port); the rest shows as
    // an unconnected client in VerificaConexaoSocket.
    if (cliente.state() == QAbstractSocket::UnconnectedState && cliente.error() != QAbstractSocket::UnknownSocketError)
        MessageBoxes::advertencia(MensagemFalhaAberturaSocket(p.balancaIP, quint16(p.balancaIpPorta), cliente.errorString()));
}

// Runs the event loop until the client has connected or failed, for at most the connection
// wait. A connection still under way carries on afterwards (waitForConnected would abort it,
// and would resolve a host name blocking the window).
void aguardaConexao(QTcpSocket &cliente)
{
    // Looking up the name and connecting both count as under way; any other state ends the wait.
    const auto emAndamento = [&cliente] {
        return cliente.state() == QAbstractSocket::HostLookupState || cliente.state() == QAbstractSocket::ConnectingState;
    };
    // A client that has already settled may emit no further state change, and the loop would then
    // run for the full 300 ms.
    if (!emAndamento())
        return;
    QEventLoop espera;
    QTimer prazo;
    prazo.setSingleShot(true);
    QObject::connect(&prazo, &QTimer::timeout, &espera, &QEventLoop::quit);
    // The local loop is the context object, so this connection disappears with it and the lambda
    // cannot run after its captured references are gone.
    QObject::connect(&cliente, &QAbstractSocket::stateChanged, &espera, [&] {
        if (!emAndamento())
            espera.quit();
    });
    prazo.start(esperaConexaoMs);
    espera.exec();
}

} // namespace

QString MensagemPortaInexistente(const QString &nomePorta)
{
    return QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.").arg(nomePorta);
}

QString MensagemFalhaAberturaSocket(const QString &endereco, quint16 porta, const QString &erro)
{
    return QStringLiteral("Não foi possível abrir a porta de comunicação \"%1:%2\r%3").arg(endereco).arg(porta).arg(erro);
}

void FechaConexao(QObject *conexao)
{
    // A null pointer fails all three casts, so it passes through without effect.
    if (auto *porta = qobject_cast<QSerialPort *>(conexao)) {
        if (!porta->isOpen())
            return;
        // Saved before closing, while the port still counts as open; the empty folder selects the
        // default one.
        GravaConfiguracaoPorta(porta, {}, arquivoConfiguracaoPortas);
        porta->clear(QSerialPort::AllDirections);
        porta->close();
    } else if (auto *cliente = qobject_cast<QTcpSocket *>(conexao)) {
        if (cliente->state() != QAbstractSocket::UnconnectedState || cliente->isOpen()) {
            cliente->abort();
            cliente->close();
        }
    } else if (auto *servidor = qobject_cast<QTcpServer *>(conexao)) {
        // Listening stops first, so no new connection can be accepted while the existing ones are
        // being dropped.
        if (servidor->isListening())
            servidor->close();
        // The connections it accepted end with it.
        while (servidor->hasPendingConnections())
            servidor->nextPendingConnection();
        // QTcpServer makes the sockets it accepts its children, so this reaches those handed out
        // earlier as well as those just taken from the queue.
        for (QTcpSocket *aceito : servidor->findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly))
            aceito->abort();
    }
}

bool PortaSerialExiste(const QString &nomePorta)
{
    // The serial library's own open takes the port's lock file and exclusive use; a program
    // that only locks the device itself (flock) is seen by the second check.
    QSerialPort teste;
    teste.setPortName(CaminhoPortaSerial(nomePorta));
    if (!teste.open(QIODevice::ReadWrite))
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking; the lock taken here
    // ends when the handle is closed.
    const bool livre = ::flock(int(teste.handle()), LOCK_EX | LOCK_NB) == 0;
    teste.close();
    return livre;
}

// False does not mean failure for a network scale: the connection may still be under way, and
// VerificaConexaoSocket tells whether it succeeded. An unknown or null object brings a warning.
bool ConfiguraPortaBalanca(QObject *conexao, const TParametrizacaoPeriferico &parametro)
{
    FechaConexao(conexao);
    if (auto *porta = qobject_cast<QSerialPort *>(conexao))
        return configuraBalancaSerial(*porta, parametro);
    if (auto *cliente = qobject_cast<QTcpSocket *>(conexao)) {
        configuraBalancaRede(*cliente, parametro);
        return false;
    }
    MessageBoxes::advertencia(mensagemDispositivoDesconhecido);
    return false;
}

bool ConfiguraPortaLeitor(QSerialPort *porta, DataPacket *pacote, const TParametrizacaoPeriferico &parametro)
{
    FechaConexao(porta);
    if (!porta || !pacote)
        return false;
    if (!parametro.Parametrizado)
        CarregaConfiguracaoPorta(*porta, PastaConfiguracaoPortas(), arquivoConfiguracaoPortas);
    // For a station without settings the name is read only after the stored configuration has been
    // loaded into the port.
    const QString nome = parametro.Parametrizado ? parametro.PortaComunicacaoLeitor : NomePorta(*porta);
    if (!PortaSerialExiste(nome)) {
        MessageBoxes::advertencia(MensagemPortaInexistente(nome));
        return false;
    }
    // Applied after the test, so a missing port leaves the object's previous name and settings
    // untouched.
    if (parametro.Parametrizado) {
        DefineNomePorta(*porta, nome);
        aplicaTaxa(*porta, parametro.BitsSegundosLeitor, {2400, 4800, 9600, 14400, 19200, 38400});
        aplicaBitsDados(*porta, parametro.BitsDadosLeitor);
        aplicaBitsParada(*porta, parametro.BitsParadaLeitor);
        aplicaParidade(*porta, parametro.ParidadeLeitor);
        aplicaFluxo(*porta, parametro.ControleFluxoLeitor);
    }
    // The framer is attached before the opening and stays attached, with its new start and stop
    // texts, if the opening fails.
    pacote->setComPort(porta);
    pacote->setStartString(parametro.StringInicioLeitor);
    pacote->setStopString(parametro.StringFimLeitor);
    return abrePorta(*porta);
}

bool VerificaConexaoSocket(QTcpSocket *cliente)
{
    if (!cliente)
        return false;
    aguardaConexao(*cliente);
    // Handles events still queued after the wait, so the state tested next is the latest one.
    QCoreApplication::processEvents();
    if (cliente->state() == QAbstractSocket::ConnectedState)
        return true;
    MessageBoxes::advertencia(MensagemPortaInexistente(EnderecoCliente(*cliente)));
    return false;
}
