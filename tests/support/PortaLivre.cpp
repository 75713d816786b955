/*
 * Chooses ports by binding sockets. One class searches from a random start below the ephemeral
 * range, holding a UDP socket as a claim and only probing TCP; the other keeps a TCP socket bound
 * on loopback and never listens.
 */
#include "support/PortaLivre.h"

#include <QFile>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

constexpr int primeiraPorta = 10000;

// The first port of the range the kernel hands out on its own.
int inicioPortasEfemeras()
{
    QFile faixa(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    // A file holding "32768 60999" gives 32768; an unreadable one gives 0 and so the fallback
    // below.
    const int inicio = faixa.open(QIODevice::ReadOnly) ? faixa.readAll().simplified().split(' ').value(0).toInt() : 0;
    return inicio > primeiraPorta ? inicio : 32768;
}

// Address and port are taken in host byte order.
bool vincula(int socket, quint32 endereco, quint16 porta)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(endereco);
    local.sin_port = htons(porta);
    return ::bind(socket, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0;
}

// Whether a listener could bind the TCP port on every address now, as the listeners do.
bool tcpLivre(quint16 porta)
{
    const int teste = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (teste < 0)
        return false;
    // Without this option, old connections in TIME_WAIT could make a usable port look taken.
    const int sim = 1;
    ::setsockopt(teste, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    const bool livre = vincula(teste, INADDR_ANY, porta);
    ::close(teste);
    return livre;
}

} // namespace

PortaLivre::PortaLivre()
{
    const int faixa = inicioPortasEfemeras() - primeiraPorta;
    const int inicio = int(QRandomGenerator::global()->bounded(faixa));
    for (int i = 0; i < faixa; ++i) {
        // The search wraps round: with a range of 22768 and a start of 22767, it tries 32767 and
        // then 10000.
        const auto porta = quint16(primeiraPorta + (inicio + i) % faixa);
        const int reserva = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (reserva < 0)
            break;
        // The UDP claim comes first, so of two programs trying one number only the claim's holder
        // goes on to probe TCP.
        if (vincula(reserva, INADDR_ANY, porta) && tcpLivre(porta)) {
            reserva_ = reserva;
            numero_ = porta;
            return;
        }
        ::close(reserva);
    }
    throw std::runtime_error("no free TCP port below the ephemeral range");
}

PortaLivre::~PortaLivre()
{
    ::close(reserva_);
}

PortaRecusada::PortaRecusada()
{
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    socklen_t tamanho = sizeof local;
    // Port 0 lets the kernel choose; getsockname then tells which number it gave.
    if (socket_ < 0 || !vincula(socket_, INADDR_LOOPBACK, 0)
        || ::getsockname(socket_, reinterpret_cast<sockaddr *>(&local), &tamanho) != 0)
        throw std::runtime_error("no loopback port to hold");
    numero_ = ntohs(local.sin_port);
}

PortaRecusada::~PortaRecusada()
{
    ::close(socket_);
}
