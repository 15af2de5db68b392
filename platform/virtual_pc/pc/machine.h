#pragma once
// The virtual PC behind platform/hardware.h: I/O port bus, UARTs with their
// links, interrupt controllers, vector table, interrupt flag and BIOS tick.
// The host's face calls it for the core's platform calls.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/far_pointer.h"
#include "platform/virtual_pc/pc/com_cards.h"
#include "platform/uart_registers.h"

class Link;
class UartModel;

// Puts the machine back to its power-on state: no UART on any address,
// controllers with the BIOS's masks, the BIOS's vectors, interrupts on.
void MachineReset();
// Puts a UART with `link` at COMn (1..4), replacing one already there. The
// card's interrupt line is the bus's IRQ `irq` (IRQ 2 reaching the slave
// controller as IRQ 9, as on an AT), or the port's standard IRQ when 0.
void MachineAttachLink(int com, std::unique_ptr<Link> link, int irq = 0);
// The UART at COMn, or null.
UartModel* MachineUart(int com);
// Closes the links (at the end of the program).
void MachineStop();
// Lets the line of COMn wait for its caller (see Link::WaitForCaller);
// false when it is still without one.
bool MachineWaitForCaller(int com, uint32_t callSeconds);
// Bytes the caller on COMn sent that its line dropped (see Link).
std::uint64_t MachineReceivedBytesDropped(int com);
// Whether any COM port has a line to a caller.
bool MachineHasLinks();

// Runs the serial handler if an interrupt is due; the host calls it at every
// platform call of the core.
void MachineDeliverInterrupts();

// The core's hardware operations on the machine (platform/hardware.h).
uint8_t MachinePortRead(uint16_t port);
void MachinePortWrite(uint16_t port, uint8_t value);
void MachineDisableInterrupts();
void MachineEnableInterrupts();
FarPointer MachineGetVector(uint8_t vector);
void MachineSetVector(uint8_t vector, FarPointer handler);
// The far pointer of the program's serial interrupt entry, whose code is
// `handler`: a vector that holds it runs `handler` when its interrupt comes.
FarPointer MachineSerialEntry(void (*handler)());

// Before the host sleeps until `deadline`: how long to sleep, or none when
// it is not to sleep. See ComCards::PrepareSleep.
std::optional<uint64_t> MachinePrepareSleep(uint64_t deadline);
// When something the program can see happens next on a line; UINT64_MAX
// when nothing is due.
uint64_t MachineNextEventTime();
// What the host watches while it sleeps, COM1 first (ComCards::LineWatch).
using MachineLineWatch = ComCards::LineWatch;
std::array<MachineLineWatch, ComCards::Count> MachineLineWatches();
// COMn's line has news: the card asks it at its next service.
void MachineLineHasNews(int com);

// Bytes COMn's card took from its link that are still on their way to the
// receiver.
std::size_t MachineBytesOnTheLine(int com);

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

// Records every event of the core on the machine into `trace`, in order,
// until called with null.
void MachineTrace(std::vector<MachineEvent>* trace);
