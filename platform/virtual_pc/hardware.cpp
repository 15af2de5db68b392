// The PC hardware of the core on the host: the virtual PC (pc/machine.h).
#include "platform/hardware.h"

#include "platform/virtual_pc/pc/machine.h"
#include "platform/virtual_pc/platform_call.h"

uint8_t PortRead(uint16_t port)
{
    // Delivery comes first, so the port is read after the handlers of the interrupts already due
    // have had their turn.
    DeliverDueInterrupts();
    return MachinePortRead(port);
}

void PortWrite(uint16_t port, uint8_t value)
{
    DeliverDueInterrupts();
    MachinePortWrite(port, value);
}

void DisableInterrupts() { MachineDisableInterrupts(); }

void EnableInterrupts()
{
    MachineEnableInterrupts();
    // The order matters: interrupts are on again before delivery, so one that came due meanwhile
    // need not wait for the next port access.
    DeliverDueInterrupts();
}

FarPointer GetInterruptVector(uint8_t vector) { return MachineGetVector(vector); }

void SetInterruptVector(uint8_t vector, FarPointer handler) { MachineSetVector(vector, handler); }

FarPointer SerialInterruptEntry() { return MachineSerialEntry(PortInterrupt); }
