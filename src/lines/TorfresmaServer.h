#pragma once

#include "production/StationLog.h"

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
// untrimmed. A text longer than the field is cut to it, with one log line, and whatever the
// connection sends until the station replies on it is dropped as the rest of that text. A reply
// goes to the connection the box's text came on. When the line names
// its controller's host, connections from any other peer are refused; a host name is resolved in
// the background, and a connection that arrives meanwhile is decided once the name is resolved.
// One connection per peer address: a controller that reconnects (after a power loss its old
// connection stays half open) replaces its older connection; beyond maximoConexoes connections
// a new one is refused at once. Socket errors are swallowed (and logged). Lives on the
// user-interface thread.
class TorfresmaServer : public QObject {
    Q_OBJECT
public:
    // Connections held at once, from different peers (or waiting for the host name).
    static constexpr int maximoConexoes = 4;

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

    // Sends the bytes on the connection whose text became that version of the hand-over field;
    // false when that connection is gone or the write failed.
    bool envia(const QByteArray &bytes, quint64 versao);

private:
    void novaConexao();
    void hostResolvido(const QHostInfo &info);
    void abortaResolucao();
    void decide(QTcpSocket *cliente);
    void recusaPorLimite(QTcpSocket *cliente);
    void admite(QTcpSocket *cliente, const QString &peer);
    bool peerPermitido(const QHostAddress &peer) const;
    void ssServerAutomatizacaoClientRead(QTcpSocket *cliente);
    void ssServerAutomatizacaoClientError(QTcpSocket *cliente);
    void desconectado(QTcpSocket *cliente);
    void fechaCliente(QTcpSocket *cliente);
    void registraRemessa(quint64 versao, QTcpSocket *cliente);
    QTcpSocket *remetente(quint64 versao) const;

    HandOverFields &campos_;
    StationLog::Origem origem_;
    QTcpServer *servidor_;
    QList<QPointer<QTcpSocket>> clientes_;
    QString hostPermitido_;
    QList<QHostAddress> enderecosPermitidos_;
    int idResolucao_ = -1;                         // the lookup in progress, -1 when none
    QList<QPointer<QTcpSocket>> aguardandoResolucao_;   // connections waiting for it
    // Which connection set which versions of the hand-over field, newest last: one entry per run
    // of consecutive versions from one connection.
    struct Remessa {
        quint64 primeira = 0;
        quint64 ultima = 0;
        QPointer<QTcpSocket> cliente;
    };
    QList<Remessa> remessas_;
    QList<QTcpSocket *> excedendo_;   // connections whose text was cut and not answered yet
    int recusadasPorLimite_ = 0;      // refused since the last admitted connection
};
