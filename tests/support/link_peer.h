#pragma once
// The far end of a host link in the link tests: the caller's descriptor,
// bytes both ways with generous bounds, and a link opened from its setting.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual_pc/links/open_link.h"

using Bytes = std::vector<uint8_t>;

// Generous bounds for a peer that must answer; they only stop a broken
// link from hanging the test, nothing is timed.
constexpr int PatienceMilliseconds = 5000;

Bytes B(const std::string& text);
std::string Text(const Bytes& bytes);

// Reads exactly `count` bytes from a descriptor, or fewer when it ends.
Bytes ReadFromPeer(int fd, std::size_t count);
void WriteToPeer(int fd, const Bytes& bytes);
// Takes `count` bytes from the link, sleeping on its wait descriptor.
Bytes ReceiveFromLink(Link& link, std::size_t count);
// The bytes go out as one batch, as the machine flushes them before it sleeps.
void SendToLink(Link& link, const Bytes& bytes);
// Everything the link has now, without waiting: on a socket pair a write
// is in the other end when it returns.
Bytes DrainLink(Link& link);
Bytes DrainPeer(int fd);

// The link of a VELLAMORE_COMn setting; a failure to open it fails the test.
std::unique_ptr<Link> Open(const std::string& setting);

// A connected pair of local sockets: the door's end for an fd: link, the
// caller's end for the test.
struct SocketPair {
    int door = -1;
    int caller = -1;
    SocketPair();
    ~SocketPair();
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
    void HangUpCaller();
};

// Connects to the port on the IPv4 address once the door's listening link
// answers there; -1 when it never does.
int ConnectWhenListening(uint16_t port, const char* address = "127.0.0.1");

// A few bytes from the door to the caller and a RIP answer back.
void ExpectBytesBothWays(Link& link, int callerFd);
