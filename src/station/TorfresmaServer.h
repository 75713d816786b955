#pragma once

#include "station/StationLog.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class HandOverFields;
class QHostInfo;
class QTcpServer;
class QTcpSocket;

// The station's server socket on a Torfresma line (ssServerAutomatizacao). The line controller
// connects to it; every text received on a connection replaces the Torfresma hand-over field,
// untrimmed. Replies go to the first open connection. When the line names its controller's host,
// connections from any other peer are refused; a host name is resolved in the background, and a
// connection that arrives meanwhile is decided once the name is resolved. Socket errors are
// swallowed (and logged). Lives on the user-interface thread.
class TorfresmaServer : public QObject {
    Q_OBJECT
public:
    TorfresmaServer(HandOverFields &campos, StationLog::Origem origem, QObject *parent = nullptr);
    ~TorfresmaServer() override;

    // Only this host may connect (a name or an address); empty: any peer. Returns at once; a
    // name is resolved without blocking the window. A name that cannot be resolved admits nobody.
    void setHostPermitido(const QString &host);
    // The host name is still being resolved.
    bool resolvendoHost() const { return idResolucao_ >= 0; }

    // Listens on every local address; raises StationError with the platform's text on failure.
    void abre(quint16 porta);
    void fecha();
    bool isActive() const;
    quint16 porta() const;
    int conexoes() const { return int(clientes_.size()); }

    // Sends the bytes to the first client connection; false when there is none or the write failed.
    bool envia(const QByteArray &bytes);

private:
    void novaConexao();
    void hostResolvido(const QHostInfo &info);
    void abortaResolucao();
    void decide(QTcpSocket *cliente);
    void admite(QTcpSocket *cliente, const QString &peer);
    bool peerPermitido(const QHostAddress &peer) const;
    void ssServerAutomatizacaoClientRead(QTcpSocket *cliente);
    void ssServerAutomatizacaoClientError(QTcpSocket *cliente);
    void desconectado(QTcpSocket *cliente);

    HandOverFields &campos_;
    StationLog::Origem origem_;
    QTcpServer *servidor_;
    QList<QPointer<QTcpSocket>> clientes_;
    QString hostPermitido_;
    QList<QHostAddress> enderecosPermitidos_;
    int idResolucao_ = -1;                         // the lookup in progress, -1 when none
    QList<QPointer<QTcpSocket>> aguardandoResolucao_;   // connections waiting for it
};
