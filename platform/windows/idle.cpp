// The core's idle hint on Windows: the program sleeps until the next tick
// or the next byte on a line.
#include "platform/idle.h"

#include "platform/virtual_pc/pc/bios_tick.h"
#include "platform/virtual_pc/platform_call.h"
#include "platform/windows/life/end_requests.h"
#include "platform/windows/life/sleep.h"

void IdleHint()
{
    TakeEndRequest();
    DeliverDueInterrupts();
    RefreshLocalScreen();
    WindowsSleepUntil(HostNextTickNanoseconds());
    DeliverDueInterrupts();
}
