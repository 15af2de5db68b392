// Minimal machine: no UART on any address, no interrupts. Replaced by the
// full PC model.
#include "platform/host/machine.h"

#include <array>
#include <cstdint>
#include <ctime>

#include "platform/hardware.h"
#include "platform/host/host_clock.h"

namespace {
constexpr uint8_t FloatingBus = 0xFF;
std::array<FarPointer, 256> vectorTable{};
bool interruptFlag = true;
} // namespace

void MachineStart() {}
void MachineStop() {}
void MachineDeliverInterrupts() {}

void MachineSleepUntil(uint64_t deadline)
{
    const uint64_t now = HostMonotonicNanoseconds();
    if (deadline <= now)
        return;
    if (HostFakeClockActive()) {
        HostAdvanceFakeClock(deadline - now);
        return;
    }
    const uint64_t wait = deadline - now;
    timespec pause{static_cast<time_t>(wait / 1000000000u), static_cast<long>(wait % 1000000000u)};
    nanosleep(&pause, nullptr);
}

uint8_t PortRead(uint16_t) { return FloatingBus; }
void PortWrite(uint16_t, uint8_t) {}
void DisableInterrupts() { interruptFlag = false; }
void EnableInterrupts() { interruptFlag = true; }
FarPointer GetInterruptVector(uint8_t vector) { return vectorTable[vector]; }
void SetInterruptVector(uint8_t vector, FarPointer handler) { vectorTable[vector] = handler; }
FarPointer SerialInterruptEntry() { return 0xC0DE0000u; }
