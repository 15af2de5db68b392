#include "platform/host/pc/host_clock.h"

#include <ctime>

#include "platform/clock.h"
#include "platform/host/pc/machine.h"

namespace {

// The PC's timer runs at 1193182 Hz and the BIOS counts every 65536th pulse.
constexpr uint64_t TimerHz = 1193182;
constexpr uint64_t PulsesPerTick = 65536;
constexpr uint64_t NanosecondsPerSecond = 1000000000;

bool fakeActive = false;
uint64_t fakeNow = 0;
uint64_t startTime = 0;
bool started = false;
bool timeOfDayFixed = false;
TimeOfDay fixedTimeOfDay{};

uint64_t RealMonotonic()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * NanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t Elapsed()
{
    const uint64_t now = HostMonotonicNanoseconds();
    if (!started) {
        started = true;
        startTime = now;
    }
    return now - startTime;
}

} // namespace

uint64_t HostMonotonicNanoseconds() { return fakeActive ? fakeNow : RealMonotonic(); }

// A test hook, declared in platform/host/test_hooks.h.
void HostUseFakeClock(bool on)
{
    fakeActive = on;
    fakeNow = 0;
    started = false;
}

void HostAdvanceFakeClock(uint64_t nanoseconds) { fakeNow += nanoseconds; }

bool HostFakeClockActive() { return fakeActive; }

uint32_t HostTicksSinceStart()
{
    const uint64_t elapsed = Elapsed();
    // Whole ticks: elapsed * TimerHz / (PulsesPerTick * 1e9), split to stay in 64 bits.
    const uint64_t seconds = elapsed / NanosecondsPerSecond;
    const uint64_t rest = elapsed % NanosecondsPerSecond;
    const uint64_t pulses = seconds * TimerHz + rest * TimerHz / NanosecondsPerSecond;
    return static_cast<uint32_t>(pulses / PulsesPerTick);
}

uint64_t HostNextTickNanoseconds()
{
    const uint64_t nextTick = uint64_t{HostTicksSinceStart()} + 1;
    const uint64_t pulses = nextTick * PulsesPerTick;
    const uint64_t seconds = pulses / TimerHz;
    const uint64_t restPulses = pulses % TimerHz;
    // Round up so that at the returned time the tick has really come.
    const uint64_t offset = seconds * NanosecondsPerSecond + (restPulses * NanosecondsPerSecond + TimerHz - 1) / TimerHz;
    Elapsed();
    return startTime + offset;
}

uint16_t ReadBiosTick()
{
    MachineDeliverInterrupts();
    return static_cast<uint16_t>(HostTicksSinceStart());
}

// A test hook, declared in platform/host/test_hooks.h.
void HostSetTimeOfDayOverride(uint8_t hour, uint8_t minute, uint8_t second)
{
    timeOfDayFixed = true;
    fixedTimeOfDay = TimeOfDay{hour, minute, second, 0};
}

void HostClearTimeOfDayOverride() { timeOfDayFixed = false; }

TimeOfDay ReadTimeOfDay()
{
    if (timeOfDayFixed)
        return fixedTimeOfDay;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                     static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / 10000000)};
}
