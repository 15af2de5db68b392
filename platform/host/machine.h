#pragma once
// The virtual PC behind platform/hardware.h: I/O port bus, UARTs with their
// links, interrupt controllers, vector table, interrupt flag and BIOS tick.

#include <cstdint>

// Builds the machine from the settings: a UART at each COM address that has
// a link. Called once by HostStart.
void MachineStart();
// Closes the links (at the end of the program).
void MachineStop();
// Runs the serial handler if an interrupt is due; called at every platform
// call of the core.
void MachineDeliverInterrupts();
// Sleeps until the monotonic time `deadline`, or sooner when a link has
// news; interrupts are delivered on waking.
void MachineSleepUntil(uint64_t deadline);
