// The time services of the core on the virtual PC: the time of day, the
// BIOS tick, and waits that sleep until the next tick, the next byte on a
// link or the deadline, so a waiting door costs almost no CPU.
#include "platform/clock.h"

#include <algorithm>

#include "platform/virtual_pc/life/end_requests.h"
#include "platform/virtual_pc/os/clock.h"
#include "platform/virtual_pc/pc/bios_tick.h"
#include "platform/virtual_pc/platform_call.h"

TimeOfDay ReadTimeOfDay() { return LocalTimeOfDay(); }

uint16_t ReadBiosTick()
{
    DeliverDueInterrupts();
    return static_cast<uint16_t>(BiosTicksSinceStart());
}

void WaitMilliseconds(uint16_t milliseconds)
{
    const uint64_t deadline = MonotonicNanoseconds() + uint64_t{milliseconds} * 1000000u;
    for (;;) {
        TakeEndRequest();
        DeliverDueInterrupts();
        // A resize during the wait is drawn when it comes, not after the wait.
        RefreshLocalScreen();
        const uint64_t now = MonotonicNanoseconds();
        if (now >= deadline)
            return;
        SleepUntil(std::min(deadline, NextBiosTickNanoseconds()));
    }
}
