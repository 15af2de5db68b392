#pragma once
// The POSIX clocks behind os/clock.h: the monotonic clock the PC model runs
// on and the time of day. Tests switch to a fake monotonic
// clock that only moves when they advance it, or when the program sleeps
// (life/test_hooks.h).
#include <cstdint>

#include "platform/virtual_pc/os/clock.h"

// While the fake clock is on, a sleep of the program advances it instead of
// waiting.
void HostAdvanceFakeClock(uint64_t nanoseconds);
bool HostFakeClockActive();
