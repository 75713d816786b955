/*
 * Builds the host:port text for reports, preferring a ClienteSocket's stored address because Qt
 * clears peer details on disconnection.
 */
#include "peripherals/ClienteSocket.h"

QString EnderecoCliente(const QTcpSocket &cliente)
{
    if (auto *c = qobject_cast<const ClienteSocket *>(&cliente))
        return QStringLiteral("%1:%2").arg(c->Host()).arg(c->Port());
    return QStringLiteral("%1:%2").arg(cliente.peerName()).arg(cliente.peerPort());
}
