/*
 * Sets up the devices of one production line and gives the worker thread access to them. Set-up
 * takes one of three paths: a client connection for "Aplipack", a listening server for
 * "Torfresma", or a box reader plus a scale whose settings come from the database. Reader and
 * scale input goes through PeripheralEvents into the shared HandOverFields, while
 * StringBalancaRede and LeituraGenerica turn scale text into a weight. The connection objects are
 * children of this QObject and belong to its thread; the atomic pesagemAtiva is the switch that
 * the worker reads and the closing code turns off.
 */
#include "lines/PerifericosThreadLeitura.h"

#include "core/FormatSettings.h"
#include "core/StationError.h"
#include "db/Query.h"
#include "peripherals/ClienteSocket.h"
#include "peripherals/ConexoesPerifericos.h"
#include "peripherals/DataPacket.h"
#include "peripherals/DeteccaoPortaSerial.h"
#include "peripherals/PortaSerial.h"
#include "lines/AplipackClient.h"
#include "lines/HandOverFields.h"
#include "lines/LinhaChecks.h"
#include "lines/PeripheralEvents.h"
#include "lines/CriacaoThreadAbortada.h"
#include "lines/TorfresmaServer.h"
#include "ui/MessageBoxes.h"

#include <QTcpSocket>

#include <chrono>

namespace {

const QString mensagemSemBalancas = QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
const QString mensagemSemPortaSerial =
    QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.");
const QString mensagemFalhaAbertura = QStringLiteral("Não foi possível abrir a porta de comunicação \"");

// Code 0 means no framing character and gives an empty string, while 13 gives a one-character
// string holding a carriage return.
QString caractere(int codigo)
{
    return codigo == 0 ? QString() : QString(QChar(codigo));
}

} // namespace

// Keeps references to campos and parada, so both must outlive this object. No device is touched
// until VerificarPerifericos runs.
PerifericosThreadLeitura::PerifericosThreadLeitura(HandOverFields &campos, const PedidoParada &parada,
                                                   StationLog::Origem origem, QObject *parent)
    : QObject(parent)
    , campos_(campos)
    , parada_(parada)
    , origem_(std::move(origem))
    , eventos_(new PeripheralEvents(campos, this))
{
    connect(eventos_, &PeripheralEvents::textoBalancaCortado, this, [this](qint64 descartados) {
        StationLog::aviso(origem_, QStringLiteral("balança de rede: texto acima de %1 bytes; %2 bytes mais antigos"
                                                  " descartados (e dos textos longos seguidos)")
                                       .arg(HandOverFields::tamanhoMaximoTexto)
                                       .arg(descartados));
    });
}

// The connections are closed while the members are still alive; the QObject base deletes the child
// ports, sockets and framers afterwards.
PerifericosThreadLeitura::~PerifericosThreadLeitura()
{
    fechaConexoes();
}

// The branch taken decides which pointers are created; the others stay null, which is why
// fechaConexoes tests each one. An Aplipack or Torfresma line returns early, without reader or
// scale. For other lines the steps depend on each other: default scale, its settings, the
// connection list, then the configuration. When CriacaoThreadAbortada is thrown, the objects
// created so far are still children of this one and go with it.
void PerifericosThreadLeitura::VerificarPerifericos(const LinhaSelecionada &linha, QString &vEsteira)
{
    linha_ = linha;
    Query Q_LinhaProducao(QStringLiteral("Data_Base"), SqlLinhaProducao());
    Q_LinhaProducao.bindInteger(QStringLiteral("id_linha_producao"), linha.idLinhaProducao);
    Q_LinhaProducao.open();
    vHabilitado_UE = linha.habilitadoUE == 1;

    // This also changes the caller's variable. The host and port for "TODAS" then come from linha
    // and not from the query row.
    if (linha.descricao == QLatin1String("TODAS") && linha.aplipackParaTodas)
        vEsteira = QStringLiteral("Aplipack");

    if (vEsteira == QLatin1String("Aplipack")) {
        if (linha.descricao == QLatin1String("TODAS"))
            abreAplipack(linha.hostTodasAplipack, linha.portTodasAplipack);
        else
            abreAplipack(Q_LinhaProducao.field(QStringLiteral("host_automatizacao")).toString(),
                         Q_LinhaProducao.field(QStringLiteral("port_automatizacao")).toInt());
        return;
    }
    if (vEsteira == QLatin1String("Torfresma")) {
        abreTorfresma(Q_LinhaProducao.field(QStringLiteral("host_automatizacao")).toString(),
                      Q_LinhaProducao.field(QStringLiteral("port_automatizacao")).toInt());
        return;
    }

    ComPortLeitor = new PortaSerial(this);
    DataPacketLeitor = new DataPacket(this);
    // The framer is wired to its handler before any port is opened, so the first packet already
    // finds a receiver.
    conectaLeitor();

    Query Q_Balanca;
    PeripheralEvents::abreQ_Balanca(Q_Balanca, linha.codigoEmpresa, linha.nomeEstacao);
    // The query returns only an item marked PADRAO = 1, so a station whose items all lack that
    // mark stops here too.
    if (Q_Balanca.isEmpty()) {
        MessageBoxes::show({QStringLiteral(".:: Advertência ::."), mensagemSemBalancas, QMessageBox::Warning, QMessageBox::Ok});
        throw CriacaoThreadAbortada("a estação não tem balança parametrizada");
    }
    indiceBalanca_ = Q_Balanca.field(QStringLiteral("INDICE")).toInt();
    idParametroBalancaItem_ = Q_Balanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"));

    // This port is only a starting object: for a serial scale SetarConfiguracaoBalanca points
    // ComPortBalanca at an entry of the list instead.
    ComPortBalanca = new PortaSerial(this);
    DataPacketBalanca = new DataPacket(this);
    ssClientBalanca = new ClienteSocket(this);
    objBalanca = std::make_unique<TBalanca>();
    conectaBalanca();

    parametrizado = true;
    parametroPeriferico =
        CarregaParametrizacaoPeriferico(linha.codigoEmpresa, linha.nomeEstacao, idParametroBalancaItem_.toInt());
    if (parametroPeriferico.TerminalSemPortaSerial != 0) {
        MessageBoxes::show({QStringLiteral(".:: Advertência ::."), mensagemSemPortaSerial, QMessageBox::Warning, QMessageBox::Ok});
        throw CriacaoThreadAbortada("terminal sem porta serial");
    }

    // Must come before SetarConfiguracaoBalanca, whose serial path takes its port from this list
    // and raises an error when there is none.
    CriaListaBalanca();
    SetarConfiguracaoLeitor();
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        SetarConfiguracaoBalancaGenerica();
    // Weighing starts switched off, so LeituraGenerica returns empty text until
    // setPesagemAtiva(true) is called.
    pesagemAtiva = false;
    SetarConfiguracaoBalanca();
}

// A failed connection does not abort the set-up: it is logged and shown, and the client object
// stays in place. The StationError carries only "host:port", which the shared handler appends to
// the warning.
void PerifericosThreadLeitura::abreAplipack(const QString &host, int porta)
{
    ssClientAutomatizacao_ = new AplipackClient(campos_, origem_, this);
    try {
        // The range is checked before the narrowing to quint16, where 65537 would wrap round to
        // port 1.
        if (host.trimmed().isEmpty() || porta <= 0 || porta > 65535)
            throw StationError(QStringLiteral("%1:%2").arg(host).arg(porta));
        ssClientAutomatizacao_->conecta(host.trimmed(), quint16(porta));
    } catch (const std::exception &erro) {
        StationLog::aviso(origem_, QStringLiteral("Aplipack: conexão não aberta: %1").arg(QString::fromUtf8(erro.what())));
        MessageBoxes::advertencia(mensagemFalhaAbertura + QString::fromUtf8(erro.what()));
        return;
    }
    if (!VerificaConexaoSocket(ssClientAutomatizacao_->socket()))
        StationLog::aviso(origem_, QStringLiteral("Aplipack: sem conexão com %1").arg(EnderecoCliente(*ssClientAutomatizacao_->socket())));
}

// The host filter is set before listening starts, so the first connection already meets it. Port 0
// is accepted here, unlike in abreAplipack: listening on 0 lets the system pick a free port.
void PerifericosThreadLeitura::abreTorfresma(const QString &hostPermitido, int porta)
{
    ssServerAutomatizacao_ = new TorfresmaServer(campos_, origem_, this);
    try {
        if (porta < 0 || porta > 65535)
            throw StationError(QStringLiteral("%1").arg(porta));
        ssServerAutomatizacao_->setHostPermitido(hostPermitido);
        ssServerAutomatizacao_->abre(quint16(porta));
    } catch (const std::exception &erro) {
        StationLog::aviso(origem_, QStringLiteral("Torfresma: servidor não abriu na porta %1: %2")
                                       .arg(porta)
                                       .arg(QString::fromUtf8(erro.what())));
        MessageBoxes::advertencia(mensagemFalhaAbertura + QString::fromUtf8(erro.what()));
    }
}

void PerifericosThreadLeitura::conectaLeitor()
{
    eventos_->conectaDataPacketLeitor(DataPacketLeitor);
    registraDescartes(DataPacketLeitor, QStringLiteral("leitor"));
}

void PerifericosThreadLeitura::conectaBalanca()
{
    eventos_->conectaDataPacketBalanca(DataPacketBalanca);
    registraDescartes(DataPacketBalanca, QStringLiteral("balança"));
    eventos_->conectaClienteBalanca(ssClientBalanca);
}

// The device name is copied into the lambda because the signal fires after this call has returned.
void PerifericosThreadLeitura::registraDescartes(DataPacket *pacote, const QString &dispositivo)
{
    connect(pacote, &DataPacket::OnPacoteDescartado, this, [this, dispositivo] {
        StationLog::aviso(origem_, QStringLiteral("%1: pacote acima de %2 bytes descartado")
                                       .arg(dispositivo)
                                       .arg(PacketFramer::tamanhoMaximoPacote));
    });
}

// Builds the list once; a later call returns at once and creates no duplicates. The vector holds
// plain pointers, because the ports and sockets are owned by this object as their parent.
void PerifericosThreadLeitura::CriaListaBalanca()
{
    if (FListaDeBalanca)
        return;
    FListaDeBalanca = std::make_unique<std::vector<QObject *>>();
    Query Q_ListaBalanca;
    PeripheralEvents::abreQ_ListaBalanca(Q_ListaBalanca, linha_.codigoEmpresa, linha_.nomeEstacao);
    // Entries are appended in query order, since indiceBalanca_ is used as a position in this
    // list.
    for (Q_ListaBalanca.first(); !Q_ListaBalanca.eof(); Q_ListaBalanca.next()) {
        // Each listed item's own settings are read into a copy: the station keeps its default item's.
        const TParametrizacaoPeriferico item = CarregaParametrizacaoPeriferico(
            linha_.codigoEmpresa, linha_.nomeEstacao,
            Q_ListaBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).toInt());
        if (item.balancaComunicacao == QLatin1String("S"))
            FListaDeBalanca->push_back(new PortaSerial(this));
        else if (item.balancaComunicacao == QLatin1String("I"))
            FListaDeBalanca->push_back(new ClienteSocket(this));
    }
}

// Valid positions run from 0 to size - 1: with two entries, 1 returns the second one and 2 raises
// the error, as does a list that was not created yet.
QObject *PerifericosThreadLeitura::ItemListaBalanca(int indice) const
{
    if (!FListaDeBalanca || indice < 0 || std::size_t(indice) >= FListaDeBalanca->size())
        throw StationError(QStringLiteral("List index out of bounds (%1)").arg(indice));
    return FListaDeBalanca->at(std::size_t(indice));
}

// A port that does not open leaves only a log line, and the set-up goes on without the reader.
void PerifericosThreadLeitura::SetarConfiguracaoLeitor()
{
    if (!ConfiguraPortaLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico))
        StationLog::aviso(origem_, QStringLiteral("leitor: a porta \"%1\" não foi aberta").arg(NomePorta(*ComPortLeitor)));
}

// Copies the string layout from the loaded settings into objBalanca, which processarString then
// works with. Both objBalanca and parametroPeriferico must be filled before the call.
void PerifericosThreadLeitura::SetarConfiguracaoBalancaGenerica()
{
    TParametrizacaoPeriferico &p = parametroPeriferico;
    objBalanca->setPosicaoCaracterEstabilizacao(qint16(p.PosicoesInicioEstab));
    objBalanca->setCaracterPesoEstavel(p.CaracterEstab);
    objBalanca->setPosicaoInicioPeso(qint16(p.PosicoesInicioPeso));
    objBalanca->setTamanhoPeso(qint16(p.TamanhoString));
    objBalanca->setCasasDecimaisPeso(qint16(p.NumeroDecimais));
    objBalanca->setUtilizaEstabilizacaoBalanca(qint16(p.UtilizaEstabilizacaoBalanca));
    objBalanca->setQuantidadeVerificacoesPeso(qint16(p.QuantidadeVerificacaoPeso));
    objBalanca->setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
    objBalanca->setTamanhoBuffer(qint16(p.TamanhoBuffer));
    objBalanca->setCaracterInicioString(p.CaracterInicio);
}

// Connects the scale by the kind in balancaComunicacao and closes the connection of the other
// kind. A value other than "S" or "I" changes nothing.
void PerifericosThreadLeitura::SetarConfiguracaoBalanca()
{
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S")) {
        FechaConexao(ssClientBalanca);
        // From here on ComPortBalanca is the list's object, so fechaConexoes and
        // limpaBuffersEntrada act on the port really in use. The cast gives null when the entry is
        // a network socket, hence the null tests below.
        ComPortBalanca = ItemListaBalanca(indiceBalanca_);
        auto *porta = qobject_cast<QSerialPort *>(ComPortBalanca);
        // The framer stays off the port while the detection listens on it: it would take every
        // byte the detection is waiting for. It is attached to the port the detection left open.
        DataPacketBalanca->setComPort(nullptr);
        DataPacketBalanca->setStartString(caractere(parametroPeriferico.CaracterInicio));
        DataPacketBalanca->setStopString(caractere(parametroPeriferico.CaracterFim));
        // On a repeated call the port may still be open from the last one; it is closed so that
        // the configuration starts from a closed port.
        if (porta && porta->isOpen())
            porta->close();
        ConfiguraPortaBalanca(ComPortBalanca, parametroPeriferico);
        parametroPeriferico.id_parametro_balanca_item = Variant(idParametroBalancaItem_.toDouble());
        if (porta)
            DetectaPortaSerialBalanca(parametroPeriferico, porta);
        DataPacketBalanca->setComPort(porta);
        if (!porta || !porta->isOpen())
            StationLog::aviso(origem_, QStringLiteral("balança: a porta \"%1\" não foi aberta")
                                           .arg(porta ? NomePorta(*porta) : parametroPeriferico.PortaComunicacao));
    } else if (parametroPeriferico.balancaComunicacao == QLatin1String("I")) {
        // A network scale that is already connected is left alone, so calling this again does not
        // interrupt its stream.
        if (ssClientBalanca->state() == QAbstractSocket::ConnectedState)
            return;
        FechaConexao(ComPortBalanca);
        ConfiguraPortaBalanca(ssClientBalanca, parametroPeriferico);
        if (!VerificaConexaoSocket(ssClientBalanca))
            StationLog::aviso(origem_, QStringLiteral("balança de rede: sem conexão com %1").arg(EnderecoCliente(*ssClientBalanca)));
    }
}

// An exception from the scale object ends in a message box and an empty result, so the caller sees
// the same value as when weighing is off.
QString PerifericosThreadLeitura::LeituraGenerica(const QString &vString)
{
    if (!pesagemAtiva || !objBalanca)
        return {};
    try {
        // The predicate is never true, so this is a plain pause: a TempoEspera of 300 waits 0.3
        // seconds unless the stop request ends it sooner.
        if (parametroPeriferico.TempoEspera > 0)
            campos_.waitUntil([] { return false; }, std::chrono::milliseconds(parametroPeriferico.TempoEspera), &parada_);
        objBalanca->processarString(Variant(vString));
        return FormatSettings::current().formatNumber(objBalanca->Peso());
    } catch (const std::exception &erro) {
        MessageBoxes::show({QStringLiteral("Erro"),
                            QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + QString::fromUtf8(erro.what()),
                            QMessageBox::Critical, QMessageBox::Ok});
        return {};
    }
}

// Unlike LeituraGenerica this ignores pesagemAtiva, so chunks are still assembled while weighing
// is off.
QString PerifericosThreadLeitura::StringBalancaRede(const QString &bloco)
{
    if (!objBalanca)
        return {};
    objBalanca->setUltimaLeituraBalanca(DateTime::now());
    QString stringBalanca;
    objBalanca->geraStringLeitura(bloco, stringBalanca);
    return stringBalanca;
}

// A serial port may be used only on its own thread, so the work is posted to this object's event
// loop and the buffers may still hold data when the call returns. The pointers are read when the
// lambda runs; a null pointer, a network scale or a closed port is skipped.
void PerifericosThreadLeitura::limpaBuffersEntrada()
{
    QMetaObject::invokeMethod(this, [this] {
        for (QObject *conexao : {static_cast<QObject *>(ComPortLeitor), ComPortBalanca})
            if (auto *porta = qobject_cast<QSerialPort *>(conexao); porta && porta->isOpen())
                porta->clear(QSerialPort::Input);
    }, Qt::QueuedConnection);
}

// Weighing goes off first, so a reading that starts during the closing returns empty text. The
// pointers are kept, so a second call, such as the destructor's, goes over the same objects again.
void PerifericosThreadLeitura::fechaConexoes()
{
    pesagemAtiva = false;
    if (ComPortLeitor)
        FechaConexao(ComPortLeitor);
    if (ComPortBalanca)
        FechaConexao(ComPortBalanca);
    if (ssClientBalanca)
        FechaConexao(ssClientBalanca);
    if (ssClientAutomatizacao_)
        ssClientAutomatizacao_->fecha();
    if (ssServerAutomatizacao_)
        ssServerAutomatizacao_->fecha();
}

bool PerifericosThreadLeitura::enviaTorfresma(const QByteArray &bytes, quint64 versao)
{
    return ssServerAutomatizacao_ && ssServerAutomatizacao_->envia(bytes, versao);
}
