#pragma once

#include <QtGlobal>

// Ports for tests on a machine where other test programs choose ports at the same time.

// A TCP port for a listener the test does not own (the station's server, a simulator, a database
// cluster), which binds it later. A port found by binding port 0 and closed again can be taken in
// between: the kernel hands the ports of its ephemeral range to whoever binds port 0 or connects.
// This one comes from below that range, is free when chosen, and while the object lives a UDP
// socket of the same number keeps the other test programs, which choose the same way, off it.
class PortaLivre {
public:
    PortaLivre();
    ~PortaLivre();
    PortaLivre(const PortaLivre &) = delete;
    PortaLivre &operator=(const PortaLivre &) = delete;

    quint16 numero() const { return numero_; }

private:
    int reserva_ = -1;
    quint16 numero_ = 0;
};

// A loopback TCP port held bound without a listener: every connection to it is refused, and no
// other program can listen there while the object lives.
class PortaRecusada {
public:
    PortaRecusada();
    ~PortaRecusada();
    PortaRecusada(const PortaRecusada &) = delete;
    PortaRecusada &operator=(const PortaRecusada &) = delete;

    quint16 numero() const { return numero_; }

private:
    int socket_ = -1;
    quint16 numero_ = 0;
};
