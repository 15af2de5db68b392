// The core's idle hint on the virtual PC: the program sleeps until the next tick
// or the next byte on a link.
#include "platform/idle.h"

#include "platform/virtual_pc/life/end_requests.h"
#include "platform/virtual_pc/os/clock.h"
#include "platform/virtual_pc/pc/bios_tick.h"
#include "platform/virtual_pc/platform_call.h"

void IdleHint()
{
    TakeEndRequest();
    DeliverDueInterrupts();
    RefreshLocalScreen();
    SleepUntil(NextBiosTickNanoseconds());
    DeliverDueInterrupts();
}
