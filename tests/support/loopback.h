#pragma once
// A connected TCP pair on the loopback interface, for tests and benchmarks
// that hand one end to the door.

struct LoopbackPair {
    int dialed = -1;   // the end that connected
    int accepted = -1; // the end the listener accepted; inheritable (no close-on-exec)
};

LoopbackPair ConnectOnLoopback();
