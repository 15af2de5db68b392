#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <random>

namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

int ListenOnLoopback(uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 1);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// A port the door is told to listen on is free only until the door binds
// it. The kernel hands out ports for outgoing connections (and for a bind to
// port 0) from its ephemeral range, where the many loopback dials of the
// tests running side by side would take it back meanwhile. So the port is
// drawn from below that range, at random, and held for the rest of the
// process by a socket bound to it that never listens: another test's draw
// cannot bind it and passes it by, while the door, which binds with
// SO_REUSEADDR, can bind it and listen there (while none of them listens,
// Linux lets sockets that all ask for reuse share an address).
uint16_t FreeLoopbackPort()
{
    constexpr uint16_t FirstPort = 20000;
    constexpr uint16_t PortCount = 12000;
    static std::mt19937 draw{std::random_device{}()};
    static std::mutex drawing;
    const std::lock_guard<std::mutex> lock(drawing);
    std::uniform_int_distribution<int> pick(0, PortCount - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint16_t port = static_cast<uint16_t>(FirstPort + pick(draw));
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(port);
        // Bound without reuse, the bind fails on a port another draw holds;
        // reuse asked for afterwards lets the door's listener share it.
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const int yes = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            return port; // the socket stays open, holding the port
        }
        close(fd);
    }
    uint16_t port = 0;
    close(ListenOnLoopback(port));
    return port;
}

int ConnectToLoopback(uint16_t port) { return ConnectToAddress("127.0.0.1", port); }

int ConnectToAddress(const char* address, uint16_t port)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (inet_pton(AF_INET, address, &peer.sin_addr) != 1)
        return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return fd;
    close(fd);
    return -1;
}

LoopbackPair ConnectOnLoopback()
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    LoopbackPair pair;
    pair.dialed = ConnectToLoopback(port);
    pair.accepted = accept4(listener, nullptr, nullptr, 0);
    close(listener);
    return pair;
}

BlackHoleOnLoopback::BlackHoleOnLoopback()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A queue of one, which the connection made here fills.
    listen(listener_, 0);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    queued_ = ConnectToLoopback(port_);
}

BlackHoleOnLoopback::~BlackHoleOnLoopback()
{
    if (queued_ >= 0)
        close(queued_);
    close(listener_);
}
