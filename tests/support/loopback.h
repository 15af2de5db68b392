#pragma once
// TCP on the loopback interface, for tests and benchmarks that hand one end
// to the door or play the caller.
#include <cstdint>

struct LoopbackPair {
    int dialed = -1;   // the end that connected
    int accepted = -1; // the end the listener accepted; inheritable (no close-on-exec)
};

LoopbackPair ConnectOnLoopback();

// A socket listening on a free loopback port, which `port` receives.
int ListenOnLoopback(uint16_t& port);
// A loopback port that nothing listens on, held for this process: no other
// test draws it, and a listener that binds with SO_REUSEADDR can take it.
uint16_t FreeLoopbackPort();
// A socket connected to the loopback port; -1 when nothing answers there.
int ConnectToLoopback(uint16_t port);
// The same for another IPv4 address ("127.0.0.2" reaches this machine, but
// not a socket bound to 127.0.0.1).
int ConnectToAddress(const char* address, uint16_t port);

// A loopback port where a dial is never answered: its listener never
// accepts and its queue is full, so the kernel drops every further
// connection request. Both stay as long as the object.
class BlackHoleOnLoopback {
public:
    BlackHoleOnLoopback();
    ~BlackHoleOnLoopback();
    BlackHoleOnLoopback(const BlackHoleOnLoopback&) = delete;
    BlackHoleOnLoopback& operator=(const BlackHoleOnLoopback&) = delete;
    uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    int queued_ = -1;
    uint16_t port_ = 0;
};
