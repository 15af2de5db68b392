// The core's idle hint on the host: the program sleeps until the next tick
// or the next byte on a link.
#include "platform/idle.h"

#include "platform/posix/life/end_signals.h"
#include "platform/posix/life/sleep.h"
#include "platform/virtual_pc/pc/bios_tick.h"
#include "platform/virtual_pc/platform_call.h"

void IdleHint()
{
    TakeEndRequest();
    DeliverDueInterrupts();
    RefreshLocalScreen();
    HostSleepUntil(HostNextTickNanoseconds());
    DeliverDueInterrupts();
}
