/*
 * Accepts the Torfresma controller's connections, puts what they send into a hand-over field and
 * writes replies back. A new connection is either judged at once by its peer address or parked
 * while the permitted host's name is being looked up; hostResolvido() then judges the parked ones.
 * Only admitted sockets have their signals connected and can receive replies. setHostPermitido()
 * belongs before abre(), because with no host set every peer is accepted.
 */
#include "station/TorfresmaServer.h"

#include "core/Encoding.h"
#include "core/StationError.h"
#include "station/HandOverFields.h"

#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>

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
    // Closing here, while the members still exist, detaches the client sockets before the QObject
    // base deletes them as children.
    fecha();
}

void TorfresmaServer::setHostPermitido(const QString &host)
{
    // The earlier lookup is dropped and the address list emptied before the new host is examined,
    // so no address of the former host is accepted meanwhile. Clients already admitted are not
    // judged again.
    abortaResolucao();
    hostPermitido_ = host.trimmed();
    enderecosPermitidos_.clear();
    if (hostPermitido_.isEmpty())
        return;
    const QHostAddress endereco(hostPermitido_);
    // A literal address needs no lookup and is in force at once.
    if (!endereco.isNull()) {
        enderecosPermitidos_ << endereco;
        return;
    }
    idResolucao_ = QHostInfo::lookupHost(hostPermitido_, this, &TorfresmaServer::hostResolvido);
}

void TorfresmaServer::hostResolvido(const QHostInfo &info)
{
    // Ignores the result of a lookup that was replaced: if 7 was abandoned and 8 is in progress,
    // an answer for 7 changes nothing.
    if (info.lookupId() != idResolucao_)
        return;
    idResolucao_ = -1;
    enderecosPermitidos_ = info.addresses();
    // With a host set and no addresses, peerPermitido() finds no match, so the parked connections
    // below are refused as well.
    if (enderecosPermitidos_.isEmpty())
        StationLog::aviso(origem_, QStringLiteral("Torfresma: o host do controlador \"%1\" não foi resolvido (%2); "
                                                  "nenhuma conexão será aceita")
                                       .arg(hostPermitido_, info.errorString()));
    // The list is emptied before the loop, so nothing done by decide() can alter the list being
    // walked. The QPointer test skips sockets destroyed while waiting.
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

void TorfresmaServer::abre(quint16 porta)
{
    if (!servidor_->listen(QHostAddress::Any, porta))
        throw StationError(servidor_->errorString());
    // The port is read back from the server because a request for port 0 lets the system choose
    // one.
    StationLog::info(origem_, QStringLiteral("Torfresma: servidor aguardando o controlador na porta %1%2")
                                  .arg(servidor_->serverPort())
                                  .arg(hostPermitido_.isEmpty() ? QString()
                                                                : QStringLiteral(" (somente de %1)").arg(hostPermitido_)));
}

void TorfresmaServer::fecha()
{
    abortaResolucao();
    // Taken before anything is closed. A repeated call, such as the destructor's after an explicit
    // fecha(), finds nothing active and logs nothing.
    const bool estavaAtivo = servidor_->isListening() || !clientes_.isEmpty();
    servidor_->close();
    const QList<QPointer<QTcpSocket>> clientes = std::exchange(clientes_, {}) + std::exchange(aguardandoResolucao_, {});
    for (const QPointer<QTcpSocket> &cliente : clientes) {
        if (!cliente)
            continue;
        // Must precede abort(), which emits disconnected(): desconectado() would otherwise run and
        // log each client as lost.
        cliente->disconnect(this);
        cliente->abort();
        cliente->deleteLater();
    }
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

bool TorfresmaServer::peerPermitido(const QHostAddress &peer) const
{
    if (hostPermitido_.isEmpty())
        return true;
    // The tolerant comparison treats an IPv4 address and its IPv6-mapped form as equal; a socket
    // listening on both protocols can report an IPv4 peer in the mapped form.
    for (const QHostAddress &permitido : enderecosPermitidos_)
        if (peer.isEqual(permitido, QHostAddress::TolerantConversion))
            return true;
    return false;
}

void TorfresmaServer::novaConexao()
{
    // One newConnection signal may stand for several pending connections, so the queue is emptied
    // each time.
    while (QTcpSocket *cliente = servidor_->nextPendingConnection()) {
        cliente->setParent(this);
        if (resolvendoHost())
            aguardandoResolucao_ << cliente;   // what it sends meanwhile stays in its buffer
        else
            decide(cliente);
    }
}

void TorfresmaServer::decide(QTcpSocket *cliente)
{
    const QString peer = QStringLiteral("%1:%2").arg(cliente->peerAddress().toString()).arg(cliente->peerPort());
    if (!peerPermitido(cliente->peerAddress())) {
        StationLog::aviso(origem_, QStringLiteral("Torfresma: conexão de %1 recusada (controlador esperado: %2)")
                                       .arg(peer, hostPermitido_));
        // None of this object's slots are connected to the socket yet, so aborting it triggers no
        // disconnect message.
        cliente->abort();
        cliente->deleteLater();
        return;
    }
    admite(cliente, peer);
}

void TorfresmaServer::admite(QTcpSocket *cliente, const QString &peer)
{
    // Replies are short and answer one box each: no waiting to gather them.
    cliente->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    clientes_ << cliente;
    connect(cliente, &QTcpSocket::readyRead, this, [this, cliente] { ssServerAutomatizacaoClientRead(cliente); });
    connect(cliente, &QTcpSocket::errorOccurred, this, [this, cliente] { ssServerAutomatizacaoClientError(cliente); });
    connect(cliente, &QTcpSocket::disconnected, this, [this, cliente] { desconectado(cliente); });
    StationLog::info(origem_, QStringLiteral("Torfresma: controlador conectado de %1").arg(peer));
    // Bytes that arrived while the socket was parked raised readyRead before the connection above
    // existed, so they are fetched by hand.
    if (cliente->bytesAvailable() > 0)
        ssServerAutomatizacaoClientRead(cliente);
    // The same holds for a peer that closed while waiting: its text is handed over first, then the
    // socket is removed.
    if (cliente->state() != QAbstractSocket::ConnectedState)
        desconectado(cliente);
}

void TorfresmaServer::ssServerAutomatizacaoClientRead(QTcpSocket *cliente)
{
    const QByteArray bytes = cliente->readAll();
    // An empty read must not overwrite a text still waiting in the field.
    if (!bytes.isEmpty())
        campos_.set(HandOverFields::RetornossServerAutomatizacao, fromWindows1252(bytes));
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
    StationLog::aviso(origem_, QStringLiteral("Torfresma: controlador desconectado (%1)")
                                   .arg(cliente->peerAddress().toString()));
    // Deletion is deferred because this can run inside a signal of the same socket.
    cliente->deleteLater();
}

bool TorfresmaServer::envia(const QByteArray &bytes)
{
    // Entries whose socket was destroyed have become null; removing them lets the loop dereference
    // each remaining one.
    clientes_.removeAll(nullptr);
    for (const QPointer<QTcpSocket> &cliente : std::as_const(clientes_)) {
        if (cliente->state() != QAbstractSocket::ConnectedState)
            continue;
        // A short or failed write ends the search: the reply is not tried on another connection.
        if (cliente->write(bytes) != bytes.size())
            return false;
        // Pushes the bytes out now instead of at the next event loop pass. True means the socket
        // took them, not that the controller has read them.
        cliente->flush();
        return true;
    }
    return false;
}
