#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A network between the station and its database, on one machine: a TCP listener on loopback
// that passes every connection on to a local (Unix domain) socket, each direction delayed by
// half the round-trip time, bytes kept in their order. Per connection, each direction has a
// thread that stamps what it reads with the time it is due and writes it out at that time.
// This machine has no traffic shaping; this is its stand-in. It also counts the requests that
// crossed it: the times the client sent after the server had spoken, the round trips a network
// sees (a driver may add some of its own to the ones the station asks for).
class ProxyAtraso {
public:
    // Raises std::runtime_error when it cannot listen.
    ProxyAtraso(const QString &destinoLocal, std::chrono::microseconds idaEVolta);
    ~ProxyAtraso();
    ProxyAtraso(const ProxyAtraso &) = delete;
    ProxyAtraso &operator=(const ProxyAtraso &) = delete;

    quint16 porta() const { return porta_; }
    quint64 pedidos() const { return pedidos_; }

private:
    class Conexao;
    void aceita();

    const std::string destino_;
    const std::chrono::microseconds meiaVolta_;
    int escuta_ = -1;
    int pararLeitura_ = -1;   // eventfd that wakes the listener when it is time to stop
    quint16 porta_ = 0;
    std::atomic<quint64> pedidos_ = 0;
    std::mutex guarda_;
    std::vector<std::unique_ptr<Conexao>> conexoes_;
    std::thread aceitacao_;
};
