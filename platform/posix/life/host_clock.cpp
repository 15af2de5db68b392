/*
 * Supplies monotonic nanoseconds and the local time of day from the system's clocks unless an
 * override stands in. The two overrides are independent: the fake monotonic clock leaves the time
 * of day real.
 */
#include "platform/posix/life/host_clock.h"

#include <ctime>

#include "platform/posix/life/test_hooks.h"
#include "platform/virtual_pc/pc/bios_tick.h"
#include "platform/virtual_pc/os/clock.h"

namespace {

constexpr uint64_t NanosecondsPerSecond = 1000000000;
constexpr long NanosecondsPerHundredth = 10000000;

bool fakeActive = false;
uint64_t fakeNow = 0;
bool timeOfDayFixed = false;
TimeOfDay fixedTimeOfDay{};

uint64_t RealMonotonic()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * NanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

uint64_t MonotonicNanoseconds() { return fakeActive ? fakeNow : RealMonotonic(); }

void HostUseFakeClock(bool on)
{
    fakeActive = on;
    // Each switch starts the fake count at zero again, so readings can jump; the tick restarts
    // once the new clock is in place.
    fakeNow = 0;
    RestartBiosTick();
}

void HostAdvanceFakeClock(uint64_t nanoseconds) { fakeNow += nanoseconds; }

bool HostFakeClockActive() { return fakeActive; }

void HostSetTimeOfDayOverride(uint8_t hour, uint8_t minute, uint8_t second)
{
    timeOfDayFixed = true;
    fixedTimeOfDay = TimeOfDay{hour, minute, second, 0};
}

void HostClearTimeOfDayOverride() { timeOfDayFixed = false; }

TimeOfDay LocalTimeOfDay()
{
    if (timeOfDayFixed)
        return fixedTimeOfDay;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Hundredths come from the nanoseconds: 250000000 / 10000000 gives 25, and the largest,
    // 999999999, gives 99.
    return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                     static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / NanosecondsPerHundredth)};
}
