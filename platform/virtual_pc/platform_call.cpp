#include "platform/virtual_pc/platform_call.h"

#include "platform/virtual_pc/pc/machine.h"
#include "platform/posix/terminal/terminal_view.h"

void DeliverDueInterrupts() { MachineDeliverInterrupts(); }

void RefreshLocalScreen() { TerminalViewUpdate(); }
