/*
 * Moves bytes over one TCP connection with a time limit on each wait. connect() tries the host's
 * addresses in turn and keeps the first socket that answers in fd_; a negative fd_ means not
 * connected. The socket is non-blocking: sendAll() and receiveExact() try first, and wait in poll
 * only when the system has no room or no data. Each computes one deadline at its start, so many
 * small pieces cannot stretch the limit. Failures are thrown as Error, while waitReadable()
 * reports a time-out as false.
 */
#include "tagclient/TcpSocket.h"

#include "tagclient/UaStatus.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ua {
namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    // Rounded down to whole milliseconds and not below 0, because poll takes a negative time as
    // waiting without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits for `events` on the socket until the deadline; false on time-out.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd descriptor{fd, events, 0};
        const int ready = ::poll(&descriptor, 1, remainingMs(deadline));
        // Also reached on an error or hang-up of the socket; the caller's next socket call then
        // reports which.
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        // After an interruption by a signal the loop waits again, but only for the time left until
        // the deadline.
        if (errno != EINTR)
            throw Error(std::string("socket wait failed: ") + std::strerror(errno));
    }
}

struct AddressList {
    addrinfo *first = nullptr;
    // Frees the address list on every way out of connect(), including the throws.
    ~AddressList() { if (first) freeaddrinfo(first); }
};

} // namespace

TcpSocket::~TcpSocket()
{
    close();
}

void TcpSocket::connect(const std::string &host, std::uint16_t port, int timeoutMs)
{
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddressList addresses;
    const std::string service = std::to_string(port);
    if (const int failure = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses.first))
        throw Error("unknown host " + host + ": " + gai_strerror(failure), status::BadTcpEndpointUrlInvalid);

    // Starts after the name lookup and is shared by all addresses: with 2000 ms, a first address
    // that refuses after 500 leaves 1500 for the rest.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string lastFailure = "no address";
    for (addrinfo *address = addresses.first; address; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                address->ai_protocol);
        if (fd < 0)
            continue;
        int result = ::connect(fd, address->ai_addr, address->ai_addrlen);
        if (result < 0 && errno == EINPROGRESS) {
            // A time-out ends the whole call, since no time is left for further addresses.
            if (!waitFor(fd, POLLOUT, deadline)) {
                ::close(fd);
                throw Error("connection to " + host + ":" + service + " timed out", status::BadTimeout);
            }
            int error = 0;
            socklen_t length = sizeof error;
            // Being writable only means that the attempt has ended; SO_ERROR tells whether it
            // succeeded.
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            result = error ? -1 : 0;
            // Put into errno so that the failure text below is made the same way as for an
            // immediate failure.
            errno = error;
        }
        if (result == 0) {
            const int on = 1;
            // Sends small messages at once instead of holding them back to be gathered into larger
            // packets.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            fd_ = fd;
            return;
        }
        // Taken before the socket is closed, because close may change errno.
        lastFailure = std::strerror(errno);
        ::close(fd);
    }
    throw Error("cannot connect to " + host + ":" + service + ": " + lastFailure, status::BadConnectionRejected);
}

void TcpSocket::sendAll(const std::uint8_t *data, std::size_t size, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        if (fd_ < 0)
            throw Error("connection closed", status::BadConnectionClosed);
        // With MSG_NOSIGNAL, a connection closed by the peer gives an error here instead of a
        // SIGPIPE, which by default ends the process.
        const ssize_t sent = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            // A send may take only a part: after 600 of 1000 bytes the loop goes on with the
            // remaining 400.
            data += sent;
            size -= std::size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd_, POLLOUT, deadline))
                throw Error("sending timed out", status::BadTimeout);
            continue;
        }
        throw Error(std::string("connection lost while sending: ") + std::strerror(errno), status::BadConnectionClosed);
    }
}

bool TcpSocket::waitReadable(int timeoutMs)
{
    if (fd_ < 0)
        throw Error("connection closed", status::BadConnectionClosed);
    // True also when the peer has closed; the next receive then finds the end of the stream.
    return waitFor(fd_, POLLIN, Clock::now() + std::chrono::milliseconds(timeoutMs));
}

void TcpSocket::receiveExact(std::uint8_t *data, std::size_t size, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        if (fd_ < 0)
            throw Error("connection closed", status::BadConnectionClosed);
        const ssize_t received = ::recv(fd_, data, size, 0);
        if (received > 0) {
            data += received;
            size -= std::size_t(received);
            continue;
        }
        // `size` is above 0 here, so a result of 0 can only mean that the peer ended the stream.
        if (received == 0)
            throw Error("the server closed the connection", status::BadConnectionClosed);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Bytes received before a time-out have already left the socket, so the caller cannot
            // simply ask for the same block again.
            if (!waitFor(fd_, POLLIN, deadline))
                throw Error("receiving timed out", status::BadTimeout);
            continue;
        }
        throw Error(std::string("connection lost: ") + std::strerror(errno), status::BadConnectionClosed);
    }
}

void TcpSocket::shutdown()
{
    // Ends both directions but keeps the descriptor, so a thread waiting on it wakes up while the
    // number still belongs to this socket.
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

void TcpSocket::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        // Makes a second close, such as the destructor's, do nothing; the system may have given
        // the old number to another file.
        fd_ = -1;
    }
}

} // namespace ua
