// The core's waits on the host: they sleep until the next tick, the next
// byte on a link or the deadline, so a waiting door costs almost no CPU.
#include <algorithm>
#include <cstdint>

#include "platform/clock.h"
#include "platform/host/end_signals.h"
#include "platform/host/pc/host_clock.h"
#include "platform/host/pc/machine.h"
#include "platform/host/pc/video_memory.h"
#include "platform/idle.h"

void IdleHint()
{
    TakeEndRequest();
    MachineDeliverInterrupts();
    HostRefreshScreen();
    MachineSleepUntil(HostNextTickNanoseconds());
    MachineDeliverInterrupts();
}

void WaitMilliseconds(uint16_t milliseconds)
{
    const uint64_t deadline = HostMonotonicNanoseconds() + uint64_t{milliseconds} * 1000000u;
    HostRefreshScreen();
    for (;;) {
        TakeEndRequest();
        MachineDeliverInterrupts();
        const uint64_t now = HostMonotonicNanoseconds();
        if (now >= deadline)
            return;
        MachineSleepUntil(std::min(deadline, HostNextTickNanoseconds()));
    }
}
