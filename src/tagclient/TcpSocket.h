#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ua {

// A connected TCP socket with time-outs on connect, send and receive. Closed on destruction.
// One thread may send while another receives; shutdown() wakes a blocked receiver.
class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    // Raises ua::Error when the host is unknown, the connection is refused or takes longer.
    void connect(const std::string &host, std::uint16_t port, int timeoutMs);
    void sendAll(const std::uint8_t *data, std::size_t size, int timeoutMs);
    // Waits until data can be read; false when the time ran out.
    bool waitReadable(int timeoutMs);
    // Reads exactly `size` bytes; raises when the peer closes or the time runs out.
    void receiveExact(std::uint8_t *data, std::size_t size, int timeoutMs);
    void shutdown();
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace ua
