// What the core's platform calls do besides their own work on Windows
// (platform/virtual_pc/platform_call.h, which the shared hardware face calls):
// due interrupts are delivered, and the console shows the screen before
// the program waits or ends.
#include "platform/virtual_pc/platform_call.h"

#include "platform/virtual_pc/pc/machine.h"
#include "platform/windows/console/console_view.h"

void DeliverDueInterrupts() { MachineDeliverInterrupts(); }

void RefreshLocalScreen() { ConsoleViewUpdate(); }
