#pragma once

#include "lines/HandOverFields.h"
#include "station/TF_ProducaoAutomatizada.h"
#include "support/EsperaCondicao.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

// The Torfresma line controller: connects to the station and sends readings.
class ControladorTorfresma {
public:
    explicit ControladorTorfresma(TF_ProducaoAutomatizada &janela, quint16 porta) : janela_(janela)
    {
        socket_.connectToHost(QHostAddress::LocalHost, porta);
    }
    bool conectado() { return esperaCondicao([this] { return socket_.state() == QAbstractSocket::ConnectedState; }); }
    // Sends a text once the station waits for the next box, and waits until the station's server
    // has received it.
    bool envia(const QString &texto)
    {
        if (!esperaCondicao([this] { return janela_.handOver().emEspera(HandOverFields::RetornossServerAutomatizacao); }))
            return false;
        const quint64 antes = janela_.handOver().version(HandOverFields::RetornossServerAutomatizacao);
        socket_.write(texto.toLatin1());
        socket_.flush();
        return esperaCondicao(
            [&] { return janela_.handOver().version(HandOverFields::RetornossServerAutomatizacao) != antes; });
    }
    QByteArray resposta()
    {
        esperaCondicao([this] { return socket_.bytesAvailable() > 0; });
        return socket_.readAll();
    }
    // Waits until the station's replies reach the given number of bytes and returns them.
    QByteArray respostas(qsizetype bytes)
    {
        QByteArray recebido;
        esperaCondicao([&] {
            recebido += socket_.readAll();
            return recebido.size() >= bytes;
        });
        return recebido;
    }
    QTcpSocket &socket() { return socket_; }

private:
    TF_ProducaoAutomatizada &janela_;
    QTcpSocket socket_;
};
