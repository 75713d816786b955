#pragma once

#include <QHostAddress>
#include <QTcpServer>

// A loopback port that no one listens on at the moment of the call.
inline quint16 portaLivre()
{
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost, 0);
    return servidor.serverPort();
}
