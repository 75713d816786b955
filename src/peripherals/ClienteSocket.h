#pragma once

#include <QString>
#include <QTcpSocket>

// A TCP client that keeps the address it was set to, also after a failed or closed connection,
// so that reports can name it.
class ClienteSocket : public QTcpSocket {
    Q_OBJECT
public:
    explicit ClienteSocket(QObject *parent = nullptr) : QTcpSocket(parent) {}

    const QString &Host() const { return m_host; }
    quint16 Port() const { return m_port; }
    void setHost(const QString &host) { m_host = host; }
    void setPort(quint16 port) { m_port = port; }

    // Starts connecting to Host:Port (non-blocking).
    void Open() { connectToHost(m_host, m_port); }

private:
    QString m_host;
    quint16 m_port = 0;
};

// The address of any TCP client as "host:port": a ClienteSocket's own, else its peer's.
QString EnderecoCliente(const QTcpSocket &cliente);
