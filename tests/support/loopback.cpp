#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackPair ConnectOnLoopback()
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    LoopbackPair pair;
    pair.dialed = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(pair.dialed, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pair.accepted = accept4(listener, nullptr, nullptr, 0);
    close(listener);
    return pair;
}
