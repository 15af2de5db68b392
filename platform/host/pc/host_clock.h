#pragma once
// The host's clocks. Tests switch to a fake monotonic clock that only moves
// when they advance it, or when the program sleeps (platform/host/test_hooks.h).
#include <cstdint>

uint64_t HostMonotonicNanoseconds();

// While the fake clock is on, a sleep of the program advances it instead of
// waiting.
void HostAdvanceFakeClock(uint64_t nanoseconds);
bool HostFakeClockActive();

// BIOS tick count since start: 18.2065 ticks a second (1193182 / 65536 Hz).
uint32_t HostTicksSinceStart();
// Monotonic time at which the next tick falls.
uint64_t HostNextTickNanoseconds();

