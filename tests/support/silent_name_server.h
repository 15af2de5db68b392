#pragma once
// A name server that takes every query and answers none, on a loopback
// address of its own (127.x.y.z) so that tests beside it have theirs; and
// the door run in a mount namespace of its own whose resolv.conf points
// the resolver at it.
#include <chrono>
#include <string>

#include "tests/support/bbs_tree.h"
#include "tests/support/run_program.h"

class SilentNameServer {
public:
    SilentNameServer();
    ~SilentNameServer();
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    // False when no loopback address took UDP port 53 (the tests run as root).
    bool Ready() const { return fd_ >= 0; }
    const std::string& Address() const { return address_; }

    // Waits for the first query, at most `patience`; true when one came.
    bool WaitForQuery(std::chrono::milliseconds patience) const;

    // `run` in a mount namespace of its own, where /etc/resolv.conf is a
    // file in `tree` that names this server only, with the resolver's own
    // patience set far beyond any dial's (five attempts of 30 s).
    void PointAtMe(const BbsTree& tree, ProgramRun& run) const;

private:
    int fd_ = -1;
    std::string address_;
};
