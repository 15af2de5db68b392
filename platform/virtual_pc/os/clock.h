#pragma once
// Time and sleep, which the virtual PC takes from its operating system: the
// monotonic clock that the PC model's time follows, the local time of day,
// and the sleep while the core waits. Each system room defines them.
#include <cstdint>

#include "platform/time_of_day.h"

uint64_t MonotonicNanoseconds();

TimeOfDay LocalTimeOfDay();

// Sleeps until the monotonic time `deadline`, or sooner when a line has
// news, a UART event falls or an end is asked for; the caller delivers the
// interrupts on waking.
void SleepUntil(uint64_t deadline);
