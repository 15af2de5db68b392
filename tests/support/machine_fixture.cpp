#include "tests/support/machine_fixture.h"

#include "base/door_info.h"
#include "platform/virtual_pc/life/program.h"
#include "platform/posix/life/test_hooks.h"
#include "serial/serial_port.h"
#include "tests/support/program_end_trap.h"

void ResetSerialDriver()
{
    PortOpen = false;
    PortBase = 0;
    PortVector = 0;
    PortIrqMask = 0;
    PicBase = 0;
    OnSlavePic = 0;
    SavedVector = 0;
    for (uint16_t i = 0; i < RxRingSize; ++i)
        RxRing[i] = 0;
    RxHead = 0;
    RxTail = 0;
    CtsFlow = true;
    XonXoff = true;
    XoffHeld = false;
}

void MachineTest::SetUp()
{
    HostUseFakeClock(true);
    MachineReset();
    ResetSerialDriver();
    DoorInfo = DoorInfoRecord{};
    TrapProgramEnds();
}

void MachineTest::TearDown()
{
    MachineTrace(nullptr);
    ReleaseProgramEnds();
    ResetSerialDriver();
    MachineReset();
    HostUseFakeClock(false);
}

void MachineTest::Settle(uint64_t nanoseconds)
{
    HostAdvanceFakeClock(nanoseconds);
    MachineDeliverInterrupts();
}

uint32_t MachineTest::Ticks() { return BiosTicksSinceStart(); }

std::string MachineTest::RingContents()
{
    std::string contents;
    for (uint16_t i = RxHead; i != RxTail; i = static_cast<uint16_t>((i + 1) % RxRingSize))
        contents.push_back(static_cast<char>(RxRing[i]));
    return contents;
}
