/*
 * Carries bytes between TCP clients and a Unix domain socket, holding each block back for a fixed
 * time. One thread accepts clients and pairs each with a new local connection; each pair runs two
 * more threads, one per direction, with a queue of blocks and their due times. The two directions
 * share a flag from which requests are counted into a total common to all connections. Teardown
 * has a fixed order: the accepting thread ends first, then each pair's sockets are shut down, its
 * threads joined and its descriptors closed.
 */
#include "ProxyAtraso.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

namespace {

using Relogio = std::chrono::steady_clock;

// Writes everything or fails.
bool escreveTudo(int fd, const char *dados, std::size_t tamanho)
{
    while (tamanho > 0) {
        // send may take only part: if 600 of 1000 bytes go out, the loop continues with 400.
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t escritos = ::send(fd, dados, tamanho, MSG_NOSIGNAL);
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos <= 0)
            return false;
        dados += escritos;
        tamanho -= std::size_t(escritos);
    }
    return true;
}

// Returns a connected descriptor that the caller must close, or -1.
int conectaLocal(const std::string &caminho)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    std::strncpy(endereco.sun_path, caminho.c_str(), sizeof endereco.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&endereco), sizeof endereco) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whose turn it is on a connection: a request is what the client sends after the server spoke.
struct Turnos {
    // Starts true so that the client's first block counts as a request.
    std::atomic<bool> servidorFalou = true;
    std::atomic<quint64> &pedidos;
};

// One direction of a connection, on a thread of its own: what is read from `de` goes to `para`
// once it is due.
class Sentido {
public:
    Sentido(int de, int para, std::chrono::microseconds atraso, bool doCliente, Turnos &turnos)
        : de_(de), para_(para), atraso_(atraso), doCliente_(doCliente), turnos_(turnos), thread_([this] { corre(); })
    {
    }
    // Both sockets must have been shut down first (it wakes the thread).
    ~Sentido() { thread_.join(); }
    Sentido(const Sentido &) = delete;
    Sentido &operator=(const Sentido &) = delete;

private:
    void corre()
    {
        // Wake up when due, not up to the default 50 us later.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        bool aberto = true;
        for (;;) {
            if (!aberto && fila_.empty()) {   // the other side closed: pass the end on once all went out
                ::shutdown(para_, SHUT_WR);
                return;
            }
            timespec espera{};
            if (!fila_.empty()) {
                // An overdue block gives a wait of zero, since ppoll rejects a negative one. A
                // wait of 2.5 ms becomes 0 s and 2500000 ns.
                const auto falta = std::max(Relogio::duration::zero(), fila_.front().first - Relogio::now());
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(falta).count();
                espera = {time_t(ns / 1000000000), long(ns % 1000000000)};
            }
            pollfd leitura{de_, short(aberto ? POLLIN : 0), 0};
            // With nothing queued it waits for input without limit; otherwise it also wakes when
            // the oldest block is due.
            if (::ppoll(&leitura, 1, fila_.empty() ? nullptr : &espera, nullptr) < 0 && errno != EINTR)
                return;
            if (aberto && leitura.revents != 0)
                le(aberto);
            // The delay is constant, so the queue is ordered by due time and looking at the front
            // is enough.
            while (!fila_.empty() && fila_.front().first <= Relogio::now()) {
                if (!escreveTudo(para_, fila_.front().second.data(), fila_.front().second.size()))
                    return;
                fila_.pop_front();
            }
        }
    }

    void le(bool &aberto)
    {
        // Does not block if the wake-up brought no data, so queued blocks still leave on time.
        const ssize_t lidos = ::recv(de_, bloco_.data(), bloco_.size(), MSG_DONTWAIT);
        // An error ends reading just as end of stream does; blocks already queued are still sent.
        if (lidos == 0 || (lidos < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            aberto = false;
            return;
        }
        if (lidos < 0)
            return;
        if (doCliente_) {
            // Only the first client block after a server block counts: client, client, server,
            // client makes 2 requests.
            if (turnos_.servidorFalou.exchange(false))
                ++turnos_.pedidos;
        } else {
            turnos_.servidorFalou = true;
        }
        // Due time runs from the read, so time spent sending earlier blocks is not added: read at
        // 10 ms with a 5 ms delay, due at 15 ms.
        fila_.emplace_back(Relogio::now() + atraso_, bloco_.substr(0, std::size_t(lidos)));
    }

    const int de_;
    const int para_;
    const std::chrono::microseconds atraso_;
    const bool doCliente_;
    Turnos &turnos_;
    std::string bloco_ = std::string(64 * 1024, '\0');
    std::deque<std::pair<Relogio::time_point, std::string>> fila_;
    // Declared last so that the buffer and queue exist before the thread starts using them.
    std::thread thread_;
};

} // namespace

// Owns both descriptors and the two threads that copy between them.
class ProxyAtraso::Conexao {
public:
    Conexao(int cliente, int servidor, std::chrono::microseconds atraso, std::atomic<quint64> &pedidos)
        : cliente_(cliente)
        , servidor_(servidor)
        , turnos_{true, pedidos}
        , ida_(std::make_unique<Sentido>(cliente, servidor, atraso, true, turnos_))
        , volta_(std::make_unique<Sentido>(servidor, cliente, atraso, false, turnos_))
    {
    }
    ~Conexao()
    {
        ::shutdown(cliente_, SHUT_RDWR);
        ::shutdown(servidor_, SHUT_RDWR);
        // The shutdowns above wake both threads. They are joined before the closes, as a closed
        // descriptor number could be reused while a thread still reads from it.
        ida_.reset();
        volta_.reset();
        ::close(cliente_);
        ::close(servidor_);
    }
    Conexao(const Conexao &) = delete;
    Conexao &operator=(const Conexao &) = delete;

private:
    const int cliente_;
    const int servidor_;
    // Declared before the two directions, which keep a reference to it.
    Turnos turnos_;
    std::unique_ptr<Sentido> ida_;
    std::unique_ptr<Sentido> volta_;
};

ProxyAtraso::ProxyAtraso(const QString &destinoLocal, std::chrono::microseconds idaEVolta)
    : destino_(destinoLocal.toStdString()), meiaVolta_(idaEVolta / 2)
{
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    pararLeitura_ = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    // The port was left zero, so bind picks a free one and getsockname reads it back.
    if (escuta_ < 0 || pararLeitura_ < 0 || ::bind(escuta_, reinterpret_cast<const sockaddr *>(&endereco), sizeof endereco) != 0
        || ::listen(escuta_, 16) != 0 || ::getsockname(escuta_, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0) {
        // Taken before the closes, which may overwrite errno. The destructor does not run when a
        // constructor throws, hence the cleanup here.
        const std::string motivo = std::strerror(errno);
        if (escuta_ >= 0)
            ::close(escuta_);
        if (pararLeitura_ >= 0)
            ::close(pararLeitura_);
        throw std::runtime_error("delay proxy cannot listen: " + motivo);
    }
    porta_ = ntohs(endereco.sin_port);
    // Started last, once the descriptors it polls are ready.
    aceitacao_ = std::thread([this] { aceita(); });
}

ProxyAtraso::~ProxyAtraso()
{
    const std::uint64_t um = 1;
    [[maybe_unused]] const ssize_t escrito = ::write(pararLeitura_, &um, sizeof um);
    // Joined before the list is cleared, so that no connection is added afterwards.
    aceitacao_.join();
    conexoes_.clear();
    ::close(escuta_);
    ::close(pararLeitura_);
}

void ProxyAtraso::aceita()
{
    for (;;) {
        pollfd espera[2] = {{escuta_, POLLIN, 0}, {pararLeitura_, POLLIN, 0}};
        if (::poll(espera, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before accepting, so a stop wins over a waiting client.
        if (espera[1].revents != 0)
            return;
        const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0)
            continue;
        // Without this, Nagle's algorithm could hold small writes back and add to the chosen
        // delay.
        const int semAtraso = 1;
        ::setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &semAtraso, sizeof semAtraso);
        const int servidor = conectaLocal(destino_);
        if (servidor < 0) {
            ::close(cliente);
            continue;
        }
        std::lock_guard trava(guarda_);
        conexoes_.push_back(std::make_unique<Conexao>(cliente, servidor, meiaVolta_, pedidos_));
    }
}
