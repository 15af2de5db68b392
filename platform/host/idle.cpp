// The core's idle hint on the host: the program sleeps until the next tick
// or the next byte on a link.
#include "platform/idle.h"

#include "platform/host/life/end_signals.h"
#include "platform/host/life/sleep.h"
#include "platform/host/pc/bios_tick.h"
#include "platform/host/platform_call.h"

void IdleHint()
{
    TakeEndRequest();
    DeliverDueInterrupts();
    RefreshLocalScreen();
    HostSleepUntil(HostNextTickNanoseconds());
    DeliverDueInterrupts();
}
