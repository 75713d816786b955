/*
 * Tests a port with a short-lived blocking connection; numbers outside 1 to 65535 fail without
 * one.
 */
#include "lines/PortIsOpen.h"

#include <QTcpSocket>

bool PortIsOpen(int port, const QString &address)
{
    if (port <= 0 || port > 65535)
        return false;
    QTcpSocket client;
    client.connectToHost(address, quint16(port));
    const bool aberta = client.waitForConnected(200);
    client.abort();
    return aberta;
}
