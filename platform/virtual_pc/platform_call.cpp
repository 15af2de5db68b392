/*
 * Passes the core's two platform hooks on to the machine and the sysop's screen.
 */
#include "platform/virtual_pc/platform_call.h"

#include "platform/virtual_pc/pc/machine.h"
#include "platform/virtual_pc/os/sysop_console.h"

void DeliverDueInterrupts() { MachineDeliverInterrupts(); }

void RefreshLocalScreen() { SysopScreenUpdate(); }
