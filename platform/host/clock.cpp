// The time services of the core on the host: the time of day, the BIOS tick
// of the virtual PC, and waits that sleep until the next tick, the next byte
// on a link or the deadline, so a waiting door costs almost no CPU.
#include "platform/clock.h"

#include <algorithm>

#include "platform/host/life/end_signals.h"
#include "platform/host/life/host_clock.h"
#include "platform/host/life/sleep.h"
#include "platform/host/pc/bios_tick.h"
#include "platform/host/pc/host_clock.h"
#include "platform/host/platform_call.h"

TimeOfDay ReadTimeOfDay() { return HostTimeOfDay(); }

uint16_t ReadBiosTick()
{
    DeliverDueInterrupts();
    return static_cast<uint16_t>(HostTicksSinceStart());
}

void WaitMilliseconds(uint16_t milliseconds)
{
    const uint64_t deadline = HostMonotonicNanoseconds() + uint64_t{milliseconds} * 1000000u;
    for (;;) {
        TakeEndRequest();
        DeliverDueInterrupts();
        // A resize during the wait is drawn when it comes, not after the wait.
        RefreshLocalScreen();
        const uint64_t now = HostMonotonicNanoseconds();
        if (now >= deadline)
            return;
        HostSleepUntil(std::min(deadline, HostNextTickNanoseconds()));
    }
}
