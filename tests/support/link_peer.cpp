#include "tests/support/link_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/loopback.h"

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes ReadFromPeer(int fd, std::size_t count)
{
    Bytes bytes;
    while (bytes.size() < count) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, PatienceMilliseconds) <= 0)
            break;
        uint8_t buffer[4096];
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

void WriteToPeer(int fd, const Bytes& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
        ASSERT_GT(put, 0);
        written += static_cast<std::size_t>(put);
    }
}

Bytes ReceiveFromLink(Link& link, std::size_t count)
{
    Bytes bytes;
    for (int rounds = 0; bytes.size() < count && rounds < 100; ++rounds) {
        uint8_t buffer[4096];
        const std::size_t got = link.Receive(buffer, std::min(sizeof buffer, count - bytes.size()));
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (got > 0 || link.WaitDescriptor() < 0)
            continue;
        pollfd entry{link.WaitDescriptor(), POLLIN, 0};
        poll(&entry, 1, PatienceMilliseconds / 100);
    }
    return bytes;
}

void SendToLink(Link& link, const Bytes& bytes)
{
    for (uint8_t byte : bytes)
        link.Send(byte);
    link.Flush();
}

Bytes DrainLink(Link& link)
{
    Bytes bytes;
    uint8_t buffer[256];
    while (std::size_t got = link.Receive(buffer, sizeof buffer))
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

Bytes DrainPeer(int fd)
{
    Bytes bytes;
    uint8_t buffer[256];
    ssize_t got;
    while ((got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

std::unique_ptr<Link> Open(const std::string& setting)
{
    std::string error;
    std::unique_ptr<Link> link = OpenLink(setting, error);
    EXPECT_NE(link, nullptr) << error;
    return link;
}

SocketPair::SocketPair()
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
        door = fds[0];
        caller = fds[1];
    }
}

SocketPair::~SocketPair()
{
    if (caller >= 0)
        close(caller);
}

void SocketPair::HangUpCaller()
{
    close(caller);
    caller = -1;
}

int ConnectWhenListening(uint16_t port, const char* address)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = ConnectToAddress(address, port);
        if (fd >= 0)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void ExpectBytesBothWays(Link& link, int callerFd)
{
    SendToLink(link, B("ATZ\r\n\x1b[2J"));
    EXPECT_EQ(Text(ReadFromPeer(callerFd, 9)), "ATZ\r\n\x1b[2J");
    WriteToPeer(callerFd, B("RIPSCRIP015410"));
    EXPECT_EQ(Text(ReceiveFromLink(link, 14)), "RIPSCRIP015410");
}
