// The time services of the core on Windows: the time of day, the BIOS tick
// of the virtual PC, and waits that sleep until the next tick, the next
// byte on a line or the deadline.
#include "platform/clock.h"

#include <algorithm>

#include "platform/virtual_pc/pc/bios_tick.h"
#include "platform/virtual_pc/pc/host_clock.h"
#include "platform/virtual_pc/platform_call.h"
#include "platform/windows/life/end_requests.h"
#include "platform/windows/life/sleep.h"
#include "platform/windows/life/windows_clock.h"

TimeOfDay ReadTimeOfDay() { return WindowsTimeOfDay(); }

uint16_t ReadBiosTick()
{
    DeliverDueInterrupts();
    return static_cast<uint16_t>(HostTicksSinceStart());
}

void WaitMilliseconds(uint16_t milliseconds)
{
    const uint64_t deadline = HostMonotonicNanoseconds() + uint64_t{milliseconds} * 1000000u;
    RefreshLocalScreen();
    for (;;) {
        TakeEndRequest();
        DeliverDueInterrupts();
        const uint64_t now = HostMonotonicNanoseconds();
        if (now >= deadline)
            return;
        WindowsSleepUntil(std::min(deadline, HostNextTickNanoseconds()));
    }
}
