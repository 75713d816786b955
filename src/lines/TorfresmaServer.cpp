/*
 * Listens for the line controller, passes its text to the hand-over field and sends the station's
 * replies back on the right connection. A new socket is checked against the permitted host,
 * waiting first if that host name is still being resolved, and is then admitted or refused. Each
 * text stored gets a version number, and remessas_ remembers which socket brought which versions
 * so that envia can find the sender. A text over the limit is cut, and that socket's further input
 * is dropped until a reply has been written to it.
 */
#include "lines/TorfresmaServer.h"

#include "core/Encoding.h"
#include "core/StationError.h"
#include "lines/HandOverFields.h"

#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// What a connection may hold unread: a reading is short, and a flood waits in the network.
constexpr qint64 tamanhoBufferLeitura = 64 * 1024;
// How many runs of versions are remembered for the replies.
constexpr qsizetype remessasLembradas = 32;

QString enderecoDe(const QTcpSocket &cliente)
{
    return QStringLiteral("%1:%2").arg(cliente.peerAddress().toString()).arg(cliente.peerPort());
}

} // namespace

TorfresmaServer::TorfresmaServer(HandOverFields &campos, StationLog::Origem origem, QObject *parent)
    : QObject(parent)
    , campos_(campos)
    , origem_(std::move(origem))
    , servidor_(new QTcpServer(this))
{
    connect(servidor_, &QTcpServer::newConnection, this, &TorfresmaServer::novaConexao);
}

TorfresmaServer::~TorfresmaServer()
{
    fecha();
}

// An empty host lets every peer in, a literal address is stored at once, and a name starts an
// asynchronous lookup. The earlier lookup is cancelled first, so its answer cannot fill the list
// for the new host.
void TorfresmaServer::setHostPermitido(const QString &host)
{
    abortaResolucao();
    hostPermitido_ = host.trimmed();
    enderecosPermitidos_.clear();
    if (hostPermitido_.isEmpty())
        return;
    const QHostAddress endereco(hostPermitido_);
    if (!endereco.isNull()) {
        enderecosPermitidos_ << endereco;
        return;
    }
    idResolucao_ = QHostInfo::lookupHost(hostPermitido_, this, &TorfresmaServer::hostResolvido);
}

void TorfresmaServer::hostResolvido(const QHostInfo &info)
{
    // An answer that belongs to a replaced or cancelled lookup carries another id and is ignored.
    if (info.lookupId() != idResolucao_)
        return;
    idResolucao_ = -1;
    enderecosPermitidos_ = info.addresses();
    if (enderecosPermitidos_.isEmpty())
        StationLog::aviso(origem_, QStringLiteral("Torfresma: o host do controlador \"%1\" não foi resolvido (%2); "
                                                  "nenhuma conexão será aceita")
                                       .arg(hostPermitido_, info.errorString()));
    // The waiting list is emptied before the decisions, and each socket is decided once. A
    // QPointer that has become null means the socket was destroyed in the meantime.
    const QList<QPointer<QTcpSocket>> aguardando = std::exchange(aguardandoResolucao_, {});
    for (const QPointer<QTcpSocket> &cliente : aguardando)
        if (cliente)
            decide(cliente);
}

void TorfresmaServer::abortaResolucao()
{
    if (idResolucao_ >= 0)
        QHostInfo::abortHostLookup(idResolucao_);
    idResolucao_ = -1;
}

// Raises the socket's error text when the port cannot be opened, for instance because it is
// already in use.
void TorfresmaServer::abre(quint16 porta)
{
    if (!servidor_->listen(QHostAddress::Any, porta))
        throw StationError(servidor_->errorString());
    StationLog::info(origem_, QStringLiteral("Torfresma: servidor aguardando o controlador na porta %1%2")
                                  .arg(servidor_->serverPort())
                                  .arg(hostPermitido_.isEmpty() ? QString()
                                                                : QStringLiteral(" (somente de %1)").arg(hostPermitido_)));
}

void TorfresmaServer::fecha()
{
    abortaResolucao();
    const bool estavaAtivo = servidor_->isListening() || !clientes_.isEmpty();
    servidor_->close();
    // Works on a copy that also takes in the sockets still waiting for the lookup, because
    // fechaCliente removes entries from clientes_ during the loop.
    const QList<QPointer<QTcpSocket>> clientes = clientes_ + std::exchange(aguardandoResolucao_, {});
    for (const QPointer<QTcpSocket> &cliente : clientes)
        if (cliente)
            fechaCliente(cliente);
    clientes_.clear();
    remessas_.clear();
    excedendo_.clear();
    if (estavaAtivo)
        StationLog::info(origem_, QStringLiteral("Torfresma: servidor fechado"));
}

bool TorfresmaServer::isActive() const
{
    return servidor_->isListening();
}

quint16 TorfresmaServer::porta() const
{
    return servidor_->serverPort();
}

// With a host set but no address resolved, the loop finds nothing and every peer is refused. The
// tolerant comparison treats an IPv4 address and its IPv6-mapped form as equal, which matters
// because the server listens on both protocols.
bool TorfresmaServer::peerPermitido(const QHostAddress &peer) const
{
    if (hostPermitido_.isEmpty())
        return true;
    for (const QHostAddress &permitido : enderecosPermitidos_)
        if (peer.isEqual(permitido, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void TorfresmaServer::novaConexao()
{
    while (QTcpSocket *cliente = servidor_->nextPendingConnection()) {
        // Pending sockets are children of the QTcpServer; the new parent ties their lifetime to
        // this object instead.
        cliente->setParent(this);
        cliente->setReadBufferSize(tamanhoBufferLeitura);
        if (!resolvendoHost()) {
            decide(cliente);
        } else if (aguardandoResolucao_.size() >= maximoConexoes) {
            recusaPorLimite(cliente);
        } else {
            aguardandoResolucao_ << cliente;   // what it sends meanwhile stays in its buffer
        }
    }
}

void TorfresmaServer::decide(QTcpSocket *cliente)
{
    const QString peer = enderecoDe(*cliente);
    if (!peerPermitido(cliente->peerAddress())) {
        StationLog::aviso(origem_, QStringLiteral("Torfresma: conexão de %1 recusada (controlador esperado: %2)")
                                       .arg(peer, hostPermitido_));
        cliente->abort();
        cliente->deleteLater();
        return;
    }
    // A controller that connects again left its older connection behind, perhaps half open.
    clientes_.removeAll(nullptr);
    // A copy again, since fechaCliente changes clientes_ while the loop runs.
    const QList<QPointer<QTcpSocket>> abertos = clientes_;
    for (const QPointer<QTcpSocket> &anterior : abertos) {
        if (!anterior->peerAddress().isEqual(cliente->peerAddress(), QHostAddress::TolerantConversion))
            continue;
        StationLog::aviso(origem_, QStringLiteral("Torfresma: conexão anterior de %1 substituída pela nova (%2)")
                                       .arg(enderecoDe(*anterior), peer));
        fechaCliente(anterior);
    }
    // Counted after the older connection of the same peer is gone, so a controller that reconnects
    // is not refused because of its own leftover.
    if (clientes_.size() >= maximoConexoes) {
        recusaPorLimite(cliente);
        return;
    }
    admite(cliente, peer);
}

void TorfresmaServer::recusaPorLimite(QTcpSocket *cliente)
{
    // One line for a run of refusals, not one per attempt.
    if (recusadasPorLimite_++ == 0)
        StationLog::aviso(origem_, QStringLiteral("Torfresma: conexão de %1 recusada: já há %2 conexões abertas"
                                                  " (as próximas recusas são contadas)")
                                       .arg(enderecoDe(*cliente))
                                       .arg(maximoConexoes));
    cliente->abort();
    cliente->deleteLater();
}

void TorfresmaServer::admite(QTcpSocket *cliente, const QString &peer)
{
    // The first refusal was logged when it happened, so the total is worth a line only from two
    // on: after five refusals, the next admission reports 5 and the count restarts.
    if (recusadasPorLimite_ > 1)
        StationLog::aviso(origem_, QStringLiteral("Torfresma: %1 conexões recusadas pelo limite de conexões abertas")
                                       .arg(recusadasPorLimite_));
    recusadasPorLimite_ = 0;
    // Replies are short and answer one box each: no waiting to gather them.
    cliente->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    clientes_ << cliente;
    connect(cliente, &QTcpSocket::readyRead, this, [this, cliente] { ssServerAutomatizacaoClientRead(cliente); });
    connect(cliente, &QTcpSocket::errorOccurred, this, [this, cliente] { ssServerAutomatizacaoClientError(cliente); });
    connect(cliente, &QTcpSocket::disconnected, this, [this, cliente] { desconectado(cliente); });
    StationLog::info(origem_, QStringLiteral("Torfresma: controlador conectado de %1").arg(peer));
    // Data that arrived while the socket waited raised readyRead before the handler was connected,
    // so it has to be read here.
    if (cliente->bytesAvailable() > 0)
        ssServerAutomatizacaoClientRead(cliente);
    // The same holds for a connection lost during the wait: its disconnected signal has passed
    // already. This comes after the read, so the text it left is still taken.
    if (cliente->state() != QAbstractSocket::ConnectedState)
        desconectado(cliente);
}

void TorfresmaServer::ssServerAutomatizacaoClientRead(QTcpSocket *cliente)
{
    // The controller waits for the reply before its next text: what it sends after a text that
    // was cut, until the station answers it, is the rest of that text.
    if (excedendo_.contains(cliente)) {
        cliente->skip(cliente->bytesAvailable());
        return;
    }
    // The beginning of an over-long text is kept, unlike the network scale, where the newest part
    // counts. Whatever remains available after this read is the excess.
    const QByteArray bytes = cliente->read(HandOverFields::tamanhoMaximoTexto);
    if (bytes.isEmpty())
        return;
    if (const qint64 excesso = cliente->bytesAvailable(); excesso > 0) {
        cliente->skip(excesso);
        excedendo_ << cliente;
        StationLog::aviso(origem_, QStringLiteral("Torfresma: texto do controlador (%1) acima de %2 bytes: guardado até"
                                                  " o limite, o restante até a resposta da estação é descartado")
                                       .arg(enderecoDe(*cliente))
                                       .arg(HandOverFields::tamanhoMaximoTexto));
    }
    // The version returned by set() is what a later envia must name to reach this socket.
    registraRemessa(campos_.set(HandOverFields::RetornossServerAutomatizacao, fromWindows1252(bytes)), cliente);
}

// Consecutive versions from one socket share an entry: 5, 6 and 7 become the run 5 to 7, while a
// following 9 or another socket opens a new one. Beyond 32 runs the oldest is forgotten, and a
// reply to its versions then fails.
void TorfresmaServer::registraRemessa(quint64 versao, QTcpSocket *cliente)
{
    if (!remessas_.isEmpty() && remessas_.last().cliente == cliente && remessas_.last().ultima + 1 == versao) {
        remessas_.last().ultima = versao;
        return;
    }
    remessas_.append({versao, versao, cliente});
    if (remessas_.size() > remessasLembradas)
        remessas_.removeFirst();
}

// Searches from the newest run, where the text being answered most likely is; an unknown version
// gives null.
QTcpSocket *TorfresmaServer::remetente(quint64 versao) const
{
    for (auto remessa = remessas_.crbegin(); remessa != remessas_.crend(); ++remessa)
        if (remessa->primeira <= versao && versao <= remessa->ultima)
            return remessa->cliente;
    return nullptr;
}

void TorfresmaServer::ssServerAutomatizacaoClientError(QTcpSocket *cliente)
{
    // Handled here: nothing is raised or shown; a lost connection is reported by desconectado().
    if (cliente->error() != QAbstractSocket::RemoteHostClosedError)
        StationLog::aviso(origem_, QStringLiteral("Torfresma: erro na conexão do controlador: %1").arg(cliente->errorString()));
}

void TorfresmaServer::desconectado(QTcpSocket *cliente)
{
    clientes_.removeAll(cliente);
    excedendo_.removeAll(cliente);
    StationLog::aviso(origem_, QStringLiteral("Torfresma: controlador desconectado (%1)")
                                   .arg(cliente->peerAddress().toString()));
    // Deletion is deferred because this can run inside a signal of the same socket.
    cliente->deleteLater();
}

void TorfresmaServer::fechaCliente(QTcpSocket *cliente)
{
    clientes_.removeAll(cliente);
    excedendo_.removeAll(cliente);
    // The signals are cut before abort(), which would otherwise emit disconnected and run
    // desconectado() for a socket closed on purpose.
    cliente->disconnect(this);
    cliente->abort();
    cliente->deleteLater();
}

// True means that the socket took all the bytes, not that the controller has received them. The
// reply goes only to the connection that brought the text, so after a reconnection a reply to an
// older version returns false.
bool TorfresmaServer::envia(const QByteArray &bytes, quint64 versao)
{
    QTcpSocket *cliente = remetente(versao);
    if (!cliente || cliente->state() != QAbstractSocket::ConnectedState)
        return false;
    if (cliente->write(bytes) != bytes.size())
        return false;
    cliente->flush();
    // Reached only after a complete write; when sending fails, input after a cut text goes on
    // being dropped.
    excedendo_.removeAll(cliente);   // the controller's next text is a new one
    return true;
}
