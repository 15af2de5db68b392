#pragma once
// The host's clocks. Tests switch to a fake monotonic clock that only moves
// when they advance it, or when the program sleeps.
#include <cstdint>

uint64_t HostMonotonicNanoseconds();

// While the fake clock is on, a sleep of the program advances it instead of
// waiting.
void HostUseFakeClock(bool on);
void HostAdvanceFakeClock(uint64_t nanoseconds);
bool HostFakeClockActive();

// BIOS tick count since start: 18.2065 ticks a second (1193182 / 65536 Hz).
uint32_t HostTicksSinceStart();
// Monotonic time at which the next tick falls.
uint64_t HostNextTickNanoseconds();

// Tests fix the time of day that ReadTimeOfDay gives (hundredths 0) until
// the override is cleared.
void HostSetTimeOfDayOverride(uint8_t hour, uint8_t minute, uint8_t second);
void HostClearTimeOfDayOverride();
