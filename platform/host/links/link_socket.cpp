// Socket links: an outgoing TCP connection, a listening socket that takes
// one caller, and a socket inherited from the BBS.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/links/fd_link.h"
#include "platform/host/links/hang_up.h"
#include "platform/host/links/link_kinds.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits on a socket look this often for a signal that ends them.
constexpr int SignalPollMilliseconds = 200;

struct AddressList {
    addrinfo* first = nullptr;
    ~AddressList()
    {
        if (first != nullptr)
            freeaddrinfo(first);
    }
};

bool Resolve(const std::string& host, const std::string& port, bool passive, AddressList& list, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    const int result = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list.first);
    if (result == 0)
        return true;
    error = "cannot resolve " + (host.empty() ? std::string("*") : host) + ":" + port + ": " + gai_strerror(result);
    return false;
}

std::string Where(const std::string& host, const std::string& port)
{
    return (host.empty() ? std::string("*") : host) + ":" + port;
}

// Makes a socket for each resolved address in turn until `use` (bind or
// connect) succeeds on one; -1 with the last errno when none does.
template <typename Use>
int FirstUsableSocket(const AddressList& list, int& lastError, Use use)
{
    for (addrinfo* address = list.first; address != nullptr; address = address->ai_next) {
        const int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        if (use(fd, *address))
            return fd;
        lastError = errno;
        close(fd);
    }
    return -1;
}

int ListenOn(const std::string& host, const std::string& port, std::string& error)
{
    AddressList list;
    if (!Resolve(host, port, true, list, error))
        return -1;
    int lastError = 0;
    const int fd = FirstUsableSocket(list, lastError, [](int socketFd, const addrinfo& address) {
        const int yes = 1;
        setsockopt(socketFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        return bind(socketFd, address.ai_addr, address.ai_addrlen) == 0 && listen(socketFd, 1) == 0;
    });
    if (fd < 0)
        error = "cannot listen on " + Where(host, port) + ": " + std::strerror(lastError);
    return fd;
}

// Blocks until one caller connects; a SIGHUP, a Ctrl-Break or a signal
// that ends the program meanwhile gives up.
int AcceptOne(int listener, const std::string& where, std::string& error, GiveUpWaiting giveUp)
{
    for (;;) {
        if (HangUpSignalled() || (giveUp != nullptr && giveUp())) {
            error = "stopped waiting for a caller on " + where;
            return -1;
        }
        pollfd entry{listener, POLLIN, 0};
        if (poll(&entry, 1, SignalPollMilliseconds) <= 0)
            continue;
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return fd;
        if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
            continue;
        error = "cannot accept a caller on " + where + ": " + std::strerror(errno);
        return -1;
    }
}

// Connects without blocking past `deadline` (errno ETIMEDOUT then), nor past
// a SIGHUP, a Ctrl-Break or a signal that ends the program.
bool ConnectBefore(int fd, const addrinfo& address, Clock::time_point deadline, GiveUpWaiting giveUp)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    for (;;) {
        if (HangUpSignalled() || (giveUp != nullptr && giveUp())) {
            errno = EINTR;
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd entry{fd, POLLOUT, 0};
        if (poll(&entry, 1, static_cast<int>(std::min<long long>(left, SignalPollMilliseconds))) <= 0)
            continue;
        int result = 0;
        socklen_t length = sizeof result;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
            return false;
        errno = result;
        return result == 0;
    }
}

bool IsSocket(int fd)
{
    struct stat status{};
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Open, a socket, a stream, and connected to a peer.
bool IsConnectedStreamSocket(int fd)
{
    if (fd < 0 || fcntl(fd, F_GETFD) < 0 || !IsSocket(fd))
        return false;
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

} // namespace

std::unique_ptr<Link> OpenTcpLink(const std::string& host, const std::string& port, int timeoutSeconds,
                                  std::string& error, GiveUpWaiting giveUp)
{
    AddressList list;
    if (!Resolve(host, port, false, list, error))
        return nullptr;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int lastError = 0;
    const int fd = FirstUsableSocket(list, lastError, [deadline, giveUp](int socketFd, const addrinfo& address) {
        return ConnectBefore(socketFd, address, deadline, giveUp);
    });
    if (fd < 0) {
        const std::string why = lastError == ETIMEDOUT
                                    ? "no answer within " + std::to_string(timeoutSeconds) + " s"
                                    : std::strerror(lastError);
        error = "cannot connect to " + Where(host, port) + ": " + why;
        return nullptr;
    }
    return std::make_unique<FdLink>(fd, fd, FdIo::OwnNonBlocking, true);
}

std::unique_ptr<Link> OpenListeningLink(const std::string& host, const std::string& port, std::string& error,
                                        GiveUpWaiting giveUp)
{
    const int listener = ListenOn(host, port, error);
    if (listener < 0)
        return nullptr;
    const int fd = AcceptOne(listener, Where(host, port), error, giveUp);
    close(listener);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FdLink>(fd, fd, FdIo::OwnNonBlocking, true);
}

std::unique_ptr<Link> OpenInheritedLink(int fd, std::string& error)
{
    if (fcntl(fd, F_GETFD) < 0) {
        error = "descriptor " + std::to_string(fd) + " is not open";
        return nullptr;
    }
    // The BBS still holds this socket: its flags are left alone and closing
    // our copy does not hang up the caller.
    if (IsSocket(fd))
        return std::make_unique<FdLink>(fd, fd, FdIo::SharedSocket, true);
    return std::make_unique<FdLink>(fd, fd, FdIo::SharedPolled, true);
}

std::unique_ptr<Link> OpenCallerSocket(int fd)
{
    if (!IsConnectedStreamSocket(fd))
        return nullptr;
    std::string error;
    return OpenLink("fd:" + std::to_string(fd) + ",telnet", error);
}
