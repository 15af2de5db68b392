#pragma once
// What /proc shows of a program a test started: whether it sleeps in a
// wait, so that a signal or a caller comes once it waits for one, never
// after a guessed time.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>

// Whether the process's main thread sleeps in a system call that waits for
// a descriptor or for time (poll, select, nanosleep and their kin), as
// /proc/PID/syscall shows it (a 32-bit x86 program by its own table);
// false while it runs or once it has ended.
bool SleepsInAWait(pid_t pid);

// Whether a socket listens on 127.0.0.1:`port`, as /proc/net/tcp shows it.
bool LoopbackPortListening(uint16_t port);

// Polls `state` every few milliseconds until it holds; false once `limit`
// has passed first (a bound that only keeps a broken run from hanging).
bool WaitUntil(const std::function<bool()>& state, std::chrono::milliseconds limit = std::chrono::seconds(30));
