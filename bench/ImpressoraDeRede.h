/*
 * Accepts connections and discards their bytes, driven by the event loop of the thread that
 * created it, which must therefore keep running.
 */
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A label printer on loopback that takes whatever it is sent.
class ImpressoraDeRede {
public:
    ImpressoraDeRede()
    {
        // Port 0 lets the system choose a free port, which porta() then reports.
        servidor_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *conexao = servidor_.nextPendingConnection()) {
                QObject::connect(conexao, &QTcpSocket::readyRead, conexao, [conexao] { conexao->readAll(); });
                QObject::connect(conexao, &QTcpSocket::disconnected, conexao, &QObject::deleteLater);
            }
        });
    }
    quint16 porta() const { return servidor_.serverPort(); }

private:
    QTcpServer servidor_;
};
