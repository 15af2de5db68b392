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

#include "platform/posix/links/fd_link.h"
#include "platform/virtual_pc/links/listening_link.h"
#include "platform/virtual_pc/links/socket_addresses.h"
#include "platform/virtual_pc/os/line_signals.h"
#include "platform/virtual_pc/os/link_kinds.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits on a socket look this often for a signal that ends them.
constexpr int SignalPollMilliseconds = 200;

struct Sockets {
    using AddressInfo = addrinfo;
    static constexpr int AnyFamily = AF_UNSPEC, Stream = SOCK_STREAM, Passive = AI_PASSIVE,
                         NumericOnly = AI_NUMERICHOST | AI_NUMERICSERV, NoSuchName = EAI_NONAME;
    static std::string ErrorText(int error) { return gai_strerror(error); }
};
using AddressList = StreamAddresses<Sockets>;

// Makes a socket for each resolved address in turn until `use` (bind or
// connect) succeeds on one; -1 with the last errno when none does.
template <typename Use>
int FirstUsableSocket(const AddressList& list, int& lastError, Use use)
{
    for (const addrinfo* address = list.First(); address != nullptr; address = address->ai_next) {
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
    if (!list.Resolve(host, port, true, error))
        return -1;
    int lastError = 0;
    const int fd = FirstUsableSocket(list, lastError, [](int socketFd, const addrinfo& address) {
        const int yes = 1;
        setsockopt(socketFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        return bind(socketFd, address.ai_addr, address.ai_addrlen) == 0 && listen(socketFd, 1) == 0;
    });
    if (fd < 0)
        error = CannotListen(host, port, std::strerror(lastError));
    return fd;
}

// Waits until one caller connects, or `deadline` passes (-1 then), or a
// SIGHUP, a Ctrl-Break or a signal that ends the program comes (-1).
int AcceptBefore(int listener, Clock::time_point deadline, GiveUpWaiting giveUp)
{
    for (;;) {
        if (HangUpSignalled() || (giveUp != nullptr && giveUp()))
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{listener, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(std::clamp<long long>(left, 0, SignalPollMilliseconds)));
        if (ready > 0) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                return fd;
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
                return -1;
        }
        if (left <= 0)
            return -1;
    }
}

// The listening socket, closed once its caller has come or the wait is over.
class SocketListener : public CallerListener {
public:
    explicit SocketListener(int listener) : listener_(listener) {}
    ~SocketListener() override { close(listener_); }

    std::unique_ptr<Link> AcceptBefore(uint32_t seconds, GiveUpWaiting giveUp) override
    {
        const int fd = ::AcceptBefore(listener_, Clock::now() + std::chrono::seconds(seconds), giveUp);
        if (fd < 0)
            return nullptr;
        return std::make_unique<FdLink>(fd, fd, FdIo::OwnNonBlocking, true);
    }

private:
    int listener_;
};

// Connects without blocking past `deadline` (errno ETIMEDOUT then), nor past
// a SIGHUP, a Ctrl-Break or a signal that ends the program.
bool ConnectBefore(int fd, const addrinfo& address, Clock::time_point deadline, GiveUpWaiting giveUp)
{
    SetNonBlocking(fd);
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
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    AddressList list;
    if (!list.ResolveBefore(host, port, deadline, timeoutSeconds, giveUp, error))
        return nullptr;
    int lastError = 0;
    const int fd = FirstUsableSocket(list, lastError, [deadline, giveUp](int socketFd, const addrinfo& address) {
        return ConnectBefore(socketFd, address, deadline, giveUp);
    });
    if (fd < 0) {
        error = CannotConnect(host, port, lastError == ETIMEDOUT, timeoutSeconds, std::strerror(lastError));
        return nullptr;
    }
    return std::make_unique<FdLink>(fd, fd, FdIo::OwnNonBlocking, true);
}

std::unique_ptr<Link> OpenListeningLink(const std::string& host, const std::string& port, int timeoutSeconds,
                                        std::string& error, GiveUpWaiting giveUp)
{
    const int listener = ListenOn(host, port, error);
    if (listener < 0)
        return nullptr;
    return MakeListeningLink(std::make_unique<SocketListener>(listener), timeoutSeconds, giveUp);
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

bool IsHandedDownSocket(int fd) { return IsConnectedStreamSocket(fd); }

std::unique_ptr<Link> OpenCallerSocket(int fd, bool telnet)
{
    if (!IsHandedDownSocket(fd))
        return nullptr;
    std::string error;
    return OpenLink("fd:" + std::to_string(fd) + (telnet ? ",telnet" : ""), error);
}
