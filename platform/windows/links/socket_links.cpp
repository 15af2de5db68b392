// Socket links on Windows: an outgoing TCP connection, a listening socket
// that takes one caller, and the caller's socket that the BBS hands down.

#include <chrono>

#include "platform/windows/api/windows_api.h"
#include "platform/virtual_pc/links/listening_link.h"
#include "platform/virtual_pc/links/socket_addresses.h"
#include "platform/virtual_pc/os/link_kinds.h"
#include "platform/windows/links/handle_link.h"
#include "platform/windows/links/wait_handle.h"
#include "platform/windows/links/windows_errors.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits on a socket look this often for an end of the program.
constexpr long WaitSliceMicroseconds = 200000;

struct Sockets {
    using AddressInfo = addrinfo;
    static constexpr int AnyFamily = AF_UNSPEC, Stream = SOCK_STREAM, Passive = AI_PASSIVE,
                         NumericOnly = AI_NUMERICHOST | AI_NUMERICSERV, NoSuchName = EAI_NONAME;
    static std::string ErrorText(int error) { return WindowsErrorText(static_cast<unsigned long>(error)); }
};
using AddressList = StreamAddresses<Sockets>;

// A socket of the door's own, which the programs it might start do not inherit.
SOCKET OwnSocket(const addrinfo& address)
{
    const SOCKET socket = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (socket != INVALID_SOCKET)
        SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return socket;
}

void SetBlocking(SOCKET socket, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
}

// Whether `socket` turns readable (or, with `forWriting`, writable or
// failed) within one slice of the wait.
bool Ready(SOCKET socket, bool forWriting)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    timeval slice{0, WaitSliceMicroseconds};
    return select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, forWriting ? &failed : nullptr,
                  &slice) > 0;
}

// Connects without blocking past `deadline` (WSAETIMEDOUT then), nor past
// an end of the program.
int ConnectBefore(SOCKET socket, const addrinfo& address, Clock::time_point deadline, GiveUpWaiting giveUp)
{
    SetBlocking(socket, false);
    if (connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK)
        return WSAGetLastError();
    for (;;) {
        if (giveUp != nullptr && giveUp())
            return WSAEINTR;
        if (Clock::now() >= deadline)
            return WSAETIMEDOUT;
        if (!Ready(socket, true))
            continue;
        int result = 0;
        int length = sizeof result;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&result), &length) != 0)
            return WSAGetLastError();
        SetBlocking(socket, true);
        return result;
    }
}

SOCKET ListenOn(const std::string& host, const std::string& port, std::string& error)
{
    AddressList list;
    if (!list.Resolve(host, port, true, error))
        return INVALID_SOCKET;
    int lastError = 0;
    for (const addrinfo* address = list.First(); address != nullptr; address = address->ai_next) {
        const SOCKET socket = OwnSocket(*address);
        if (socket == INVALID_SOCKET) {
            lastError = WSAGetLastError();
            continue;
        }
        if (bind(socket, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0 && listen(socket, 1) == 0)
            return socket;
        lastError = WSAGetLastError();
        closesocket(socket);
    }
    error = CannotListen(host, port, WindowsErrorText(static_cast<unsigned long>(lastError)));
    return INVALID_SOCKET;
}

// Waits until one caller connects, or `deadline` passes, or `giveUp` says
// so; INVALID_SOCKET then.
SOCKET AcceptBefore(SOCKET listener, Clock::time_point deadline, GiveUpWaiting giveUp)
{
    for (;;) {
        if ((giveUp != nullptr && giveUp()) || Clock::now() >= deadline)
            return INVALID_SOCKET;
        if (!Ready(listener, false))
            continue;
        const SOCKET caller = accept(listener, nullptr, nullptr);
        if (caller != INVALID_SOCKET) {
            SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, 0);
            return caller;
        }
        if (WSAGetLastError() != WSAECONNRESET && WSAGetLastError() != WSAEWOULDBLOCK)
            return INVALID_SOCKET;
    }
}

// The listening socket, closed once its caller has come or the wait is over.
class SocketListener : public CallerListener {
public:
    explicit SocketListener(SOCKET listener) : listener_(listener) {}
    ~SocketListener() override { closesocket(listener_); }

    std::unique_ptr<Link> AcceptBefore(uint32_t seconds, GiveUpWaiting giveUp) override
    {
        const SOCKET caller = ::AcceptBefore(listener_, Clock::now() + std::chrono::seconds(seconds), giveUp);
        if (caller == INVALID_SOCKET)
            return nullptr;
        return std::make_unique<HandleLink>(reinterpret_cast<HANDLE>(caller), HandleLink::Ownership::OwnSocket);
    }

private:
    SOCKET listener_;
};

// A socket as Windows and Wine show one that another process handed down:
// Windows answers for its type and peer; Wine's sockets inherited that way
// refuse those questions (WSAENOTSOCK) but answer how many bytes wait.
bool IsConnectedStreamSocket(SOCKET socket)
{
    int type = 0;
    int length = sizeof type;
    if (getsockopt(socket, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == 0) {
        sockaddr_storage peer{};
        int peerLength = sizeof peer;
        return type == SOCK_STREAM && getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
    }
    u_long waiting = 0;
    return WSAGetLastError() == WSAENOTSOCK && ioctlsocket(socket, FIONREAD, &waiting) == 0;
}

SOCKET SocketFromNumber(int number) { return reinterpret_cast<SOCKET>(LongToHandle(number)); }

} // namespace

std::unique_ptr<Link> OpenTcpLink(const std::string& host, const std::string& port, int timeoutSeconds,
                                  std::string& error, GiveUpWaiting giveUp)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    AddressList list;
    if (!list.ResolveBefore(host, port, deadline, timeoutSeconds, giveUp, error))
        return nullptr;
    int lastError = 0;
    for (const addrinfo* address = list.First(); address != nullptr; address = address->ai_next) {
        const SOCKET socket = OwnSocket(*address);
        if (socket == INVALID_SOCKET) {
            lastError = WSAGetLastError();
            continue;
        }
        lastError = ConnectBefore(socket, *address, deadline, giveUp);
        if (lastError == 0)
            return std::make_unique<HandleLink>(reinterpret_cast<HANDLE>(socket), HandleLink::Ownership::OwnSocket);
        closesocket(socket);
    }
    error = CannotConnect(host, port, lastError == WSAETIMEDOUT, timeoutSeconds,
                          WindowsErrorText(static_cast<unsigned long>(lastError)));
    return nullptr;
}

std::unique_ptr<Link> OpenListeningLink(const std::string& host, const std::string& port, int timeoutSeconds,
                                        std::string& error, GiveUpWaiting giveUp)
{
    const SOCKET listener = ListenOn(host, port, error);
    if (listener == INVALID_SOCKET)
        return nullptr;
    return MakeListeningLink(std::make_unique<SocketListener>(listener), timeoutSeconds, giveUp);
}

std::unique_ptr<Link> OpenInheritedLink(int handle, std::string& error)
{
    if (!IsConnectedStreamSocket(SocketFromNumber(handle))) {
        error = "handle " + std::to_string(handle) + " is no connected socket";
        return nullptr;
    }
    return std::make_unique<HandleLink>(LongToHandle(handle), HandleLink::Ownership::Inherited);
}

bool IsHandedDownSocket(int handle) { return IsConnectedStreamSocket(SocketFromNumber(handle)); }

std::unique_ptr<Link> OpenCallerSocket(int handle, bool telnet)
{
    if (!IsHandedDownSocket(handle))
        return nullptr;
    std::string error;
    return OpenLink("fd:" + std::to_string(handle) + (telnet ? ",telnet" : ""), error);
}
