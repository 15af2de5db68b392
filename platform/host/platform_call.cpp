#include "platform/host/platform_call.h"

#include "platform/host/pc/machine.h"
#include "platform/host/terminal/terminal_view.h"

void DeliverDueInterrupts() { MachineDeliverInterrupts(); }

void RefreshLocalScreen() { TerminalViewUpdate(); }
