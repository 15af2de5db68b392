#pragma once
// The host's clocks: the monotonic clock the PC model runs on
// (pc/host_clock.h) and the time of day. Tests switch to a fake monotonic
// clock that only moves when they advance it, or when the program sleeps
// (life/test_hooks.h).
#include <cstdint>

#include "platform/time_of_day.h"

// While the fake clock is on, a sleep of the program advances it instead of
// waiting.
void HostAdvanceFakeClock(uint64_t nanoseconds);
bool HostFakeClockActive();

// The local time of day, or the tests' fixed one.
TimeOfDay HostTimeOfDay();
