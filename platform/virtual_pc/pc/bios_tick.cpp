#include "platform/virtual_pc/pc/bios_tick.h"

#include "platform/virtual_pc/os/clock.h"

namespace {

// The PC's timer runs at 1193182 Hz and the BIOS counts every 65536th pulse.
constexpr uint64_t TimerHz = 1193182;
constexpr uint64_t PulsesPerTick = 65536;
constexpr uint64_t NanosecondsPerSecond = 1000000000;

uint64_t startTime = 0;
bool started = false;

uint64_t Elapsed()
{
    const uint64_t now = MonotonicNanoseconds();
    if (!started) {
        started = true;
        startTime = now;
    }
    return now - startTime;
}

} // namespace

uint32_t BiosTicksSinceStart()
{
    const uint64_t elapsed = Elapsed();
    // Whole ticks: elapsed * TimerHz / (PulsesPerTick * 1e9), split to stay in 64 bits.
    const uint64_t seconds = elapsed / NanosecondsPerSecond;
    const uint64_t rest = elapsed % NanosecondsPerSecond;
    const uint64_t pulses = seconds * TimerHz + rest * TimerHz / NanosecondsPerSecond;
    return static_cast<uint32_t>(pulses / PulsesPerTick);
}

uint64_t NextBiosTickNanoseconds()
{
    const uint64_t nextTick = uint64_t{BiosTicksSinceStart()} + 1;
    const uint64_t pulses = nextTick * PulsesPerTick;
    const uint64_t seconds = pulses / TimerHz;
    const uint64_t restPulses = pulses % TimerHz;
    // Round up so that at the returned time the tick has really come.
    const uint64_t offset = seconds * NanosecondsPerSecond + (restPulses * NanosecondsPerSecond + TimerHz - 1) / TimerHz;
    Elapsed();
    return startTime + offset;
}

void RestartBiosTick() { started = false; }
