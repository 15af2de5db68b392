#pragma once
// The virtual PC behind platform/hardware.h: I/O port bus, UARTs with their
// links, interrupt controllers, vector table, interrupt flag and BIOS tick.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Link;
class UartModel;

// Builds the machine with a UART at each COM address that has a link:
// `comLinks` holds the link settings of COM1 to COM4 (empty or "none": no
// UART). Called once by HostStart. A bad link setting ends the process with
// exit code 1.
void MachineStart(const std::array<std::string, 4>& comLinks);
// Closes the links (at the end of the program).
void MachineStop();
// Whether any COM port has a line to a caller.
bool MachineHasLinks();
// Runs the serial handler if an interrupt is due; called at every platform
// call of the core.
void MachineDeliverInterrupts();
// Sleeps until the monotonic time `deadline`, or sooner when a link has
// news or a UART's character time-out falls; interrupts are delivered on
// waking. With the fake clock the clock is advanced instead.
void MachineSleepUntil(uint64_t deadline);

// Puts the machine back to its power-on state: no UART on any address,
// controllers with the BIOS's masks, the BIOS's vectors, interrupts on.
void MachineReset();
// Puts a UART with `link` at COMn (1..4), replacing one already there. The
// card's interrupt line is the bus's IRQ `irq` (IRQ 2 reaching the slave
// controller as IRQ 9, as on an AT), or the port's standard IRQ when 0.
void MachineAttachLink(int com, std::unique_ptr<Link> link, int irq = 0);
// The UART at COMn, or null.
UartModel* MachineUart(int com);

// What the core did to the machine, in order (tests record it).
enum class MachineEventKind : uint8_t {
    PortRead,
    PortWrite,
    DisableInterrupts,
    EnableInterrupts,
    GetVector,
    SetVector,
    SerialInterrupt, // the serial handler was entered
};

struct MachineEvent {
    MachineEventKind kind;
    uint16_t port = 0;  // the port, or the vector number
    uint8_t value = 0;  // the byte read or written
    bool operator==(const MachineEvent&) const = default;
};

